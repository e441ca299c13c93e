#pragma once

#include "core/Geometry.h"
#include "editor/model/HandlePosition.h"

#include <Qt>

namespace framelark {

// Resizing a rectangle by one of its eight handles while the pointer drags
// it. Both take the pointer's position itself, not a displacement, so a drag
// recomputes from the rectangle it began with on every event.

// The dragged handle goes to `pointer` and the opposite corner or edge stays.
// No minimum size and no normalising: a handle dragged past the opposite side
// gives a negative width or height, and callers that need a minimum or a
// normalised result apply their own.
Rect resizeAnchored(HandlePosition handle, const Rect &rect, Point pointer);

// The rectangle grows or shrinks symmetrically about its centre so that the
// dragged handle lies at the pointer's distance from it; edge handles change
// one axis only. Never negative; it can reach 0.
Rect resizeFromCenter(HandlePosition handle, const Rect &rect, Point pointer);

// A handle drag as the editor does it for shapes and effect regions: anchored,
// or about the original's centre with the from-centre modifier; with the
// keep-aspect modifier a corner keeps the original's proportions; never
// narrower or lower than `minimumSide`, the side opposite the dragged handle
// staying where it is. The result is normalised, so a handle dragged past the
// opposite side mirrors the rectangle instead of turning it inside out.
Rect resizeByDrag(
    HandlePosition handle, const Rect &original, Point pointer, Qt::KeyboardModifiers modifiers, double minimumSide);

} // namespace framelark
