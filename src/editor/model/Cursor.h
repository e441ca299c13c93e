#pragma once

#include <Qt>

namespace framelark {

// The pointer cursors the editor shows. Values keep this enumeration, not a
// QCursor, so that they stay plain comparable data; views map it to Qt's
// shapes when they set the cursor.
enum class Cursor {
    arrow,
    resizeUpDown,
    resizeLeftRight,
    // Diagonal resize, along the line from the top-left to the bottom-right corner.
    resizeDiagonalDown,
    // Diagonal resize, along the line from the bottom-left to the top-right corner.
    resizeDiagonalUp,
    openHand,
    closedHand,
    pointingHand,
    crosshair,
};

inline Qt::CursorShape toQtCursorShape(Cursor cursor)
{
    switch (cursor) {
    case Cursor::arrow:
        return Qt::ArrowCursor;
    case Cursor::resizeUpDown:
        return Qt::SizeVerCursor;
    case Cursor::resizeLeftRight:
        return Qt::SizeHorCursor;
    case Cursor::resizeDiagonalDown:
        return Qt::SizeFDiagCursor;
    case Cursor::resizeDiagonalUp:
        return Qt::SizeBDiagCursor;
    case Cursor::openHand:
        return Qt::OpenHandCursor;
    case Cursor::closedHand:
        return Qt::ClosedHandCursor;
    case Cursor::pointingHand:
        return Qt::PointingHandCursor;
    case Cursor::crosshair:
        return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace framelark
