#include "editor/rendering/ArrowPathBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace framelark {

namespace {

constexpr double pi = std::numbers::pi;

// A head's base lies this many head sizes behind its tip, and its sides
// reach as far to each side of the arrow.
constexpr double headDepth = 0.65;
// The most of its arrow's length one head may take, so that a short arrow
// keeps a shaft (one head) and two heads never cross; a long arrow gets the
// head its style asks for and no more.
constexpr double singleHeadShare = 0.5;
constexpr double doubleHeadShare = 0.35;
// Samples of a curve for measuring its length.
constexpr int lengthSamples = 256;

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

double lengthOf(Vec v)
{
    return std::hypot(v.x, v.y);
}

// Shorter than this, a vector has no direction to speak of.
bool hasDirection(Vec v)
{
    return lengthOf(v) > 1e-9;
}

double angleOf(Vec v)
{
    return std::atan2(v.y, v.x);
}

// The angle of the first vector that has a direction: a control point lying
// on an end point leaves the curve without a tangent there, and the next
// candidate says where the arrow goes instead. 0 when none has one.
double angleOfFirst(std::initializer_list<Vec> candidates)
{
    for (const Vec v : candidates)
        if (hasDirection(v))
            return angleOf(v);
    return 0;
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

// The head size of one head on an arrow `length` long: the style's, but
// never more than `share` of the arrow.
double fittedHeadSize(double headSize, double length, double share)
{
    return std::clamp(share * length / headDepth, 0.0, std::max(headSize, 0.0));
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

// A curve's length from its start, measured at evenly spaced parameters, to
// find the parameter at a given length: a head is as long along a curve as
// it is along a straight arrow, however long the curve.
class ArcLengths
{
public:
    template<typename Curve> explicit ArcLengths(Curve curve)
    {
        m_lengths.reserve(lengthSamples + 1);
        m_lengths.push_back(0);
        Vec previous = curve(0.0);
        for (int i = 1; i <= lengthSamples; ++i) {
            const Vec point = curve(double(i) / lengthSamples);
            m_lengths.push_back(m_lengths.back() + lengthOf(point - previous));
            previous = point;
        }
    }

    double total() const { return m_lengths.back(); }

    // The parameter at which the curve is `length` long, between 0 and 1.
    double parameterAt(double length) const
    {
        if (!(length > 0))
            return 0;
        if (length >= total())
            return 1;
        const auto after = std::upper_bound(m_lengths.begin(), m_lengths.end(), length);
        const auto i = std::size_t(after - m_lengths.begin()) - 1;
        const double piece = m_lengths[i + 1] - m_lengths[i];
        const double within = piece > 0 ? (length - m_lengths[i]) / piece : 0;
        return (double(i) + within) / lengthSamples;
    }

private:
    std::vector<double> m_lengths;
};

struct Sides {
    std::vector<Vec> left;
    std::vector<Vec> right;
};

// The curve's direction at `t`; where its tangent vanishes (a control point
// on an end point) the direction of the curve around that point, and the
// chord from `start` to `end` when even that has none.
template<typename Curve, typename Tangent>
double directionAt(Curve curve, Tangent tangent, double t, Vec start, Vec end)
{
    const double h = 1e-4;
    return angleOfFirst(
        {tangent(t), curve(std::min(t + h, 1.0)) - curve(std::max(t - h, 0.0)), end - start});
}

// The shaft's edges: points half the line width to each side of the curve,
// at `count` parameters from `first` to `last`.
template<typename Curve, typename Tangent>
Sides sides(Curve curve, Tangent tangent, double first, double last, int count, double halfWidth, Vec start, Vec end)
{
    Sides s;
    for (int i = 0; i < count; ++i) {
        const double t = first + (last - first) * i / (count - 1);
        const Vec n = normal(directionAt(curve, tangent, t, start, end));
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

double endAngle(Vec s, Vec e, std::optional<Vec> control)
{
    return control ? angleOfFirst({e - *control, e - s}) : angleOf(e - s);
}

double startAngle(Vec s, Vec e, std::optional<Vec> control)
{
    return control ? angleOfFirst({s - *control, s - e}) : angleOf(s - e);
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
    const Vec s(arrow.startPoint);
    const Vec e(arrow.endPoint);
    if (const auto cubic = arrow.cubicControlPoints())
        return angleOfFirst({e - Vec(cubic->second), e - Vec(cubic->first), e - s});
    if (const auto control = arrow.effectiveControlPoint())
        return endAngle(s, e, Vec(*control));
    return endAngle(s, e, std::nullopt);
}

double ArrowPathBuilder::startHeadAngle(const ArrowAnnotation &arrow)
{
    const Vec s(arrow.startPoint);
    const Vec e(arrow.endPoint);
    if (const auto cubic = arrow.cubicControlPoints())
        return angleOfFirst({s - Vec(cubic->first), s - Vec(cubic->second), s - e});
    if (const auto control = arrow.effectiveControlPoint())
        return startAngle(s, e, Vec(*control));
    return startAngle(s, e, std::nullopt);
}

QPainterPath ArrowPathBuilder::arrowHeadPath(Point tip, double angle, double length)
{
    if (!finite({tip.x, tip.y, angle, length}))
        return {};
    const Vec t(tip);
    const Vec u = direction(angle);
    const Vec v = normal(angle);
    const double halfBase = length * 1.3 * 0.5;
    const Vec base = t - headDepth * length * u;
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
    const double share = doubleHeaded ? doubleHeadShare : singleHeadShare;

    if (!control) {
        const double h = fittedHeadSize(headSize, lengthOf(e - s), share);
        const double w = h * 1.3 * 0.5;
        const double theta = angleOf(e - s);
        const Vec u = direction(theta);
        const Vec v = normal(theta);
        const Vec headBase = e - headDepth * h * u;
        const Vec shaftEndLeft = headBase + hw * v;
        const Vec shaftEndRight = headBase - hw * v;
        const Vec headLeft = headBase + w * v;
        const Vec headRight = headBase - w * v;
        const Vec a = doubleHeaded ? s + headDepth * h * u : s;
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
    // Each head takes its length along the curve; the shaft runs between.
    const ArcLengths lengths(curve);
    const double h = fittedHeadSize(headSize, lengths.total(), share);
    const double w = h * 1.3 * 0.5;
    const double headLength = headDepth * h;
    const double last = lengths.parameterAt(lengths.total() - headLength);
    const double first = doubleHeaded ? lengths.parameterAt(headLength) : 0.0;
    const Sides shaft = sides(curve, tangent, first, last, 25, hw, s, e);
    const Vec headBase = curve(last);
    const Vec ne = normal(directionAt(curve, tangent, last, s, e));
    const Vec headLeft = headBase + w * ne;
    const Vec headRight = headBase - w * ne;
    const Vec u = direction(endAngle(s, e, c));
    if (!doubleHeaded)
        return singleHeadedAlong(s, e, shaft, headLeft, headRight, u, ne, hw, h, w);

    const Vec startBase = curve(first);
    const Vec ns = normal(directionAt(curve, tangent, first, s, e));
    const Vec startLeft = startBase + w * ns;
    const Vec startRight = startBase - w * ns;
    const Vec q = s + 0.3 * h * direction(startAngle(s, e, c) + pi);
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
    const auto curve = [&](double t) { return cubicAt(s, p1, p2, e, t); };
    const auto tangent = [&](double t) {
        const double u = 1 - t;
        return 3 * u * u * (p1 - s) + 6 * t * u * (p2 - p1) + 3 * t * t * (e - p2);
    };
    const ArcLengths lengths(curve);
    const double h = fittedHeadSize(headSize, lengths.total(), singleHeadShare);
    const double w = h * 1.3 * 0.5;
    const double last = lengths.parameterAt(lengths.total() - headDepth * h);
    const Sides shaft = sides(curve, tangent, 0.0, last, 31, hw, s, e);
    const Vec ne = normal(directionAt(curve, tangent, last, s, e));
    const Vec headBase = curve(last);
    const Vec u = direction(angleOfFirst({e - p2, e - p1, e - s}));
    return singleHeadedAlong(s, e, shaft, headBase + w * ne, headBase - w * ne, u, ne, hw, h, w);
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
