#include "editor/model/RectResizing.h"

#include <cmath>

namespace framelark {

Rect resizeAnchored(HandlePosition handle, const Rect &r, Point p)
{
    switch (handle) {
    case HandlePosition::topLeft:
        return {p.x, p.y, r.maxX() - p.x, r.maxY() - p.y};
    case HandlePosition::top:
        return {r.minX(), p.y, r.width, r.maxY() - p.y};
    case HandlePosition::topRight:
        return {r.minX(), p.y, p.x - r.minX(), r.maxY() - p.y};
    case HandlePosition::right:
        return {r.minX(), r.minY(), p.x - r.minX(), r.height};
    case HandlePosition::bottomRight:
        return {r.minX(), r.minY(), p.x - r.minX(), p.y - r.minY()};
    case HandlePosition::bottom:
        return {r.minX(), r.minY(), r.width, p.y - r.minY()};
    case HandlePosition::bottomLeft:
        return {p.x, r.minY(), r.maxX() - p.x, p.y - r.minY()};
    case HandlePosition::left:
        return {p.x, r.minY(), r.maxX() - p.x, r.height};
    }
    return r;
}

Rect resizeFromCenter(HandlePosition handle, const Rect &r, Point p)
{
    const Point c = r.center();
    const double dx = std::abs(p.x - c.x);
    const double dy = std::abs(p.y - c.y);
    switch (handle) {
    case HandlePosition::top:
    case HandlePosition::bottom:
        return {r.minX(), c.y - dy, r.width, 2 * dy};
    case HandlePosition::left:
    case HandlePosition::right:
        return {c.x - dx, r.minY(), 2 * dx, r.height};
    case HandlePosition::topLeft:
    case HandlePosition::topRight:
    case HandlePosition::bottomRight:
    case HandlePosition::bottomLeft:
        return {c.x - dx, c.y - dy, 2 * dx, 2 * dy};
    }
    return r;
}

} // namespace framelark
