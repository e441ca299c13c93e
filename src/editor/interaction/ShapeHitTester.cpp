#include "editor/interaction/ShapeHitTester.h"

#include <algorithm>
#include <cmath>

namespace framelark {

std::optional<HandlePosition> ShapeHitTester::hitTestShapeHandle(Point point, const Rect &rect, double tolerance) const
{
    for (HandlePosition handle : allCases<HandlePosition>()) {
        if (distance(point, handlePoint(rect, handle)) <= tolerance)
            return handle;
    }
    return std::nullopt;
}

bool ShapeHitTester::hitTestShapeBody(const ShapeAnnotation &shape, Point point, double tolerance) const
{
    const Rect r = shape.rect.normalized();
    const double reach = shape.style.lineWidth / 2 + tolerance;
    if (shape.shapeType == ShapeType::ellipse) {
        const double a = r.width / 2;
        const double b = r.height / 2;
        if (a <= 0 || b <= 0)
            return false;
        const Point c = r.center();
        const double q = (point.x - c.x) * (point.x - c.x) / (a * a) + (point.y - c.y) * (point.y - c.y) / (b * b);
        const double band = reach / std::min(a, b);
        return q >= 1 - band && q <= 1 + band;
    }
    const bool alongVertical = point.y >= r.minY() - reach && point.y <= r.maxY() + reach;
    const bool nearVertical = std::min(std::abs(point.x - r.minX()), std::abs(point.x - r.maxX())) <= reach;
    const bool alongHorizontal = point.x >= r.minX() - reach && point.x <= r.maxX() + reach;
    const bool nearHorizontal = std::min(std::abs(point.y - r.minY()), std::abs(point.y - r.maxY())) <= reach;
    return (alongVertical && nearVertical) || (alongHorizontal && nearHorizontal);
}

} // namespace framelark
