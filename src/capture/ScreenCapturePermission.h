#pragma once

namespace framelark {

// The screen-recording access status as the program knows it.
enum class ScreenCapturePermission {
    notDetermined,
    denied,
    granted,
};

} // namespace framelark
