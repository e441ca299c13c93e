#pragma once

#include "platform/PlatformIds.h"
#include "platform/Screens.h"

#include <QPointF>

namespace framelark {

// The display under a point in global logical coordinates, or the primary
// display when no display contains it; 0 when there are no screens at all.
DisplayID displayID(const Screens &screens, const QPointF &containing);

} // namespace framelark
