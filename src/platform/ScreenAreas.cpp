/*
 * Finds the area panels and docks leave free on a recorded screen by asking Qt's live screens.
 */
#include "platform/ScreenAreas.h"

#include <QGuiApplication>
#include <QScreen>

namespace framelark {

QRect availableGeometry(const ScreenInfo &screen)
{
    // Name and geometry must both match; a screen that has since moved or been resized gets its
    // whole recorded area.
    for (QScreen *candidate : QGuiApplication::screens())
        if (candidate->name() == screen.name && candidate->geometry() == screen.logicalGeometry)
            return candidate->availableGeometry();
    return screen.logicalGeometry;
}

} // namespace framelark
