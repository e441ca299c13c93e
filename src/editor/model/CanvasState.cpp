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

Size CanvasState::outputSize() const
{
    const bool cropped = autoBalance && autoBalanceCropRect.width > 0 && autoBalanceCropRect.height > 0;
    const Size base = cropped ? autoBalanceCropRect.size() : imageSize;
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

} // namespace framelark
