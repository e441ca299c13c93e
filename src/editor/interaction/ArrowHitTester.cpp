#include "editor/interaction/ArrowHitTester.h"

#include "editor/rendering/ArrowPathBuilder.h"

#include <QPolygonF>

namespace framelark {

namespace {

// How far along the shaft, from either end, a press still takes that end.
constexpr double grabZoneReach = 0.25;

} // namespace

std::optional<ArrowHandlePosition> ArrowHitTester::hitTestArrowHandle(
    const ArrowAnnotation &arrow, Point point, double radius) const
{
    const auto within = [&](Point handle) { return distance(point, handle) <= radius; };
    const Point start = arrow.startPoint;
    const Point end = arrow.endPoint;
    const Point middle = arrow.effectiveControlPoint().value_or(Point {(start.x + end.x) / 2, (start.y + end.y) / 2});
    if (within(middle))
        return ArrowHandlePosition::midpoint;
    if (const auto controls = arrow.cubicControlPoints()) {
        if (within(controls->first))
            return ArrowHandlePosition::controlPoint1;
        if (within(controls->second))
            return ArrowHandlePosition::controlPoint2;
    }
    if (within(start))
        return ArrowHandlePosition::start;
    if (within(end))
        return ArrowHandlePosition::end;
    if (start == end)
        return std::nullopt;
    if (within(closestPointOnSegment(start, end, point, grabZoneReach)))
        return ArrowHandlePosition::start;
    if (within(closestPointOnSegment(end, start, point, grabZoneReach)))
        return ArrowHandlePosition::end;
    return std::nullopt;
}

bool ArrowHitTester::hitTestArrowBody(const ArrowAnnotation &arrow, Point point) const
{
    // The bounding box holds the whole drawn outline.
    if (!arrow.boundingRect().grown(hitTestPadding).contains(point))
        return false;
    QPainterPath outline = ArrowPathBuilder::path(arrow);
    outline.setFillRule(Qt::WindingFill);
    if (outline.contains(point.toQPointF()))
        return true;
    // Measured to the flattened outline: a stroke around it would fold over
    // itself where the outline turns tighter than the padding (the round
    // tail of a thin arrow, a small head's tip) and leave holes.
    for (const QPolygonF &ring : outline.toSubpathPolygons()) {
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const Point from = Point::fromQPointF(ring[i]);
            const Point to = Point::fromQPointF(ring[(i + 1) % ring.size()]);
            if (distance(point, closestPointOnSegment(from, to, point)) <= hitTestPadding)
                return true;
        }
    }
    return false;
}

} // namespace framelark
