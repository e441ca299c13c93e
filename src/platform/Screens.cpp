/*
 * Finds which screen holds a global logical point, with half-open edges so that a point on a seam
 * belongs to one screen.
 */
#include "platform/Screens.h"

namespace framelark {

bool coversPoint(const QRect &area, const QPointF &point)
{
    // For the area (0,0 1920x1080), x = 1920 lies outside it, on the screen to its right.
    return point.x() >= area.x() && point.x() < area.x() + area.width() && point.y() >= area.y()
        && point.y() < area.y() + area.height();
}

std::optional<ScreenInfo> Screens::screenAt(const QPointF &point) const
{
    for (const ScreenInfo &s : screens())
        if (coversPoint(s.logicalGeometry, point))
            return s;
    return primary();
}

} // namespace framelark
