#pragma once

namespace framelark {

// preview: the thumbnail shows its picture and may count down; editing: the
// editor was opened from it and has not reported back.
enum class ThumbnailState { preview, editing };

} // namespace framelark
