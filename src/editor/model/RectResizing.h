#pragma once

#include "editor/model/Geometry.h"
#include "editor/model/HandlePosition.h"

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

} // namespace framelark
