#pragma once

#include "platform/PlatformIds.h"

#include <QList>
#include <QPoint>
#include <QRect>

namespace framelark {

// The screens as the thumbnail stack needs them: where each one is, the part
// not covered by panels and docks, and where the pointer is.
class ThumbnailScreens
{
public:
    struct Screen {
        DisplayID id = 0;
        QRect geometry;
        QRect availableGeometry;
        bool isPrimary = false;
        bool operator==(const Screen &) const = default;
    };

    virtual ~ThumbnailScreens() = default;
    virtual QList<Screen> screens() const = 0;
    virtual QPoint cursorPosition() const = 0;
};

} // namespace framelark
