/*
 * Returns the id of the first screen whose logical geometry contains the point, else the primary
 * screen's id, else 0.
 */
#include "capture/DisplayIDLookup.h"

namespace framelark {

DisplayID displayID(const Screens &screens, const QPointF &containing)
{
    for (const ScreenInfo &screen : screens.screens()) {
        if (QRectF(screen.logicalGeometry).contains(containing))
            return screen.id;
    }
    if (const auto primary = screens.primary())
        return primary->id;
    return 0;
}

} // namespace framelark
