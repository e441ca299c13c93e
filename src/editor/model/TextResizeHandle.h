#pragma once

namespace framelark {

// The resize handles of a text box.
enum class TextResizeHandle { left, right, topLeft, topRight, bottomLeft, bottomRight };

} // namespace framelark
