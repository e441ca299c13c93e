#include "editor/interaction/ArrowHitTester.h"

#include "editor/rendering/ArrowPathBuilder.h"

#include <QPainterPathStroker>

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
    if (!arrow.boundingRect().grown(hitTestPadding).contains(point))
        return false;
    QPainterPathStroker stroker;
    stroker.setWidth(hitTestPadding);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath band = stroker.createStroke(ArrowPathBuilder::arrowBodyPath(arrow));
    band.setFillRule(Qt::WindingFill);
    if (band.contains(point.toQPointF()))
        return true;
    QPainterPath heads = ArrowPathBuilder::arrowHeadPath(
        arrow.endPoint, ArrowPathBuilder::endHeadAngle(arrow), arrow.style.headSize);
    if (arrow.variant == ArrowVariant::doubleHeaded)
        heads.addPath(ArrowPathBuilder::arrowHeadPath(
            arrow.startPoint, ArrowPathBuilder::startHeadAngle(arrow), arrow.style.headSize));
    return Rect::fromQRectF(heads.boundingRect()).grown(hitTestPadding).contains(point);
}

} // namespace framelark
