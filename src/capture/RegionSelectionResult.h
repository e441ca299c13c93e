#pragma once

#include "editor/model/Geometry.h"
#include "platform/PlatformIds.h"

namespace framelark {

// The outcome of one interactive region selection.
struct RegionSelectionResult {
    // The selected area in global logical coordinates (top-left origin).
    Rect rect;
    // Seconds to wait before a timed capture; the selector itself always
    // reports 0.
    double delay = 0;
    // The screen the rectangle was drawn on, which holds all of it.
    DisplayID display = 0;

    RegionSelectionResult withDelay(double value) const
    {
        RegionSelectionResult r = *this;
        r.delay = value;
        return r;
    }

    bool operator==(const RegionSelectionResult &) const = default;
};

} // namespace framelark
