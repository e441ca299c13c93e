#include "editor/model/CanvasState.h"

#include <algorithm>

namespace framelark {

CanvasState CanvasState::forImage(Size imageSize, const DocumentDefaults &defaults)
{
    CanvasState canvas;
    canvas.imageSize = imageSize;
    canvas.background = defaults.backgroundStyle;
    canvas.padding = defaults.padding;
    canvas.autoBalance = defaults.autoBalance;
    return canvas;
}

Size CanvasState::shownImageSize() const
{
    const bool cropped = autoBalance && autoBalanceCropRect.width > 0 && autoBalanceCropRect.height > 0;
    return cropped ? autoBalanceCropRect.size() : imageSize;
}

Size CanvasState::outputSize() const
{
    const Size base = shownImageSize();
    const double margin = 2 * (padding + inset.width);
    // Never negative, whatever the stored numbers.
    double w = std::max(base.width + margin, 0.0);
    double h = std::max(base.height + margin, 0.0);
    if (const auto ratio = widthToHeight(aspectRatio)) {
        if (w / h > *ratio)
            h = w / *ratio;
        else
            w = h * *ratio;
    }
    return {w, h};
}

namespace {

// The start of a span of `size` within `room` at the start (0), the middle (1)
// or the end (2) of the room inside the margin.
double placeAlong(double room, double size, double margin, int where)
{
    if (where == 0)
        return margin;
    if (where == 1)
        return margin + (room - 2 * margin - size) / 2;
    return room - size - margin;
}

} // namespace

Point CanvasState::imageOrigin() const
{
    const double margin = padding + inset.width;
    const Size output = outputSize();
    const Size shown = shownImageSize();
    // The alignments are a 3 x 3 grid read row by row.
    const int index = int(alignment);
    return {placeAlong(output.width, shown.width, margin, index % 3),
        placeAlong(output.height, shown.height, margin, index / 3)};
}

} // namespace framelark
