#include "editor/rendering/PreviewRenderer.h"

#include "editor/rendering/EffectError.h"
#include "editor/rendering/FilterManager.h"
#include "editor/rendering/RenderTraceLogger.h"
#include "editor/rendering/RenderingLogging.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "imaging/ImageMemory.h"

#include <QElapsedTimer>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace framelark {

namespace {

// Above this many square points the kept pictures get one pixel per point
// whatever the screen: their memory would grow with the square of its ratio.
constexpr double sharpCanvasLimit = 8'000'000;
constexpr double frameBudgetMs = 16.0;

bool isPositive(double value)
{
    return std::isfinite(value) && value > 0;
}

// The effect as it applies to the screenshot shown with `sx` x `sy` device
// pixels per image pixel.
EffectAnnotation shownAt(const EffectAnnotation &effect, double sx, double sy)
{
    const EffectAnnotation drawn = effect.normalized();
    EffectAnnotation shown = drawn.scaled(sx);
    shown.rect.y = drawn.rect.y * sy;
    shown.rect.height = drawn.rect.height * sy;
    return shown;
}

bool isNative(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The shown size of the crop at `unit` device pixels per canvas pixel.
QSize shownSize(QSize crop, double unit)
{
    return {std::max(1, int(std::lround(crop.width() * unit))), std::max(1, int(std::lround(crop.height() * unit)))};
}

double contentsScaleOf(const CanvasLayout &layout, double scaleFactor, double devicePixelRatio)
{
    const QSizeF canvas = QSizeF(layout.outputSize) * scaleFactor;
    return canvas.width() * canvas.height() <= sharpCanvasLimit ? devicePixelRatio : 1.0;
}

// Fills `made` (its key already set) with the picture in the preview's
// format and the crop at the key's size.
void makeScreenshot(const QImage &picture, PreviewRenderer::Screenshot &made)
{
    made.source = isNative(picture) ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (made.source.isNull() || made.key.crop.isEmpty()) {
        made.shown = QImage();
        return;
    }
    // A view into the document's picture, which the source keeps alive;
    // only a reduced copy is ever made.
    const QImage part = constSubImageView(made.source, made.key.crop);
    // Enlarged, each pixel stays a sharp block, so that what is zoomed into
    // (a redaction's edge among them) shows as it is; reduced, it is smoothed.
    const QSize size = made.key.size;
    const bool enlarged = size.width() > part.width() || size.height() > part.height();
    made.shown = size == part.size()
        ? part
        : part.scaled(size, Qt::IgnoreAspectRatio, enlarged ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace

PreviewRenderer::Lending::Lending(PreviewRenderer &renderer, Screenshot screenshot)
    : m_renderer(renderer)
{
    m_renderer.m_lent = std::move(screenshot);
}

PreviewRenderer::Lending::~Lending()
{
    m_renderer.m_lent.reset();
}

PreviewRenderer::Screenshot PreviewRenderer::prepareScreenshot(
    const EditorState &state, double scaleFactor, double devicePixelRatio)
{
    scaleFactor = isPositive(scaleFactor) ? scaleFactor : 1.0;
    devicePixelRatio = isPositive(devicePixelRatio) ? devicePixelRatio : 1.0;
    const CanvasLayout layout = CanvasLayout::of(state);
    const double unit = scaleFactor * contentsScaleOf(layout, scaleFactor, devicePixelRatio);
    Screenshot made;
    made.key = {state.image.image.cacheKey(), layout.cropRect, shownSize(layout.cropRect.size(), unit)};
    makeScreenshot(state.image.image, made);
    return made;
}

PreviewRenderer::PreviewRenderer(
    std::optional<RedactionNoise> noise, WallpaperImageCache &wallpapers, RenderTraceLogger &trace)
    : m_noise(noise)
    , m_wallpapers(wallpapers)
    , m_trace(trace)
{ }

void PreviewRenderer::setDevicePixelRatio(double ratio)
{
    m_devicePixelRatio = isPositive(ratio) ? ratio : 1.0;
}

QSizeF PreviewRenderer::canvasSize() const
{
    return QSizeF(m_layout.outputSize) * m_scaleFactor;
}

QRectF PreviewRenderer::imageFrame() const
{
    const QRectF r(m_layout.imageRect);
    return {r.x() * m_scaleFactor, r.y() * m_scaleFactor, r.width() * m_scaleFactor, r.height() * m_scaleFactor};
}

void PreviewRenderer::render(
    const EditorState &state, double scaleFactor, const std::optional<EffectAnnotation> &previewEffect)
{
    QElapsedTimer timer;
    timer.start();

    m_scaleFactor = isPositive(scaleFactor) ? scaleFactor : 1.0;
    m_layout = CanvasLayout::of(state);
    m_contentsScale = contentsScaleOf(m_layout, m_scaleFactor, m_devicePixelRatio);
    const double unit = m_scaleFactor * m_contentsScale;

    const QSize crop = m_layout.cropRect.size();
    const QSize shown = shownSize(crop, unit);
    updateScreenshot(state, shown);

    QList<EffectAnnotation> effects;
    effects.reserve(state.list<EffectAnnotation>().size() + 1);
    const double sx = crop.isEmpty() ? unit : double(shown.width()) / crop.width();
    const double sy = crop.isEmpty() ? unit : double(shown.height()) / crop.height();
    for (const EffectAnnotation &effect : state.list<EffectAnnotation>())
        effects.append(shownAt(effect, sx, sy));
    if (previewEffect)
        effects.append(shownAt(*previewEffect, sx, sy));
    const int effectCount = int(effects.size());
    updateEffects(std::move(effects));

    m_background = state.canvas.background;
    m_borderWidth = state.image.borderWidth;
    m_borderColor = state.image.borderColor;
    m_insetWidth = state.canvas.inset.width;
    m_insetColor = CanvasPainter::insetColor(state.canvas.inset);
    updateBackground(state);
    updateShadow(state);

    const double ms = timer.nsecsElapsed() / 1e6;
    if (ms > frameBudgetMs)
        qCCritical(lcPreviewRenderer, "Preview render took %.*fms (target: <16ms)", 2, ms);
    m_trace.tracePreview(QStringLiteral("render(_:scaleFactor:previewEffect:)"), ms,
        state.canvas.background.description(), true, state.shadow.enabled, state.canvas.inset.width > 0, effectCount);
}

void PreviewRenderer::updateScreenshot(const EditorState &state, QSize size)
{
    const QImage &picture = state.image.image;
    const ScreenshotKey key {picture.cacheKey(), m_layout.cropRect, size};
    if (m_screenshotKey == key)
        return;
    m_screenshotKey = key;
    m_effectsKey.reset();
    ++m_rebuilds.screenshot;

    Screenshot made;
    if (m_lent && m_lent->key == key) {
        made = *m_lent;
    } else {
        made.key = key;
        makeScreenshot(picture, made);
    }
    m_source = std::move(made.source);
    m_shown = std::move(made.shown);
}

void PreviewRenderer::updateEffects(QList<EffectAnnotation> effects)
{
    EffectsKey key {*m_screenshotKey, std::move(effects)};
    if (m_effectsKey == key)
        return;
    m_effectsKey = std::move(key);
    ++m_rebuilds.effects;
    const QList<EffectAnnotation> &list = m_effectsKey->effects;
    if (list.isEmpty() || m_shown.isNull()) {
        m_finished = m_shown;
        return;
    }

    // The same memory every time while nobody else holds it: fresh pages
    // cost more to touch than the effects themselves. Effects write only
    // inside their areas, so bringing back the shown screenshot where the
    // last ones wrote is as good as a fresh copy.
    m_finished = QImage();
    const bool reusable = m_effectsBuffer.size() == m_shown.size() && m_effectsBuffer.format() == m_shown.format()
        && m_effectsBuffer.isDetached() && m_bufferBase == m_screenshotKey;
    if (!reusable) {
        if (m_effectsBuffer.size() != m_shown.size() || m_effectsBuffer.format() != m_shown.format()
            || !m_effectsBuffer.isDetached())
            m_effectsBuffer = allocateImage(m_shown.size(), m_shown.format());
        if (m_effectsBuffer.isNull()) {
            qCCritical(lcPreviewRenderer, "Not enough memory for the preview's effects");
            return;
        }
        m_written = {m_effectsBuffer.rect()};
        m_bufferBase = m_screenshotKey;
    }
    uchar *bits = m_effectsBuffer.bits();
    const qsizetype bytesPerLine = m_effectsBuffer.bytesPerLine();
    for (const QRect &area : std::as_const(m_written)) {
        const std::size_t bytes = std::size_t(area.width()) * 4;
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(bits + y * bytesPerLine + std::size_t(area.x()) * 4,
                m_shown.constScanLine(y) + std::size_t(area.x()) * 4, bytes);
    }
    m_written.clear();
    for (const EffectAnnotation &effect : list) {
        // A spotlight darkens everything around it.
        if (effect.effectType == EffectType::spotlight) {
            m_written = {m_effectsBuffer.rect()};
            break;
        }
        if (const QRect area = FilterManager::effectArea(effect.rect, m_effectsBuffer.size()); !area.isEmpty())
            m_written.append(area);
    }
    try {
        if (!m_noise)
            throw EffectError(EffectError::Kind::filterFailed, QStringLiteral("no noise for the redactions"));
        FilterManager().applyEffects(m_effectsBuffer, list, *m_noise);
    } catch (const EffectError &error) {
        // What a redaction was to hide never shows: its area stays black.
        qCCritical(lcPreviewRenderer, "Preview effects failed: %s", qUtf8Printable(error.description()));
        QPainter painter(&m_effectsBuffer);
        for (const EffectAnnotation &effect : list) {
            if (effect.effectType == EffectType::obfuscate)
                painter.fillRect(FilterManager::effectArea(effect.rect, m_effectsBuffer.size()), Qt::black);
        }
    }
    m_finished = m_effectsBuffer;
}

void PreviewRenderer::updateBackground(const EditorState &state)
{
    const BackgroundStyle &background = state.canvas.background;
    const double unit = m_scaleFactor * m_contentsScale;
    QImage picture;
    if (const auto *wallpaper = background.as<BackgroundStyle::Wallpaper>()) {
        // The picture the file gets, so that preview and file agree.
        picture = m_wallpapers.wallpaperImage(wallpaper->config.source, state.image.image.devicePixelRatio());
    } else if (const auto *blurred = background.as<BackgroundStyle::Blurred>()) {
        const std::pair key {m_finished.cacheKey(), blurred->intensity};
        if (m_backdropKey != key) {
            m_backdropKey = key;
            m_backdrop = CanvasPainter::blurredBackdrop(m_finished, blurred->intensity, unit);
            ++m_rebuilds.backdrop;
        }
        picture = m_backdrop;
    }
    if (background.is<BackgroundStyle::Solid>() || background.is<BackgroundStyle::Transparent>()) {
        // Filled as it is painted; nothing worth keeping.
        m_backgroundKey.reset();
        m_backgroundPicture = QImage();
        return;
    }

    const QSizeF output(m_layout.outputSize);
    const QSize size(int(std::ceil(output.width() * unit)), int(std::ceil(output.height() * unit)));
    const BackgroundKey key {background, size, unit, picture.cacheKey()};
    if (m_backgroundKey == key)
        return;
    m_backgroundKey = key;
    ++m_rebuilds.background;
    m_backgroundPicture = allocateImage(size);
    if (m_backgroundPicture.isNull())
        return;
    QPainter painter(&m_backgroundPicture);
    painter.scale(unit, unit);
    CanvasPainter::drawBackground(painter, QRectF(QPointF(0, 0), output), background, picture);
}

void PreviewRenderer::updateShadow(const EditorState &state)
{
    if (!state.shadow.enabled) {
        m_shadowKey.reset();
        m_shadow = {};
        return;
    }
    const double unit = m_scaleFactor * m_contentsScale;
    const ShadowKey key {m_layout.frameRect, m_layout.cornerRadius, state.shadow, unit};
    if (m_shadowKey == key)
        return;
    m_shadowKey = key;
    ++m_rebuilds.shadow;
    m_shadow = CanvasPainter::prepareShadow(m_layout.frameRect, m_layout.cornerRadius, state.shadow, unit);
}

void PreviewRenderer::paint(QPainter &painter) const
{
    // Drawn in points rather than through a scaled painter: on an unscaled
    // painter the kept pictures are copied pixel for pixel, which is many
    // times faster than resampling them at a scale of one.
    const double s = m_scaleFactor;
    const double cs = m_contentsScale;
    const auto points = [s](const QRectF &r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    const QRectF canvas(QPointF(0, 0), canvasSize());
    if (!m_backgroundPicture.isNull()) {
        painter.drawImage(canvas, m_backgroundPicture, QRectF(0, 0, canvas.width() * cs, canvas.height() * cs));
    } else if (!m_backgroundKey) {
        CanvasPainter::drawBackground(painter, canvas, m_background, QImage());
    }
    const double radius = m_layout.cornerRadius * s;
    const QRectF frame = points(m_layout.frameRect);
    CanvasPainter::drawShadow(painter, {m_shadow.image, points(m_shadow.target)}, frame, radius);
    if (m_borderWidth > 0)
        CanvasPainter::drawBorderPlate(painter, frame, radius, m_borderColor);
    if (m_insetWidth > 0)
        CanvasPainter::drawInsetBand(painter, points(m_layout.insetRect), radius, m_insetColor);
    // The kept screenshot starts on a whole device pixel, so that it is
    // copied rather than resampled and stays sharp.
    const QRectF image = points(QRectF(m_layout.imageRect));
    const QRectF aligned(std::round(image.x() * cs) / cs, std::round(image.y() * cs) / cs, m_finished.width() / cs,
        m_finished.height() / cs);
    CanvasPainter::drawScreenshot(painter, m_finished, aligned, radius);
}

} // namespace framelark
