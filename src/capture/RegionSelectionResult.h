#pragma once

#include "core/Geometry.h"
#include "platform/PlatformIds.h"

#include <QImage>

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
    // That screen frozen as the overlay showed it: its picture taken as the
    // selection began, before any window of the overlay was on it (native
    // pixels, devicePixelRatio set). Null when it could not be taken.
    //
    // The selection's pixels come from here rather than from a grab after
    // the overlay left: on a desktop without a compositor the windows the
    // overlay covered paint themselves again when their program gets to
    // it, and nothing says when they have. The server's background fill
    // comes at once, so a grab made meanwhile saw a blank window.
    QImage frozenScreen;

    RegionSelectionResult withDelay(double value) const
    {
        RegionSelectionResult r = *this;
        r.delay = value;
        return r;
    }

    bool operator==(const RegionSelectionResult &) const = default;
};

} // namespace framelark
