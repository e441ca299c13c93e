/*
 * Computes an arrow's enclosing rectangle by growing a min/max box over its ends, its control
 * points and the outer ends of each head's two strokes.
 */
#include "editor/plugins/ArrowGeometry.h"

#include <algorithm>
#include <cmath>

namespace framelark {

Rect ArrowGeometry::boundingRect() const
{
    double minX = std::min(startPoint.x, endPoint.x);
    double maxX = std::max(startPoint.x, endPoint.x);
    double minY = std::min(startPoint.y, endPoint.y);
    double maxY = std::max(startPoint.y, endPoint.y);
    const auto include = [&](Point p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    if (controlPoint)
        include(*controlPoint);
    if (controlPoint2)
        include(*controlPoint2);

    const auto includeHead = [&](Point tip, double back) {
        // Each stroke end lies headSize from the tip at the back direction plus or minus
        // headAngle. For example, an arrow from (0, 0) to (100, 0) has back = pi and stroke ends
        // near (82.68, -10) and (82.68, 10), giving the box (0, -10, 100, 20).
        include({tip.x + headSize * std::cos(back - headAngle), tip.y + headSize * std::sin(back - headAngle)});
        include({tip.x + headSize * std::cos(back + headAngle), tip.y + headSize * std::sin(back + headAngle)});
    };
    // From the tip back along the shaft; equal ends give the angle 0.
    const double back = std::atan2(endPoint.y - startPoint.y, endPoint.x - startPoint.x) + std::numbers::pi;
    includeHead(endPoint, back);
    if (variant == ArrowVariant::doubleHeaded)
        includeHead(startPoint, back + std::numbers::pi);
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace framelark
