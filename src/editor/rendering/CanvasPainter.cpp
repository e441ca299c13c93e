/*
 * Paints the layers around the screenshot (background fill, drop shadow, border plate, inset band
 * and the screenshot) with a QPainter in canvas pixels. drawBackground hands colour fills to
 * fillGradient, and a wallpaper or blurred picture to drawCovering, with a fallback gradient when
 * the picture is null. The shadow is built in two calls: prepareShadow renders a blurred, coloured
 * mask once and returns it with its target rectangle, and drawShadow later stretches that image
 * over the target but clips it to the area outside the shape. roundedRect is the one outline
 * shared by the shadow mask, the clips, the plates and the screenshot.
 */
#include "editor/rendering/CanvasPainter.h"

#include "core/Overloaded.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ImageMemory.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace framelark {

namespace {

double nonNegative(double value)
{
    return value > 0 ? value : 0.0; // also for NaN
}

double clampedUnit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// The platform's named greys.
const Color darkGray = Color::rgb(1.0 / 3, 1.0 / 3, 1.0 / 3);
const Color gray = Color::rgb(0.5, 0.5, 0.5);
const Color lightGray = Color::rgb(2.0 / 3, 2.0 / 3, 2.0 / 3);

// Shown for a wallpaper that cannot be loaded.
GradientConfig missingWallpaperGradient()
{
    // At 180 degrees fillGradient runs from the right edge to the left, so the dark grey sits on
    // the right and the light grey on the left.
    return GradientConfig::linear({darkGray, gray, lightGray}, 180);
}

// Shown for a blurred background without a screenshot to blur.
GradientConfig missingBackdropGradient()
{
    return GradientConfig::linear({Color::rgb(0.1, 0.1, 0.12), Color::rgb(0.15, 0.15, 0.18)}, 180);
}

// Fills `canvas` with the picture scaled to cover it, centred, its
// proportions kept.
void drawCovering(QPainter &painter, const QRectF &canvas, const QImage &picture)
{
    // If the canvas is relatively narrower than the picture, the height matches and the width
    // overflows evenly on both sides. For example, a 100x100 canvas and a 200x100 picture give
    // aspect 2, a target 200 wide and an x offset of -50.
    const double aspect = double(picture.width()) / picture.height();
    QRectF target;
    if (canvas.width() / canvas.height() < aspect) {
        const double width = aspect * canvas.height();
        target = QRectF(canvas.x() + (canvas.width() - width) / 2, canvas.y(), width, canvas.height());
    } else {
        const double height = canvas.width() / aspect;
        target = QRectF(canvas.x(), canvas.y() + (canvas.height() - height) / 2, canvas.width(), height);
    }
    painter.save();
    // The clip keeps the overflowing part off the rest of the canvas; save and restore keep the
    // clip and hint from leaking to later layers.
    painter.setClipRect(canvas, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture, QRectF(picture.rect()));
    painter.restore();
}

QGradientStops stopsOf(const GradientConfig &gradient)
{
    QGradientStops stops;
    for (const GradientConfig::Stop &stop : gradient.stops)
        stops.append({clampedUnit(stop.location), stop.color.toQColor()});
    // Qt wants them in order of location; equal locations keep their order.
    std::stable_sort(
        stops.begin(), stops.end(), [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    return stops;
}

void fillRounded(QPainter &painter, const QRectF &rect, double cornerRadius, const Color &color)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(CanvasPainter::roundedRect(rect, cornerRadius), color.toQColor());
    painter.restore();
}

} // namespace

QPainterPath CanvasPainter::roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // The radius is capped at half the shorter side, so a 40x10 rectangle with radius 8 gets 5. A
    // radius of 0, negative or NaN gives a plain rectangle.
    const double r = std::min(nonNegative(radius), std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    return path;
}

void CanvasPainter::fillGradient(QPainter &painter, const QRectF &rect, const GradientConfig &gradient)
{
    const QGradientStops stops = stopsOf(gradient);
    // With no stops or an empty rectangle nothing is painted, and what lies below stays visible.
    if (stops.isEmpty() || rect.isEmpty())
        return;
    const double w = rect.width();
    const double h = rect.height();
    QBrush brush;
    if (const auto *linear = gradient.type.as<GradientType::Linear>()) {
        // A non-finite angle counts as 0. The two ends lie symmetric about the centre, and each
        // axis is scaled by its own side. At 90 degrees dx is 0 and dy is 0.5, so the gradient
        // runs from (x + w/2, y) to (x + w/2, y + h). At 45 degrees it runs corner to corner.
        const double angle = std::isfinite(linear->angle) ? linear->angle * std::numbers::pi / 180 : 0.0;
        const double dx = 0.5 * std::cos(angle);
        const double dy = 0.5 * std::sin(angle);
        QLinearGradient shading(
            rect.x() + w * (0.5 - dx), rect.y() + h * (0.5 - dy), rect.x() + w * (0.5 + dx), rect.y() + h * (0.5 + dy));
        shading.setStops(stops);
        brush = QBrush(shading);
    } else {
        const Point centre = gradient.type.as<GradientType::Radial>()->center;
        // A non-finite centre coordinate falls back to the middle of the square.
        const double cx = std::isfinite(centre.x) ? centre.x : 0.5;
        const double cy = std::isfinite(centre.y) ? centre.y : 0.5;
        // For example, cx 0.5 on a width of 200 gives rx 100. A centre on the far edge (cx or cy
        // of 1) gives a zero radius, which falls back to a circle of the longer side.
        double rx = std::abs(1 - cx) * w;
        double ry = std::abs(1 - cy) * h;
        if (!(rx > 0) || !(ry > 0))
            rx = ry = std::max(w, h);
        // The gradient is a unit circle at the origin. The brush transform moves it to the centre,
        // with y measured from the bottom, hence 1 - cy, and stretches it to rx by ry, which makes
        // the ellipse.
        QRadialGradient shading(QPointF(0, 0), 1);
        shading.setStops(stops);
        brush = QBrush(shading);
        brush.setTransform(QTransform::fromTranslate(rect.x() + cx * w, rect.y() + (1 - cy) * h).scale(rx, ry));
    }
    painter.fillRect(rect, brush);
}

void CanvasPainter::drawBackground(
    QPainter &painter, const QRectF &canvas, const BackgroundStyle &background, const QImage &picture)
{
    if (canvas.isEmpty())
        return;
    // A transparent background paints nothing, leaving the painter's existing contents.
    std::visit(Overloaded {
                   [&](const BackgroundStyle::Solid &solid) { painter.fillRect(canvas, solid.color.toQColor()); },
                   [&](const BackgroundStyle::Gradient &gradient) { fillGradient(painter, canvas, gradient.config); },
                   [&](const BackgroundStyle::Wallpaper &) {
                       if (picture.isNull())
                           fillGradient(painter, canvas, missingWallpaperGradient());
                       else
                           drawCovering(painter, canvas, picture);
                   },
                   [&](const BackgroundStyle::Blurred &) {
                       if (picture.isNull())
                           fillGradient(painter, canvas, missingBackdropGradient());
                       else
                           drawCovering(painter, canvas, picture);
                   },
                   [](const BackgroundStyle::Transparent &) {},
               },
        background.value);
}

QImage CanvasPainter::blurredBackdrop(const QImage &screenshot, BlurIntensity intensity, double pixelsPerUnit)
{
    if (screenshot.isNull())
        return {};
    // 25 is also kept for any value the switch does not list.
    double radius = 25;
    switch (intensity) {
    case BlurIntensity::light:
        radius = 10;
        break;
    case BlurIntensity::medium:
        radius = 25;
        break;
    case BlurIntensity::heavy:
        radius = 50;
        break;
    }
    // For example, medium at 0.5 pixels per unit gives 12.5. A non-positive or non-finite scale
    // leaves the radius as is.
    if (std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0)
        radius *= pixelsPerUnit;
    // These two formats go to the blur unchanged; any other is converted to premultiplied ARGB
    // first.
    if (screenshot.format() == QImage::Format_RGB32 || screenshot.format() == QImage::Format_ARGB32_Premultiplied)
        return GaussianBlur::reducedBlur(screenshot, radius);
    return GaussianBlur::reducedBlur(screenshot.convertToFormat(QImage::Format_ARGB32_Premultiplied), radius);
}

CanvasPainter::ShadowPicture CanvasPainter::prepareShadow(
    const QRectF &shape, double cornerRadius, const ShadowState &shadow, double deviceScale)
{
    // The shadow's opacity replaces its colour's own alpha.
    const double opacity = clampedUnit(shadow.opacity);
    // An empty ShadowPicture has a null image, which drawShadow skips.
    if (!shadow.enabled || shape.isEmpty() || !(opacity > 0) || !(deviceScale > 0) || !std::isfinite(deviceScale))
        return {};
    const double dx = std::isfinite(shadow.offset.width) ? shadow.offset.width : 0.0;
    const double dy = std::isfinite(shadow.offset.height) ? shadow.offset.height : 0.0;
    // A blur of 20 gives a spread (sigma) of 10 canvas pixels.
    const double sigma = std::isfinite(shadow.blur) ? nonNegative(shadow.blur) / 2 : 0.0;

    // The mask is drawn at a reduced resolution when the blur is wide: a
    // shadow is smooth enough for a spread of 1.5 mask pixels, and the work
    // shrinks with the square of the reduction.
    const double deviceSigma = sigma * deviceScale;
    int factor = 1;
    // For a device sigma of 20, the test 20/(2·factor) ≥ 1.5 passes for factors 1, 2 and 4 (10, 5
    // and 2.5) and fails at 8 (1.25), so the factor ends at 8. The cap is 64.
    while (factor < 64 && deviceSigma / (2 * factor) >= 1.5)
        factor *= 2;
    const double maskScale = deviceScale / factor; // mask pixels per canvas pixel
    const QRectF cast = shape.translated(dx, dy);
    // Three sigmas hold nearly all of the Gaussian's tail; two more mask pixels, in canvas units,
    // leave room for antialiasing.
    const double margin = 3 * sigma + 2 / maskScale;
    const QRectF region = cast.adjusted(-margin, -margin, margin, margin);
    // Mask pixels start on whole device pixels, so an unblurred shadow lies
    // on the same grid as everything else.
    const QPointF origin(
        std::floor(region.x() * maskScale) / maskScale, std::floor(region.y() * maskScale) / maskScale);
    // Rounding the size up may make the mask reach slightly past the region; the returned target
    // uses the rounded size, so it matches the pixels.
    const QSize size(int(std::ceil((region.right() - origin.x()) * maskScale)),
        int(std::ceil((region.bottom() - origin.y()) * maskScale)));
    QImage mask(size, QImage::Format_Alpha8);
    if (mask.isNull())
        return {};
    // Zero is no coverage; the fill is needed because a new image's pixels are not initialised.
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(maskScale, maskScale);
        painter.translate(-origin);
        painter.fillPath(roundedRect(cast, cornerRadius), Qt::black);
    }
    // The blur runs in mask pixels, so the device sigma is reduced by the same factor. A blur
    // failure yields no shadow.
    if (deviceSigma > 0
        && !GaussianBlur::blurArea(mask, mask.rect(), mask.rect(), GaussianBlur::reducedSigma(deviceSigma, factor)))
        return {};

    // Coverage becomes the shadow's colour at that share of its opacity,
    // looked up for each of the 256 coverage values.
    const Color &c = shadow.color;
    QRgb colours[256];
    for (int coverage = 0; coverage < 256; ++coverage) {
        // Colour channels are multiplied by alpha, because the table holds premultiplied values.
        // Black at opacity 0.5 and full coverage gives (0, 0, 0, 128).
        const double a = opacity * coverage / 255.0;
        colours[coverage]
            = qRgba(int(std::lround(clampedUnit(c.red) * a * 255)), int(std::lround(clampedUnit(c.green) * a * 255)),
                int(std::lround(clampedUnit(c.blue) * a * 255)), int(std::lround(a * 255)));
    }
    QImage image = allocateImage(size);
    if (image.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        const uchar *coverage = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = colours[coverage[x]];
    }
    return {image, QRectF(origin, QSizeF(size.width() / maskScale, size.height() / maskScale))};
}

void CanvasPainter::drawShadow(QPainter &painter, const ShadowPicture &shadow, const QRectF &shape, double cornerRadius)
{
    if (shadow.image.isNull())
        return;
    // In device pixels: the painter's scale (and offset) are taken out.
    const QTransform toDevice = painter.transform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const QRectF target = toDevice.mapRect(shadow.target);
    const QRectF body = toDevice.mapRect(shape);
    const double radius = std::min(nonNegative(cornerRadius) * scale, std::min(body.width(), body.height()) / 2);
    const QRect outer = target.toAlignedRect();
    // The pixels wholly inside the shape, and the squares at its corners
    // where it is rounded.
    const QRect inner(QPoint(int(std::ceil(body.left())), int(std::ceil(body.top()))),
        QPoint(int(std::floor(body.right())) - 1, int(std::floor(body.bottom())) - 1));
    const int corner = std::min(int(std::ceil(radius)), std::min(inner.width(), inner.height()) / 2);

    painter.save();
    // From here on, everything is drawn in device pixels, matching the rectangles mapped above.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each draw saves and restores, so the clips of one strip or corner do not narrow the next.
    const auto drawClipped = [&](const auto &clip) {
        painter.save();
        clip();
        painter.drawImage(target, shadow.image, QRectF(shadow.image.rect()));
        painter.restore();
    };
    // The odd-even rule turns a large rectangle plus the rounded body into the area outside the
    // shape only.
    QPainterPath outside;
    outside.addRect(QRectF(outer).united(body).adjusted(-1, -1, 1, 1));
    outside.addPath(roundedRect(body, radius));
    outside.setFillRule(Qt::OddEvenFill);
    // A shape under two device pixels across has no inner area to cut into strips, so one draw
    // under the path clip covers it.
    if (inner.width() < 2 || inner.height() < 2) {
        drawClipped([&] { painter.setClipPath(outside, Qt::IntersectClip); });
        painter.restore();
        return;
    }
    // Strips around the shape under plain rectangular clips, which keep the
    // stretched drawing to their own pixels; only the corners need the
    // rounded outline as a clip.
    const QRect strips[] = {
        QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), inner.top() - 1)),
        QRect(QPoint(outer.left(), inner.bottom() + 1), QPoint(outer.right(), outer.bottom())),
        QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())),
    };
    // The four strips (top, bottom, left, right) tile the outer area minus the inner rectangle, so
    // no pixel is drawn twice.
    for (const QRect &strip : strips)
        if (!strip.isEmpty())
            drawClipped([&] { painter.setClipRect(strip, Qt::IntersectClip); });
    // Each corner square is clipped again by the rounded outline, so the shadow fills only the
    // part the rounding removed from the shape.
    if (corner > 0) {
        const QSize side(corner, corner);
        for (const QPoint at : {inner.topLeft(), QPoint(inner.right() - corner + 1, inner.top()),
                 QPoint(inner.left(), inner.bottom() - corner + 1),
                 QPoint(inner.right() - corner + 1, inner.bottom() - corner + 1)}) {
            drawClipped([&] {
                painter.setClipRect(QRect(at, side), Qt::IntersectClip);
                painter.setClipPath(outside, Qt::IntersectClip);
            });
        }
    }
    painter.restore();
}

void CanvasPainter::drawBorderPlate(QPainter &painter, const QRectF &plate, double cornerRadius, const Color &color)
{
    fillRounded(painter, plate, cornerRadius, color);
}

void CanvasPainter::drawInsetBand(QPainter &painter, const QRectF &band, double cornerRadius, const Color &color)
{
    fillRounded(painter, band, cornerRadius, color);
}

Color CanvasPainter::insetColor(const InsetState &inset)
{
    // A custom mode's colour wins over any colour found in the screenshot.
    if (const auto *custom = inset.colorMode.as<InsetColorMode::Custom>())
        return custom->color;
    return inset.primaryColor.value_or(Color::white());
}

void CanvasPainter::drawScreenshot(
    QPainter &painter, const QImage &screenshot, const QRectF &imageRect, double cornerRadius)
{
    if (screenshot.isNull() || imageRect.isEmpty())
        return;
    painter.save();
    // The screenshot is clipped only when its corners are rounded, with antialiased edges; square
    // corners need no clip.
    if (cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedRect(imageRect, cornerRadius), Qt::IntersectClip);
    }
    painter.drawImage(imageRect, screenshot, QRectF(screenshot.rect()));
    painter.restore();
}

} // namespace framelark
