#pragma once

#include <algorithm>
#include <cmath>

namespace framelark {

// The editor's zoom rules, shared by the view model and the window: a zoom
// level is a factor on top of the fit scale. Scales are in view points per
// canvas pixel; the screen shows `devicePixelRatio` device pixels per point,
// so a canvas pixel covers scale x ratio device pixels.
namespace EditorZoomRules {

// Zoom stays between `minimum` and maximumLevel(); each step in or out is a
// factor of `step`.
inline constexpr double minimum = 0.1;
inline constexpr double maximum = 4.0;
inline constexpr double step = 1.25;

// A usable ratio: 1 for anything not positive and finite.
inline double sane(double devicePixelRatio)
{
    return std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

// The scale at which one canvas pixel covers one device pixel.
inline double actualSizeScale(double devicePixelRatio)
{
    return 1.0 / sane(devicePixelRatio);
}

// Canvas pixels to view points at zoom 1 for a canvas of canvasWidth x
// canvasHeight pixels in availableWidth x availableHeight points: the whole
// canvas fits, a canvas more than twice as tall as wide fits its width only,
// and nothing is shown larger than its pixels (one canvas pixel per device
// pixel). That actual size when either size is empty.
inline double fitScale(double availableWidth, double availableHeight, double canvasWidth, double canvasHeight,
    double devicePixelRatio = 1.0)
{
    const double actual = actualSizeScale(devicePixelRatio);
    if (!(availableWidth > 0 && availableHeight > 0 && canvasWidth > 0 && canvasHeight > 0))
        return actual;
    const double widthScale = availableWidth / canvasWidth;
    const double fit
        = canvasHeight / canvasWidth > 2.0 ? widthScale : std::min(widthScale, availableHeight / canvasHeight);
    return std::min(fit, actual);
}

// The zoom level that shows the canvas at its actual size, for a fit scale.
inline double actualSizeLevel(double fit, double devicePixelRatio)
{
    return fit > 0 ? actualSizeScale(devicePixelRatio) / fit : 1.0;
}

// The highest zoom level: four times the fit, and at least four device
// pixels per canvas pixel however large the canvas.
inline double maximumLevel(double fit, double devicePixelRatio)
{
    return std::max(maximum, maximum * actualSizeLevel(fit, devicePixelRatio));
}

// The scale the preview is rendered at for a canvas shown at `shownScale`:
// never finer than the canvas's own pixels, so that a zoom beyond them
// enlarges the rendered pixels as they are.
inline double previewScale(double shownScale, double devicePixelRatio)
{
    return std::min(shownScale, actualSizeScale(devicePixelRatio));
}

} // namespace EditorZoomRules

} // namespace framelark
