#pragma once

#include "capture/CaptureResult.h"

#include <qcorotask.h>

#include <optional>

namespace framelark {

// The capture flows as the front ends see them. Each flow runs from the
// permission check to the hand-over of the result and never throws: failures
// are logged and the screen is restored.
class CaptureServiceProtocol
{
public:
    virtual ~CaptureServiceProtocol() = default;

    virtual bool isCapturing() const = 0;
    virtual std::optional<CaptureResult> lastResult() const = 0;

    virtual QCoro::Task<void> captureRegion() = 0;
    virtual QCoro::Task<void> captureWindow() = 0;
    virtual QCoro::Task<void> captureFullscreen() = 0;
    virtual QCoro::Task<void> captureScroll() = 0;
    virtual QCoro::Task<void> captureOCR() = 0;
};

} // namespace framelark
