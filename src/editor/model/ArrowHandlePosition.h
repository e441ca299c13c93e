#pragma once

namespace framelark {

// The draggable handles of an arrow.
enum class ArrowHandlePosition { start, end, midpoint, controlPoint1, controlPoint2 };

} // namespace framelark
