#pragma once

#include "platform/Screens.h"

#include <QRect>

namespace framelark {

// The part of `screen` that panels and docks leave free, in global logical
// coordinates; the whole screen when the desktop says nothing of them.
QRect availableGeometry(const ScreenInfo &screen);

} // namespace framelark
