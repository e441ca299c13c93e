#include "editor/interaction/ShapeHitTester.h"

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// The distance from (x, y), both at least 0, to the ellipse x^2/a^2 + y^2/b^2
// = 1 with a >= b > 0: the nearest point on it is found by bisection, which
// stays exact for long, thin ellipses where a fraction of the outline's
// equation says nothing of the distance.
double distanceToEllipseInQuadrant(double a, double b, double x, double y)
{
    if (y > 0) {
        if (x > 0) {
            const double z0 = x / a;
            const double z1 = y / b;
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0)
                return 0;
            const double r0 = (a / b) * (a / b);
            const double n0 = r0 * z0;
            double s0 = z1 - 1;
            double s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1;
            double s = 0;
            for (int i = 0; i < 200; ++i) {
                s = (s0 + s1) / 2;
                if (s == s0 || s == s1)
                    break;
                const double ratio0 = n0 / (s + r0);
                const double ratio1 = z1 / (s + 1);
                const double h = ratio0 * ratio0 + ratio1 * ratio1 - 1;
                if (h > 0)
                    s0 = s;
                else if (h < 0)
                    s1 = s;
                else
                    break;
            }
            return std::hypot(r0 * x / (s + r0) - x, y / (s + 1) - y);
        }
        return std::abs(y - b);
    }
    // On the long axis: the nearest point is off the axis while the point
    // lies within the curvature's reach of the centre.
    const double numerator = a * x;
    const double denominator = a * a - b * b;
    if (numerator < denominator) {
        const double t = numerator / denominator;
        return std::hypot(a * t - x, b * std::sqrt(1 - t * t));
    }
    return std::abs(x - a);
}

// The distance from `p` to the outline of the ellipse in `r` (normalised); an
// ellipse without width or height is drawn as the line between its ends.
double distanceToEllipse(Point p, const Rect &r)
{
    const Point c = r.center();
    double a = r.width / 2;
    double b = r.height / 2;
    double x = std::abs(p.x - c.x);
    double y = std::abs(p.y - c.y);
    if (a < b) {
        std::swap(a, b);
        std::swap(x, y);
    }
    if (b <= 0)
        return std::hypot(std::max(x - a, 0.0), y);
    return distanceToEllipseInQuadrant(a, b, x, y);
}

} // namespace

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
    if (shape.shapeType == ShapeType::ellipse)
        return distanceToEllipse(point, r) <= reach;
    const bool alongVertical = point.y >= r.minY() - reach && point.y <= r.maxY() + reach;
    const bool nearVertical = std::min(std::abs(point.x - r.minX()), std::abs(point.x - r.maxX())) <= reach;
    const bool alongHorizontal = point.x >= r.minX() - reach && point.x <= r.maxX() + reach;
    const bool nearHorizontal = std::min(std::abs(point.y - r.minY()), std::abs(point.y - r.maxY())) <= reach;
    return (alongVertical && nearVertical) || (alongHorizontal && nearHorizontal);
}

} // namespace framelark
