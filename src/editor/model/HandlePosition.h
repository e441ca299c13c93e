#pragma once

#include "editor/model/CaseList.h"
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
