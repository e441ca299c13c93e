/*
 * Computes an arrow's bend points and bounding box, and builds changed copies of it. A curved
 * arrow falls back to defaultCurve in both withControlPoint and withVariant; withVariant carries a
 * bend into a straight variant through effectiveControlPoint; boundingRect widens only for the
 * control points that are set.
 */
#include "editor/model/ArrowAnnotation.h"

#include <algorithm>
#include <cmath>

namespace framelark {

std::pair<Point, Point> ArrowAnnotation::defaultCurve(Point start, Point end)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // (nx, ny) is (dx, dy) turned a quarter turn, with the same length; e.g. start (0,0) and end
    // (100,0) give a normal of (0,100) and control points (33,30) and (66,30).
    const double nx = -dy;
    const double ny = dx;
    return {
        {start.x + 0.33 * dx + 0.3 * nx, start.y + 0.33 * dy + 0.3 * ny},
        {start.x + 0.66 * dx + 0.3 * nx, start.y + 0.66 * dy + 0.3 * ny},
    };
}

std::optional<Point> ArrowAnnotation::effectiveControlPoint() const
{
    // Curved with both points gives their midpoint, so (33,30) and (66,30) give (49.5,30);
    // otherwise cp1, which may be none.
    if (variant == ArrowVariant::curved && cp1 && cp2)
        return Point {(cp1->x + cp2->x) / 2, (cp1->y + cp2->y) / 2};
    return cp1;
}

std::optional<std::pair<Point, Point>> ArrowAnnotation::cubicControlPoints() const
{
    if (variant == ArrowVariant::curved && cp1 && cp2)
        return std::pair {*cp1, *cp2};
    return std::nullopt;
}

std::vector<Point> ArrowAnnotation::controlPoints() const
{
    std::vector<Point> points;
    if (cp1)
        points.push_back(*cp1);
    if (cp2)
        points.push_back(*cp2);
    return points;
}

Rect ArrowAnnotation::boundingRect() const
{
    double minX = std::min(startPoint.x, endPoint.x);
    double maxX = std::max(startPoint.x, endPoint.x);
    double minY = std::min(startPoint.y, endPoint.y);
    double maxY = std::max(startPoint.y, endPoint.y);
    for (const Point &p : controlPoints()) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Example: ends (0,0) and (100,0), no control points, lineWidth 15 and headSize 60 give a pad
    // of 60 and a rect at x -60, y -60, width 220, height 120.
    const double pad = std::max(2 * style.lineWidth, style.headSize);
    return {minX - pad, minY - pad, maxX - minX + 2 * pad, maxY - minY + 2 * pad};
}

ArrowAnnotation ArrowAnnotation::translated(double dx, double dy) const
{
    ArrowAnnotation copy = *this;
    copy.startPoint = startPoint.translated(dx, dy);
    copy.endPoint = endPoint.translated(dx, dy);
    if (cp1)
        copy.cp1 = cp1->translated(dx, dy);
    if (cp2)
        copy.cp2 = cp2->translated(dx, dy);
    return copy;
}

ArrowAnnotation ArrowAnnotation::withControlPoint(std::optional<Point> point) const
{
    ArrowAnnotation copy = *this;
    if (variant != ArrowVariant::curved) {
        copy.cp1 = point;
    } else if (point) {
        copy.cp1 = point;
        copy.cp2 = point;
    } else {
        const auto [first, second] = defaultCurve(startPoint, endPoint);
        copy.cp1 = first;
        copy.cp2 = second;
    }
    return copy;
}

namespace {

// `value` divided by `factor`, without the last bit of noise the division
// may add to a value that `factor` multiplied before: widths and heads come
// in plain numbers, and going back must give them as they were.
double scaledBack(double value, double factor)
{
    const double back = value / factor;
    // Rounds to six decimals and keeps that only when it is within 1e-9 relative (absolute below
    // 1) of the quotient: 10.000000000000002 becomes 10, while 10.0000004 stays.
    const double plain = std::round(back * 1e6) / 1e6;
    return std::abs(plain - back) <= 1e-9 * std::max(1.0, std::abs(back)) ? plain : back;
}

} // namespace

ArrowAnnotation ArrowAnnotation::withVariant(ArrowVariant newVariant) const
{
    // Returning early stops a repeated switch to fancy from scaling the style twice.
    if (newVariant == variant)
        return *this;
    ArrowAnnotation copy = *this;
    copy.variant = newVariant;
    if (newVariant == ArrowVariant::fancy) {
        copy.style.lineWidth = style.lineWidth * fancyLineWidthFactor;
        copy.style.headSize = style.headSize * fancyHeadSizeFactor;
    } else if (variant == ArrowVariant::fancy) {
        copy.style.lineWidth = scaledBack(style.lineWidth, fancyLineWidthFactor);
        copy.style.headSize = scaledBack(style.headSize, fancyHeadSizeFactor);
    }
    if (newVariant == ArrowVariant::curved) {
        const auto [first, second] = defaultCurve(startPoint, endPoint);
        copy.cp1 = first;
        copy.cp2 = second;
        return copy;
    }
    // Read from the old variant, so going from curved to straight collapses the two control points
    // to their midpoint.
    copy.cp1 = effectiveControlPoint();
    copy.cp2 = std::nullopt;
    return copy;
}

} // namespace framelark
