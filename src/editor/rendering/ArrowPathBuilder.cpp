#include "editor/rendering/ArrowPathBuilder.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace framelark {

namespace {

constexpr double pi = std::numbers::pi;

struct Vec {
    double x = 0;
    double y = 0;

    Vec() = default;
    Vec(double x, double y)
        : x(x)
        , y(y)
    { }
    Vec(Point p)
        : x(p.x)
        , y(p.y)
    { }
    QPointF q() const { return {x, y}; }
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(double k, Vec a)
{
    return {k * a.x, k * a.y};
}

double angleOf(Vec v)
{
    return std::atan2(v.y, v.x);
}

// The unit vector along an angle, and its left normal.
Vec direction(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}
Vec normal(double angle)
{
    return direction(angle + pi / 2);
}

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A cubic whose control points are the midpoint and the end draws a straight
// segment that starts out gently.
void smoothStep(QPainterPath &path, Vec from, Vec to)
{
    path.cubicTo((0.5 * (from + to)).q(), to.q(), to.q());
}

// An arc around `centre` from angle `from` to angle `to`, turning towards
// larger angles, drawn as cubics of at most a quarter turn.
void arc(QPainterPath &path, Vec centre, double radius, double from, double to)
{
    while (to <= from)
        to += 2 * pi;
    const int pieces = int(std::ceil((to - from) / (pi / 2) - 1e-9));
    const double step = (to - from) / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = from + i * step;
        const double a1 = a0 + step;
        const Vec p0 = centre + radius * direction(a0);
        const Vec p1 = centre + radius * direction(a1);
        path.cubicTo((p0 + k * direction(a0 + pi / 2)).q(), (p1 - k * direction(a1 + pi / 2)).q(), p1.q());
    }
}

Vec quadraticAt(Vec s, Vec c, Vec e, double t)
{
    const double u = 1 - t;
    return u * u * s + 2 * t * u * c + t * t * e;
}

Vec cubicAt(Vec s, Vec p1, Vec p2, Vec e, double t)
{
    const double u = 1 - t;
    return u * u * u * s + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * e;
}

struct Sides {
    std::vector<Vec> left;
    std::vector<Vec> right;
};

// The shaft's edges: points half the line width to each side of the curve,
// at `count` parameters from `first` to `last`.
template<typename Curve, typename Tangent>
Sides sides(Curve curve, Tangent tangent, double first, double last, int count, double halfWidth)
{
    Sides s;
    for (int i = 0; i < count; ++i) {
        const double t = first + (last - first) * i / (count - 1);
        const Vec n = normal(angleOf(tangent(t)));
        const Vec p = curve(t);
        s.left.push_back(p + halfWidth * n);
        s.right.push_back(p - halfWidth * n);
    }
    return s;
}

// Outline of a single-headed arrow along sampled sides: a round cap around
// the start, the right side, the head, the left side back.
QPainterPath singleHeadedAlong(Vec start, Vec end, const Sides &s, Vec headLeft, Vec headRight, Vec u, Vec ne,
    double halfWidth, double headSize, double halfBase)
{
    QPainterPath path;
    path.moveTo(s.left.front().q());
    arc(path, start, halfWidth, angleOf(s.left.front() - start), angleOf(s.right.front() - start));
    for (std::size_t i = 1; i < s.right.size(); ++i)
        path.lineTo(s.right[i].q());
    smoothStep(path, s.right.back(), headRight);
    const Vec inner = end - 0.35 * headSize * u;
    path.cubicTo(headRight.q(), (inner - 0.4 * halfBase * ne).q(), end.q());
    path.cubicTo((inner + 0.4 * halfBase * ne).q(), headLeft.q(), headLeft.q());
    smoothStep(path, headLeft, s.left.back());
    for (std::size_t i = s.left.size() - 1; i-- > 1;)
        path.lineTo(s.left[i].q());
    path.lineTo(s.left.front().q());
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath ArrowPathBuilder::arrowBodyPath(const ArrowAnnotation &arrow)
{
    QPainterPath path;
    path.moveTo(arrow.startPoint.toQPointF());
    if (const auto cubic = arrow.cubicControlPoints())
        path.cubicTo(cubic->first.toQPointF(), cubic->second.toQPointF(), arrow.endPoint.toQPointF());
    else if (const auto control = arrow.effectiveControlPoint())
        path.cubicTo(control->toQPointF(), control->toQPointF(), arrow.endPoint.toQPointF());
    else
        path.lineTo(arrow.endPoint.toQPointF());
    return path;
}

double ArrowPathBuilder::endHeadAngle(const ArrowAnnotation &arrow)
{
    if (const auto cubic = arrow.cubicControlPoints())
        return angleOf(Vec(arrow.endPoint) - Vec(cubic->second));
    if (const auto control = arrow.effectiveControlPoint())
        return angleOf(Vec(arrow.endPoint) - Vec(*control));
    return angleOf(Vec(arrow.endPoint) - Vec(arrow.startPoint));
}

double ArrowPathBuilder::startHeadAngle(const ArrowAnnotation &arrow)
{
    if (const auto cubic = arrow.cubicControlPoints())
        return angleOf(Vec(cubic->first) - Vec(arrow.startPoint)) + pi;
    if (const auto control = arrow.effectiveControlPoint())
        return angleOf(Vec(arrow.startPoint) - Vec(*control));
    return angleOf(Vec(arrow.startPoint) - Vec(arrow.endPoint));
}

QPainterPath ArrowPathBuilder::arrowHeadPath(Point tip, double angle, double length)
{
    if (!finite({tip.x, tip.y, angle, length}))
        return {};
    const Vec t(tip);
    const Vec u = direction(angle);
    const Vec v = normal(angle);
    const double halfBase = length * 1.3 * 0.5;
    const Vec base = t - 0.65 * length * u;
    const Vec baseLeft = base + halfBase * v;
    const Vec baseRight = base - halfBase * v;
    const Vec inner = t - 0.35 * length * u;
    const double k = 0.4 * halfBase;
    QPainterPath path;
    path.moveTo(baseLeft.q());
    path.cubicTo(baseLeft.q(), (inner + k * v).q(), t.q());
    path.cubicTo((inner - k * v).q(), baseRight.q(), baseRight.q());
    path.closeSubpath();
    return path;
}

QPainterPath ArrowPathBuilder::taperedArrowPath(
    std::optional<Point> control, bool doubleHeaded, Point start, Point end, double lineWidth, double headSize)
{
    if (!finite({start.x, start.y, end.x, end.y, lineWidth, headSize})
        || (control && !finite({control->x, control->y})))
        return {};
    const Vec s(start);
    const Vec e(end);
    const double hw = lineWidth / 2;
    const double h = headSize;
    const double w = h * 1.3 * 0.5;

    if (!control) {
        const double theta = angleOf(e - s);
        const Vec u = direction(theta);
        const Vec v = normal(theta);
        const Vec headBase = e - 0.65 * h * u;
        const Vec shaftEndLeft = headBase + hw * v;
        const Vec shaftEndRight = headBase - hw * v;
        const Vec headLeft = headBase + w * v;
        const Vec headRight = headBase - w * v;
        const Vec a = doubleHeaded ? s + 0.65 * h * u : s;
        const Vec shaftStartLeft = a + hw * v;
        const Vec shaftStartRight = a - hw * v;
        QPainterPath path;
        if (!doubleHeaded) {
            path.moveTo(shaftStartLeft.q());
            arc(path, s, hw, theta + pi / 2, theta + 3 * pi / 2);
            path.lineTo(shaftEndRight.q());
            smoothStep(path, shaftEndRight, headRight);
            path.cubicTo(headRight.q(), (e - 0.35 * h * u - 0.4 * w * v).q(), e.q());
            path.cubicTo((e - 0.35 * h * u + 0.4 * w * v).q(), headLeft.q(), headLeft.q());
            smoothStep(path, headLeft, shaftEndLeft);
            path.lineTo(shaftStartLeft.q());
        } else {
            const Vec startLeft = a + w * v;
            const Vec startRight = a - w * v;
            const Vec q = s + 0.3 * h * u;
            path.moveTo(s.q());
            path.cubicTo((q + 0.5 * w * v).q(), startLeft.q(), startLeft.q());
            smoothStep(path, startLeft, shaftStartLeft);
            path.lineTo(shaftEndLeft.q());
            smoothStep(path, shaftEndLeft, headLeft);
            path.cubicTo(headLeft.q(), (e - 0.3 * h * u + 0.5 * w * v).q(), e.q());
            path.cubicTo((e - 0.3 * h * u - 0.5 * w * v).q(), headRight.q(), headRight.q());
            smoothStep(path, headRight, shaftEndRight);
            path.lineTo(shaftStartRight.q());
            smoothStep(path, shaftStartRight, startRight);
            path.cubicTo(startRight.q(), (q - 0.5 * w * v).q(), s.q());
        }
        path.closeSubpath();
        return path;
    }

    const Vec c(*control);
    const auto curve = [&](double t) { return quadraticAt(s, c, e, t); };
    const auto tangent = [&](double t) { return 2 * (1 - t) * (c - s) + 2 * t * (e - c); };
    const double first = doubleHeaded ? 0.12 : 0.0;
    const Sides shaft = sides(curve, tangent, first, 0.88, 25, hw);
    const Vec headBase = curve(0.88);
    const Vec ne = normal(angleOf(tangent(0.88)));
    const Vec headLeft = headBase + w * ne;
    const Vec headRight = headBase - w * ne;
    const Vec u = direction(angleOf(e - c));
    if (!doubleHeaded)
        return singleHeadedAlong(s, e, shaft, headLeft, headRight, u, ne, hw, h, w);

    const Vec startBase = curve(0.12);
    const Vec ns = normal(angleOf(tangent(0.12)));
    const Vec startLeft = startBase + w * ns;
    const Vec startRight = startBase - w * ns;
    const Vec q = s + 0.3 * h * direction(angleOf(s - c) + pi);
    const Vec inner = e - 0.35 * h * u;
    QPainterPath path;
    path.moveTo(s.q());
    path.cubicTo((q + 0.5 * w * ns).q(), startLeft.q(), startLeft.q());
    smoothStep(path, startLeft, shaft.left.front());
    for (std::size_t i = 1; i < shaft.left.size(); ++i)
        path.lineTo(shaft.left[i].q());
    smoothStep(path, shaft.left.back(), headLeft);
    path.cubicTo(headLeft.q(), (inner + 0.4 * w * ne).q(), e.q());
    path.cubicTo((inner - 0.4 * w * ne).q(), headRight.q(), headRight.q());
    smoothStep(path, headRight, shaft.right.back());
    for (std::size_t i = shaft.right.size() - 1; i-- > 0;)
        path.lineTo(shaft.right[i].q());
    smoothStep(path, shaft.right.front(), startRight);
    path.cubicTo(startRight.q(), (q - 0.5 * w * ns).q(), s.q());
    path.closeSubpath();
    return path;
}

QPainterPath ArrowPathBuilder::taperedCurvedArrowPath(
    Point start, Point end, Point control1, Point control2, double lineWidth, double headSize)
{
    if (!finite({start.x, start.y, end.x, end.y, control1.x, control1.y, control2.x, control2.y, lineWidth, headSize}))
        return {};
    const Vec s(start);
    const Vec e(end);
    const Vec p1(control1);
    const Vec p2(control2);
    const double hw = lineWidth / 2;
    const double w = headSize * 1.3 * 0.5;
    const auto curve = [&](double t) { return cubicAt(s, p1, p2, e, t); };
    const auto tangent = [&](double t) {
        const double u = 1 - t;
        return 3 * u * u * (p1 - s) + 6 * t * u * (p2 - p1) + 3 * t * t * (e - p2);
    };
    const Sides shaft = sides(curve, tangent, 0.0, 0.88, 31, hw);
    const double theta = angleOf(e - p2);
    const Vec ne = normal(theta);
    const Vec headBase = curve(0.88);
    return singleHeadedAlong(s, e, shaft, headBase + w * ne, headBase - w * ne, direction(theta), ne, hw, headSize, w);
}

QPainterPath ArrowPathBuilder::path(const ArrowAnnotation &arrow)
{
    const double lineWidth = arrow.style.lineWidth;
    const double headSize = arrow.style.headSize;
    if (const auto cubic = arrow.cubicControlPoints())
        return taperedCurvedArrowPath(
            arrow.startPoint, arrow.endPoint, cubic->first, cubic->second, lineWidth, headSize);
    return taperedArrowPath(arrow.effectiveControlPoint(), arrow.variant == ArrowVariant::doubleHeaded,
        arrow.startPoint, arrow.endPoint, lineWidth, headSize);
}

} // namespace framelark
