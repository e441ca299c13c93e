#pragma once

#include "capture/CaptureResult.h"
#include "editor/model/Geometry.h"
#include "platform/PlatformIds.h"

#include <QString>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// The scrolling capture as the capture manager's scrolling flow drives it.
// It lives in a library above this one; the application hands it over.
class ScrollCapturing
{
public:
    virtual ~ScrollCapturing() = default;

    virtual bool isCapturing() const = 0;
    // Starts taking frames of `rect` (global logical coordinates) on its
    // display; a capture that cannot start says so in its own log and state.
    virtual QCoro::Task<void> startCapture(Rect rect, DisplayID displayID) = 0;
    // The stitched capture; none when nothing ran or nothing was stitched.
    virtual QCoro::Task<std::optional<CaptureResult>> stopCapture() = 0;
    // Ends the capture and throws its frames away.
    virtual void cancelCapture() = 0;
    // What the last capture failed on, in the user's words: a start that
    // took no first frame, or a stop that gave no picture. Empty when it
    // runs, gave a picture or was cancelled.
    virtual QString failure() const = 0;
};

} // namespace framelark
