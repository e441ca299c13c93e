#pragma once

#include "core/Geometry.h"

#include <functional>

namespace framelark {

// The Done / Cancel bar of a scrolling capture, as the capture manager's
// scrolling flow shows it. It lives in a library above this one; the
// application hands it over.
class ScrollCaptureControls
{
public:
    virtual ~ScrollCaptureControls() = default;

    virtual bool isShown() const = 0;
    // Shows the bar beside `captureRect` (global logical coordinates). Done
    // runs `onDone`; Cancel and Escape, wherever the focus is, run `onCancel`.
    // The bar never hides itself: the callbacks do that.
    virtual void show(Rect captureRect, std::function<void()> onDone, std::function<void()> onCancel) = 0;
    virtual void hide() = 0;
};

} // namespace framelark
