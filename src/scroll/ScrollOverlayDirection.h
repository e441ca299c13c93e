#pragma once

namespace framelark {

// What the user is doing under a scrolling capture, as the overlay and the
// Done / Cancel bar show it.
enum class ScrollOverlayDirection {
    // The stitched picture grew at the last frame.
    down,
    // It shrank: the user scrolled back up.
    up,
    // Its height has not changed for four frames in a row.
    paused,
};

} // namespace framelark
