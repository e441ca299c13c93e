/*
 * Hit tests a single line, first at its two ends and then along its stroke.
 */
#include "editor/interaction/LineHitTester.h"

namespace framelark {

std::optional<LineHandlePosition> LineHitTester::hitTestLineHandle(const LineAnnotation &line, Point point) const
{
    // The start is checked first, so on a line shorter than handleSize, where both ends reach the
    // point, the start wins.
    if (distance(point, line.startPoint) <= handleSize)
        return LineHandlePosition::start;
    if (distance(point, line.endPoint) <= handleSize)
        return LineHandlePosition::end;
    return std::nullopt;
}

bool LineHitTester::hitTestLineBody(const LineAnnotation &line, Point point) const
{
    const Point nearest = closestPointOnSegment(line.startPoint, line.endPoint, point);
    // For a stroke 4 points wide, the reach is 2 + 8 = 10 points from the nearest point of the
    // segment.
    return distance(point, nearest) <= line.style.lineWidth / 2 + bodyTolerance;
}

} // namespace framelark
