#pragma once

#include "capture/ScrollCapturing.h"
#include "scroll/ScrollCaptureState.h"

namespace framelark {

// The scrolling capture service as the service container keeps it.
class ScrollCaptureServiceProtocol : public ScrollCapturing
{
public:
    virtual ScrollCaptureState currentState() const = 0;
};

} // namespace framelark
