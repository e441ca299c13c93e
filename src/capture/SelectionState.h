#pragma once

#include "core/Geometry.h"

#include <QString>

#include <optional>

namespace framelark {

// The state of one region selection in progress, in the coordinates of the
// overlay that shows it (logical pixels, top-left origin).
struct SelectionState {
    // Where the drag began.
    std::optional<Point> startPoint;
    // The pointer's latest position: followed before a drag starts, then the
    // drag's end.
    std::optional<Point> currentPoint;
    bool isDragging = false;
    // Space is held: the pointer moves the rectangle instead of resizing it.
    bool isMovingSelection = false;
    // Alt is held: the rectangle is a square.
    bool isAspectLocked = false;
    // Ctrl is held: the magnifier is shown.
    bool showMagnifier = false;
    // Where the current move began.
    std::optional<Point> moveStartPoint;
    // Displacement of the rectangle during a move.
    Point selectionOffset;
    // The overlay's own area: the rectangle is the part of the drag inside
    // it, since a drag that runs onto another screen captures this screen
    // only.
    std::optional<Rect> bounds;

    // The rectangle anchored at the start point and grown toward the pointer;
    // a square of the larger side while the aspect is locked, shifted by the
    // move offset while moving, then cut to the bounds (empty, at their
    // nearest edge, when it lies wholly outside). None before a drag has
    // started.
    std::optional<Rect> selectionRect() const;
    // "W × H" in whole logical pixels (cut toward zero), none without a
    // rectangle.
    std::optional<QString> dimensionText() const;

    bool operator==(const SelectionState &) const = default;
};

} // namespace framelark
