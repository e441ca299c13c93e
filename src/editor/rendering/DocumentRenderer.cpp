#include "editor/rendering/DocumentRenderer.h"

#include "editor/model/EditorError.h"
#include "editor/rendering/AnnotationPainter.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/CanvasPainter.h"
#include "editor/rendering/EffectError.h"
#include "editor/rendering/FilterManager.h"
#include "editor/rendering/RenderingLogging.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "imaging/ImageMemory.h"
#include "imaging/ParallelRows.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace framelark {

namespace {

// Rows per band when the drawing is shared out over the cores.
constexpr int rowsPerBand = 64;

[[noreturn]] void fail(int code, const QString &message)
{
    qCCritical(lcEditorExport, "Render failed (ExportRenderer %d): %s", code, qUtf8Printable(message));
    throw EditorError::exportFailed(message);
}

// Draws on the picture in horizontal bands, a painter per band, on as many
// threads as parallelRows gives. Each band draws everything and keeps what
// falls inside it, so the result is the one a single painter would give.
void drawInBands(QImage &output, const std::function<void(QPainter &)> &draw)
{
    parallelRows(output.height(), rowsPerBand, [&](int begin, int end) {
        QImage band = subImageView(output, QRect(0, begin, output.width(), end - begin));
        QPainter painter(&band);
        painter.translate(0, -begin);
        draw(painter);
    });
}

// A corner square of the screenshot and what lay under it before the
// screenshot was copied in.
struct Corner {
    QRect square;
    QImage under;
};

std::vector<Corner> saveCorners(const QImage &output, QRect image, int side)
{
    const QSize size(side, side);
    std::vector<Corner> corners;
    for (const QPoint at : {image.topLeft(), QPoint(image.right() - side + 1, image.top()),
             QPoint(image.left(), image.bottom() - side + 1),
             QPoint(image.right() - side + 1, image.bottom() - side + 1)})
        corners.push_back({QRect(at, size), output.copy(QRect(at, size))});
    return corners;
}

// Cuts the screenshot's corners round again: each pixel of a corner square
// becomes the screenshot where the rounded rectangle covers it and what lay
// under it elsewhere, blended by the antialiased coverage, as drawing the
// screenshot through a rounded clip does.
void restoreCorners(QImage &output, const std::vector<Corner> &corners, QRect image, double radius)
{
    const QPainterPath shape = CanvasPainter::roundedRect(QRectF(image), radius);
    for (const Corner &corner : corners) {
        QImage coverage(corner.square.size(), QImage::Format_Alpha8);
        coverage.fill(0);
        {
            QPainter painter(&coverage);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-corner.square.topLeft());
            painter.fillPath(shape, Qt::black);
        }
        for (int y = 0; y < corner.square.height(); ++y) {
            const uchar *m = coverage.constScanLine(y);
            const uchar *under = corner.under.constScanLine(y);
            uchar *out = output.scanLine(corner.square.y() + y) + 4 * corner.square.x();
            for (int i = 0; i < 4 * corner.square.width(); ++i) {
                const unsigned keep = m[i / 4];
                out[i] = uchar((out[i] * keep + under[i] * (255 - keep) + 127) / 255);
            }
        }
    }
}

// Copies the screenshot's pixels into the picture, row by row.
void copyRows(QImage &output, const QImage &shown, QPoint at)
{
    const std::size_t bytes = std::size_t(shown.width()) * 4;
    parallelRows(shown.height(), rowsPerBand, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(output.scanLine(at.y() + y) + 4 * std::size_t(at.x()), shown.constScanLine(y), bytes);
    });
}

} // namespace

QImage DocumentRenderer::render(const EditorState &state, const RedactionNoise &noise, WallpaperImageCache &wallpapers)
{
    const QImage &screenshot = state.image.image;
    if (screenshot.isNull())
        fail(-2, QStringLiteral("Failed to create output image"));
    const CanvasLayout layout = CanvasLayout::of(state);
    const QSize outputSize = layout.outputSize;
    // Refused before any memory is taken: padding or an aspect ratio blown
    // far past any screen would otherwise ask for tens of gigabytes.
    if (qint64(outputSize.width()) * outputSize.height() > largestPicturePixels)
        fail(-1,
            QStringLiteral("Failed to create graphics context: the picture would be %1 \u00D7 %2 pixels, more than "
                           "the %3 million pixels a picture may have")
                .arg(outputSize.width())
                .arg(outputSize.height())
                .arg(largestPicturePixels / 1'000'000));

    // The shown part of the screenshot as a 32-bit picture, without a copy
    // where its format allows.
    const bool native
        = screenshot.format() == QImage::Format_RGB32 || screenshot.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage converted = native ? screenshot : screenshot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        fail(-1, QStringLiteral("Failed to create graphics context"));
    const QImage shown = constSubImageView(converted, layout.cropRect);
    QList<EffectAnnotation> effects;
    effects.reserve(state.list<EffectAnnotation>().size());
    for (const EffectAnnotation &effect : state.list<EffectAnnotation>())
        effects.append(effect.normalized());
    const QRect imageRect = layout.imageRect;
    const double radius = layout.cornerRadius;
    const bool opaque = shown.format() == QImage::Format_RGB32;
    const BackgroundStyle &background = state.canvas.background;
    const bool blurredBackground = background.is<BackgroundStyle::Blurred>();
    const int cornerSide = radius > 0 ? int(std::ceil(radius)) : 0;

    // An opaque screenshot is copied straight into the picture and its
    // effects applied there; otherwise (or when the background needs the
    // finished screenshot first) it is finished apart and drawn.
    const bool inPlace
        = opaque && !blurredBackground && 2 * cornerSide <= std::min(imageRect.width(), imageRect.height());
    QImage finished;
    try {
        if (!inPlace)
            finished = FilterManager().applyingEffects(shown, effects, noise);
    } catch (const EffectError &error) {
        fail(-5, QStringLiteral("Failed to apply effects: ") + error.description());
    }

    QImage picture;
    if (const auto *wallpaper = background.as<BackgroundStyle::Wallpaper>())
        picture = wallpapers.wallpaperImage(wallpaper->config.source, screenshot.devicePixelRatio());
    else if (const auto *blurred = background.as<BackgroundStyle::Blurred>())
        picture = CanvasPainter::blurredBackdrop(finished, blurred->intensity);
    const CanvasPainter::ShadowPicture shadow = state.shadow.enabled
        ? CanvasPainter::prepareShadow(layout.frameRect, radius, state.shadow)
        : CanvasPainter::ShadowPicture {};
    const Color insetColor = CanvasPainter::insetColor(state.canvas.inset);
    const double insetWidth = state.canvas.inset.width;
    qCDebug(lcEditorExport, "\xF0\x9F\x8E\xA8 [Inset] Export render - enabled: %d, width: %f, color: %s",
        int(insetWidth > 0), insetWidth, qUtf8Printable(insetColor.hexString()));

    QImage output = allocateImage(outputSize);
    if (output.isNull())
        fail(-1, QStringLiteral("Failed to create graphics context"));

    // What lies under an opaque screenshot never shows: the layers below it
    // skip its inside (all but the corner squares).
    QRegion under(QRect(QPoint(0, 0), outputSize));
    if (opaque) {
        under -= QRegion(imageRect.adjusted(cornerSide, 0, -cornerSide, 0));
        under -= QRegion(imageRect.adjusted(0, cornerSide, 0, -cornerSide));
    }
    const QRectF canvas(QPointF(0, 0), QSizeF(outputSize));
    drawInBands(output, [&](QPainter &painter) {
        painter.setClipRegion(under);
        CanvasPainter::drawBackground(painter, canvas, background, picture);
        // The shadow keeps to the outside of the frame by itself, with clips
        // of its own that stay simple only without this one.
        painter.setClipping(false);
        CanvasPainter::drawShadow(painter, shadow, layout.frameRect, radius);
        painter.setClipRegion(under);
        if (state.image.borderWidth > 0)
            CanvasPainter::drawBorderPlate(painter, layout.frameRect, radius, state.image.borderColor);
        if (insetWidth > 0)
            CanvasPainter::drawInsetBand(painter, layout.insetRect, radius, insetColor);
        if (!inPlace) {
            painter.setClipping(false);
            CanvasPainter::drawScreenshot(painter, finished, QRectF(imageRect), radius);
        }
    });

    if (inPlace) {
        const std::vector<Corner> corners
            = cornerSide > 0 ? saveCorners(output, imageRect, cornerSide) : std::vector<Corner> {};
        copyRows(output, shown, imageRect.topLeft());
        QImage view = subImageView(output, imageRect);
        try {
            FilterManager().applyEffects(view, effects, noise);
        } catch (const EffectError &error) {
            fail(-5, QStringLiteral("Failed to apply effects: ") + error.description());
        }
        if (cornerSide > 0)
            restoreCorners(output, corners, imageRect, radius);
    }

    if (AnnotationPainter::hasAnnotations(state)) {
        drawInBands(output, [&](QPainter &painter) {
            painter.translate(imageRect.topLeft());
            AnnotationPainter::drawAnnotations(painter, state);
        });
    }
    // The picture keeps the screenshot's density, so that a file of it
    // shows at the size the screenshot had (only now: a painter on a
    // picture with a pixel ratio would scale everything drawn).
    output.setDevicePixelRatio(screenshot.devicePixelRatio());
    output.setDotsPerMeterX(screenshot.dotsPerMeterX());
    output.setDotsPerMeterY(screenshot.dotsPerMeterY());
    return output;
}

bool DocumentRenderer::showsTheScreenshotAlone(const EditorState &state)
{
    const QImage &screenshot = state.image.image;
    // Another format is drawn through a converted copy, which need not keep
    // every pixel as it was.
    if (screenshot.isNull() || screenshot.format() != QImage::Format_RGB32)
        return false;
    const CanvasLayout layout = CanvasLayout::of(state);
    const QRect whole(QPoint(0, 0), screenshot.size());
    return layout.outputSize == screenshot.size() && layout.cropRect == whole && layout.imageRect == whole
        && layout.cornerRadius <= 0 && state.image.borderWidth <= 0 && state.canvas.inset.width <= 0
        && !state.shadow.enabled && state.list<EffectAnnotation>().isEmpty()
        && !AnnotationPainter::hasAnnotations(state);
}

} // namespace framelark
