#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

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
