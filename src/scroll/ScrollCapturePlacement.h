#pragma once

#include "core/Geometry.h"
#include "platform/Screens.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace framelark {

// Where a scrolling capture's windows go around its region. None of them is
// ever inside the part of the screen the frames are taken from, so no frame
// shows them and none has to be taken off the screen for a grab: the bar
// goes under the region, else above it, else beside it, and only when the
// region leaves room nowhere (it fills the screen) the bar goes over the
// region's bottom edge and the frames are cut above it (the service takes
// one last frame of the whole region, with the bar off it, at the end). The
// live preview goes beside the region where it fits, and is left out where
// it fits nowhere.
//
// The service, the overlay and the bar each work it out from the same
// screens and region, and so agree.
struct ScrollCapturePlacement {
    // Between the region (or the part taken) and the bar.
    static constexpr int barGap = 20;
    // Kept free along the screen's free area.
    static constexpr int margin = 10;
    // The room a column beside the region needs for the bar there, with the
    // badges and a banner in a row with it.
    static constexpr int besideRoom = 560;

    // The part of the region on its screen that frames are taken from.
    Rect grabbed;
    // Rows at the bottom of the region on its screen left out for the bar.
    double underBar = 0;
    // The Done / Cancel bar.
    QRect bar;
    // The live preview card; none when it fits nowhere beside the part taken.
    std::optional<QRect> preview;
    // The free area (without panels and docks) of the region's screen.
    QRect freeArea;

    // With the bar's and the preview's sizes as they are drawn.
    static ScrollCapturePlacement of(const Screens &screens, Rect region);
    static ScrollCapturePlacement of(
        const Screens &screens, Rect region, QSize barSize, QSize previewSize, int previewGap);

    bool operator==(const ScrollCapturePlacement &) const = default;
};

} // namespace framelark
