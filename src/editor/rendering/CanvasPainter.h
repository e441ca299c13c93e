#pragma once

#include "core/Color.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/BlurIntensity.h"
#include "editor/model/GradientConfig.h"
#include "editor/model/InsetState.h"
#include "editor/model/ShadowState.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace framelark {

// Draws the layers that frame the screenshot: background, drop shadow, border
// plate, inset band and the screenshot itself. The final render and the live
// preview both draw with these, so the file holds what the user saw. All
// geometry is in canvas pixels (one per image pixel, origin at the top left,
// as CanvasLayout gives it); a caller that shows the canvas smaller or larger
// scales the painter.
class CanvasPainter
{
public:
    // The drop shadow of a shape, blurred once and kept: `image` (colour and
    // opacity applied) stretched over `target`, in canvas pixels. A null
    // image when there is nothing to draw.
    struct ShadowPicture {
        QImage image;
        QRectF target;
    };

    // The canvas background. `picture` is the decoded wallpaper for a
    // wallpaper background and the blurred backdrop (blurredBackdrop) for a
    // blurred one; a null picture draws their grey and dark fallback
    // gradients. Linear gradients run by their angle in canvas directions: 0
    // degrees from the left edge to the right edge, 90 from the top edge to
    // the bottom edge. A radial gradient is centred on a point (cx, cy) of the
    // unit square measured from the bottom-left corner and reaches its last
    // colour on the ellipse of radii (1 - cx) x width and (1 - cy) x height.
    static void drawBackground(
        QPainter &painter, const QRectF &canvas, const BackgroundStyle &background, const QImage &picture);
    static void fillGradient(QPainter &painter, const QRectF &rect, const GradientConfig &gradient);
    // The screenshot (with its effects, so nothing redacted shows through)
    // blurred for a blurred background, at a reduced size: it is drawn
    // stretched to fill the canvas. Radius 10, 25 and 50 canvas pixels for
    // light, medium and heavy; `pixelsPerUnit` is how many of the
    // screenshot's pixels make one canvas pixel (the live preview's is
    // reduced). Null when memory runs out.
    static QImage blurredBackdrop(const QImage &screenshot, BlurIntensity intensity, double pixelsPerUnit = 1);

    // The shadow `shape` (a rectangle with rounded corners) casts: moved by
    // the shadow's offset (right and down), blurred with half its blur value
    // as the Gaussian's spread, in its colour with the shadow's opacity as
    // alpha. Made for a
    // painter that draws `deviceScale` device pixels per canvas pixel.
    static ShadowPicture prepareShadow(
        const QRectF &shape, double cornerRadius, const ShadowState &shadow, double deviceScale = 1);
    // Draws the shadow around `shape` but never inside it, so it does not
    // darken what lies under a transparent or rounded screenshot.
    static void drawShadow(QPainter &painter, const ShadowPicture &shadow, const QRectF &shape, double cornerRadius);

    // The border plate and the inset band: filled rounded rectangles under
    // the screenshot.
    static void drawBorderPlate(QPainter &painter, const QRectF &plate, double cornerRadius, const Color &color);
    static void drawInsetBand(QPainter &painter, const QRectF &band, double cornerRadius, const Color &color);
    // The band's colour: the user's own, else the one found in the
    // screenshot, else white.
    static Color insetColor(const InsetState &inset);

    // The screenshot at `imageRect` (pixel for pixel at the canvas's scale),
    // its corners cut round by `cornerRadius`.
    static void drawScreenshot(
        QPainter &painter, const QImage &screenshot, const QRectF &imageRect, double cornerRadius);

    // A rectangle with corners of `radius`, the radius held to half the
    // shorter side.
    static QPainterPath roundedRect(const QRectF &rect, double radius);
};

} // namespace framelark
