#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace framelark {

// Exact geometry values. Qt's QPointF/QRectF compare with a tolerance; the
// document and capture values compare exactly, so they keep these instead and
// convert at the edges.

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point &) const = default;
    Point translated(double dx, double dy) const { return {x + dx, y + dy}; }
    QPointF toQPointF() const { return {x, y}; }
    static Point fromQPointF(const QPointF &p) { return {p.x(), p.y()}; }
};

inline double distance(Point a, Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point of the segment from `from` towards `to` nearest to `p`, looking
// only at the first `reach` of its length (1: the whole segment). A segment
// without length gives `from`.
inline Point closestPointOnSegment(Point from, Point to, Point p, double reach = 1.0)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0))
        return from;
    const double t = std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / lengthSquared, 0.0, reach);
    return {from.x + t * dx, from.y + t * dy};
}

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size &) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    QSizeF toQSizeF() const { return {width, height}; }
    static Size fromQSizeF(const QSizeF &s) { return {s.width(), s.height()}; }
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect &) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Point center() const { return {x + width / 2, y + height / 2}; }
    Rect translated(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // Larger by `by` on every side (smaller for a negative `by`).
    Rect grown(double by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
    // The same area with a width and height that are not negative.
    Rect normalized() const
    {
        return {std::min(x, x + width), std::min(y, y + height), std::abs(width), std::abs(height)};
    }
    // The rectangle with corners `a` and `b`, normalised.
    static Rect spanning(Point a, Point b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // Half-open containment of the normalised area: its minimum edges belong
    // to it, its maximum edges do not, so two rectangles that touch never
    // both hold a point. An empty rectangle holds nothing.
    bool contains(Point p) const
    {
        const Rect n = normalized();
        return p.x >= n.x && p.x < n.x + n.width && p.y >= n.y && p.y < n.y + n.height;
    }
    QRectF toQRectF() const { return {x, y, width, height}; }
    static Rect fromQRectF(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }
};

// An affine transform x' = a x + c y + tx, y' = b x + d y + ty, compared
// exactly.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    bool operator==(const AffineTransform &) const = default;
    static AffineTransform identity() { return {}; }
    bool isIdentity() const { return *this == AffineTransform {}; }
    QTransform toQTransform() const { return {a, b, c, d, tx, ty}; }
};

// "{x,y,wxh}" for log lines: the origin as stored, the width and height as
// magnitudes, each truncated to a whole number.
QString shortDescription(const Rect &r);

// The one conversion between top-left (y down) and bottom-left (y up) spaces
// of height `spaceHeight`. Only boundaries that really compute bottom-up
// (image filters, recognised-text boxes) use it; both directions are the same
// mirror.
inline double flipY(double y, double spaceHeight)
{
    return spaceHeight - y;
}
inline Rect flipY(const Rect &r, double spaceHeight)
{
    return {r.x, spaceHeight - r.y - r.height, r.width, r.height};
}

} // namespace framelark
