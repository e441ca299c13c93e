#pragma once

#include "core/CaseList.h"
#include "core/Geometry.h"
#include "editor/model/Cursor.h"

namespace framelark {

// The eight resize handles of a rectangle, clockwise from the top-left corner.
enum class HandlePosition { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

template<> struct CaseList<HandlePosition> {
    static constexpr std::array cases {HandlePosition::topLeft, HandlePosition::top, HandlePosition::topRight,
        HandlePosition::right, HandlePosition::bottomRight, HandlePosition::bottom, HandlePosition::bottomLeft,
        HandlePosition::left};
};

inline int rawValue(HandlePosition handle)
{
    return int(handle);
}

// Where the handle sits on a rectangle; the top edge is the one at minY.
inline Point handlePoint(const Rect &r, HandlePosition handle)
{
    const double midX = r.x + r.width / 2;
    const double midY = r.y + r.height / 2;
    switch (handle) {
    case HandlePosition::topLeft:
        return {r.minX(), r.minY()};
    case HandlePosition::top:
        return {midX, r.minY()};
    case HandlePosition::topRight:
        return {r.maxX(), r.minY()};
    case HandlePosition::right:
        return {r.maxX(), midY};
    case HandlePosition::bottomRight:
        return {r.maxX(), r.maxY()};
    case HandlePosition::bottom:
        return {midX, r.maxY()};
    case HandlePosition::bottomLeft:
        return {r.minX(), r.maxY()};
    case HandlePosition::left:
        return {r.minX(), midY};
    }
    return r.origin();
}

inline bool isCorner(HandlePosition handle)
{
    return handle == HandlePosition::topLeft || handle == HandlePosition::topRight
        || handle == HandlePosition::bottomRight || handle == HandlePosition::bottomLeft;
}

// The resize cursor of a handle: it points along the direction the handle
// resizes in, so the corners show the diagonal through their own corner.
inline Cursor cursor(HandlePosition handle)
{
    switch (handle) {
    case HandlePosition::top:
    case HandlePosition::bottom:
        return Cursor::resizeUpDown;
    case HandlePosition::left:
    case HandlePosition::right:
        return Cursor::resizeLeftRight;
    case HandlePosition::topLeft:
    case HandlePosition::bottomRight:
        return Cursor::resizeDiagonalDown;
    case HandlePosition::topRight:
    case HandlePosition::bottomLeft:
        return Cursor::resizeDiagonalUp;
    }
    return Cursor::arrow;
}

} // namespace framelark
