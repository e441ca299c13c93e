/*
 * Implements the handle-drag resizers. resizeByDrag normalises the original rect, then builds the
 * new rect anchored or about the centre, depending on the from-centre modifier. It then corrects
 * that rect for the keep-aspect modifier on corners and for the minimum side. Each correction
 * moves x or y so that the side opposite the dragged handle stays put. The two helpers tell which
 * edges a handle moves.
 */
#include "editor/model/RectResizing.h"

#include "editor/model/EditorModifiers.h"

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// True for the three left handles; after a width change for them, x is moved so the right edge
// stays.
bool movesLeftEdge(HandlePosition handle)
{
    return handle == HandlePosition::topLeft || handle == HandlePosition::bottomLeft || handle == HandlePosition::left;
}

// True for the three bottom handles; for any other handle, a height change moves y so the bottom
// edge stays.
bool movesBottomEdge(HandlePosition handle)
{
    return handle == HandlePosition::bottomLeft || handle == HandlePosition::bottom
        || handle == HandlePosition::bottomRight;
}

} // namespace

Rect resizeAnchored(HandlePosition handle, const Rect &r, Point p)
{
    switch (handle) {
    case HandlePosition::topLeft:
        // The pointer becomes the origin and the far corner stays; for example, rect
        // (10,10,100,50) with pointer (30,20) gives (30,20,80,40).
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
    // Only a value outside the enum reaches this line, and it leaves the rect unchanged.
    return r;
}

Rect resizeFromCenter(HandlePosition handle, const Rect &r, Point p)
{
    const Point c = r.center();
    // Absolute distances keep the result non-negative even past the centre; for example, centre
    // (50,50) and pointer (80,40) give a corner result of (20,40,60,20).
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

Rect resizeByDrag(
    HandlePosition handle, const Rect &originalRect, Point pointer, Qt::KeyboardModifiers modifiers, double minimumSide)
{
    // Normalising first makes minX and maxX the left and right edges, so the helpers anchor the
    // correct sides.
    const Rect original = originalRect.normalized();
    const Point center = original.center();
    const bool fromCenter = modifiers & fromCenterModifier;
    // The result is normalised so the later steps see non-negative sides; a handle dragged past
    // the opposite side flips the rect here.
    Rect r = (fromCenter ? resizeFromCenter(handle, original, pointer) : resizeAnchored(handle, original, pointer))
                 .normalized();

    // The height is taken as at least 1 so a flat original cannot divide by zero; a 200×100
    // original gives 2.
    const double ratio = original.width / std::max(original.height, 1.0);
    if ((modifiers & keepAspectModifier) && isCorner(handle) && ratio > 0) {
        const double current = r.height > 1.0 ? r.width / r.height : r.width;
        // With ratio 2, a drag giving 300×100 has a current ratio of 3, so the width becomes 200.
        // For a left corner, x moves right by 100.
        if (ratio < current) {
            // Too wide: the width follows the height.
            const double width = ratio * r.height;
            if (fromCenter)
                r.x = center.x - width / 2;
            else if (movesLeftEdge(handle))
                r.x = r.maxX() - width;
            r.width = width;
        } else {
            // Too tall: the height follows the width; the edge opposite the
            // dragged corner stays.
            const double height = r.width / ratio;
            if (fromCenter)
                r.y = center.y - height / 2;
            else if (!movesBottomEdge(handle))
                r.y = r.maxY() - height;
            r.height = height;
        }
    }

    // This runs after the aspect step, so the minimum can break the kept proportions; from the
    // centre, the rect is re-centred on the original's centre.
    if (r.width < minimumSide) {
        if (fromCenter)
            r.x = center.x - minimumSide / 2;
        else if (movesLeftEdge(handle))
            r.x = r.maxX() - minimumSide;
        r.width = minimumSide;
    }
    if (r.height < minimumSide) {
        if (fromCenter)
            r.y = center.y - minimumSide / 2;
        else if (!movesBottomEdge(handle))
            r.y = r.maxY() - minimumSide;
        r.height = minimumSide;
    }
    return r.normalized();
}

} // namespace framelark
