#pragma once

#include <algorithm>

namespace framelark {

// The editor's zoom rules, shared by the view model and the window: a zoom
// level is a factor on top of the fit scale.
namespace EditorZoomRules {

// Zoom stays within these; each step in or out is a factor of `step`.
inline constexpr double minimum = 0.1;
inline constexpr double maximum = 4.0;
inline constexpr double step = 1.25;

// Canvas pixels to view points at zoom 1 for a canvas of canvasWidth x
// canvasHeight pixels in availableWidth x availableHeight points: the whole
// canvas fits, a canvas more than twice as tall as wide fits its width only,
// and nothing is shown larger than its pixels. 1 when either size is empty.
inline double fitScale(double availableWidth, double availableHeight, double canvasWidth, double canvasHeight)
{
    if (!(availableWidth > 0 && availableHeight > 0 && canvasWidth > 0 && canvasHeight > 0))
        return 1.0;
    const double widthScale = availableWidth / canvasWidth;
    const double fit
        = canvasHeight / canvasWidth > 2.0 ? widthScale : std::min(widthScale, availableHeight / canvasHeight);
    return std::min(fit, 1.0);
}

} // namespace EditorZoomRules

} // namespace framelark
