#pragma once

#include "capture/CaptureResult.h"
#include "core/Geometry.h"
#include "platform/PlatformIds.h"

#include <QList>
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
    // `frozenScreen`: the display as the selection overlay froze it, or null;
    // the first frame is cut from it, since the windows the overlay covered
    // may not have painted again yet when it leaves.
    virtual QCoro::Task<void> startCapture(Rect rect, DisplayID displayID, QImage frozenScreen) = 0;
    // The stitched capture; none when nothing ran or nothing was stitched.
    // A picture too large to make in one piece comes as its top part here
    // and the parts below it from takeFurtherParts().
    virtual QCoro::Task<std::optional<CaptureResult>> stopCapture() = 0;
    // The parts after the first of the last stopped capture, top down,
    // handed over once; empty when it came in one piece.
    virtual QList<CaptureResult> takeFurtherParts() { return {}; }
    // Logical pixels at the bottom of the last stopped capture that memory
    // could not keep; 0 when it was kept whole.
    virtual double missingHeight() const { return 0; }
    // Ends the capture and throws its frames away.
    virtual void cancelCapture() = 0;
    // What the last capture failed on, in the user's words: a start that
    // took no first frame, or a stop that gave no picture. Empty when it
    // runs, gave a picture or was cancelled.
    virtual QString failure() const = 0;
};

} // namespace framelark
