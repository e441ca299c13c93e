#pragma once

#include <Qt>

namespace framelark {

// The modifier keys that change what a pointer drag in the editor does.
// Shift keeps a rectangle's proportions while a corner is dragged.
inline constexpr Qt::KeyboardModifier keepAspectModifier = Qt::ShiftModifier;
// Alt resizes about the rectangle's centre.
inline constexpr Qt::KeyboardModifier fromCenterModifier = Qt::AltModifier;
// Ctrl scales an effect region instead of moving it, and moves a shape
// without snapping.
inline constexpr Qt::KeyboardModifier alternateDragModifier = Qt::ControlModifier;

} // namespace framelark
