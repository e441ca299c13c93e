#pragma once

#include "editor/model/BackgroundStyle.h"
#include "editor/model/EditorState.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/ShadowState.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/CanvasPainter.h"
#include "imaging/RedactionNoise.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace framelark {

class RenderTraceLogger;
class WallpaperImageCache;

// The live preview of a document in the editor: its background, drop shadow,
// border plate, inset band and the screenshot with its effects, drawn with the
// same functions as the final render, at the size the editor shows the canvas.
// The annotations are drawn over it by the canvas. Each layer is kept as it
// was made and made anew only when what it shows changes; moving an effect
// redoes the effects on the shown screenshot and nothing else. Main thread
// only.
class PreviewRenderer
{
public:
    // How often each kept layer was made anew.
    struct Rebuilds {
        int screenshot = 0; // the shown part of the screenshot at the preview's size
        int effects = 0;
        int backdrop = 0; // the blurred screenshot of a blurred background
        int background = 0;
        int shadow = 0;
    };

    // Which picture, which part of it and at what size a shown screenshot is.
    struct ScreenshotKey {
        qint64 image = 0;
        QRect crop;
        QSize size;
        bool operator==(const ScreenshotKey &) const = default;
    };
    // A shown screenshot made ahead, away from the main thread: the
    // picture in the preview's format and its shown part at the preview's
    // size.
    struct Screenshot {
        ScreenshotKey key;
        QImage source;
        QImage shown;
    };
    // While one lives, a render by `renderer` of the same picture, part and
    // size takes the screenshot it lends rather than making it again. The
    // renderer must outlive it.
    class Lending
    {
    public:
        Lending(PreviewRenderer &renderer, Screenshot screenshot);
        ~Lending();
        Lending(const Lending &) = delete;
        Lending &operator=(const Lending &) = delete;

    private:
        PreviewRenderer &m_renderer;
    };

    // The screenshot a render of `state` at `scaleFactor` shows on a screen
    // of `devicePixelRatio` device pixels per point, as that render makes
    // it. Any thread.
    static Screenshot prepareScreenshot(const EditorState &state, double scaleFactor, double devicePixelRatio = 1);

    // `noise`: what the redactions on the screen are drawn with, a key of
    // its own for each document the editor shows (a screen share or a
    // desktop screenshot of the view must be no easier to guess than an
    // exported file), kept while it is shown so that the view stays still.
    // None: the redactions show black. A wallpaper background's picture
    // comes from `wallpapers`, and each render is reported to `trace`.
    PreviewRenderer(std::optional<RedactionNoise> noise, WallpaperImageCache &wallpapers, RenderTraceLogger &trace);
    PreviewRenderer(const PreviewRenderer &) = delete;
    PreviewRenderer &operator=(const PreviewRenderer &) = delete;

    // Device pixels per point of the screen that shows the canvas.
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return m_devicePixelRatio; }

    // Brings the layers up to date for the document shown at `scaleFactor`
    // points per canvas pixel, with `previewEffect` (an effect being drawn)
    // applied after the document's own.
    void render(const EditorState &state, double scaleFactor,
        const std::optional<EffectAnnotation> &previewEffect = std::nullopt);

    // Paints the layers with the canvas's top-left corner at the painter's
    // origin, in points.
    void paint(QPainter &painter) const;

    double scaleFactor() const { return m_scaleFactor; }
    // Device pixels per point of the kept pictures: the screen's ratio, or 1
    // for a canvas over 8,000,000 square points.
    double contentsScale() const { return m_contentsScale; }
    // The canvas and the screenshot on it, in points.
    QSizeF canvasSize() const;
    QRectF imageFrame() const;
    // The shown screenshot with its effects, as kept (device pixels).
    const QImage &screenshotLayer() const { return m_finished; }
    const Rebuilds &rebuilds() const { return m_rebuilds; }

private:
    struct EffectsKey {
        ScreenshotKey screenshot;
        QList<EffectAnnotation> effects;
        bool operator==(const EffectsKey &) const = default;
    };
    struct BackgroundKey {
        BackgroundStyle background;
        QSize size;
        double unit = 0;
        qint64 picture = 0;
        bool operator==(const BackgroundKey &) const = default;
    };
    struct ShadowKey {
        QRectF frame;
        double cornerRadius = 0;
        ShadowState shadow;
        double unit = 0;
        bool operator==(const ShadowKey &) const = default;
    };

    void updateScreenshot(const EditorState &state, QSize size);
    void updateEffects(QList<EffectAnnotation> effects);
    void updateBackground(const EditorState &state);
    void updateShadow(const EditorState &state);

    std::optional<RedactionNoise> m_noise;
    WallpaperImageCache &m_wallpapers;
    RenderTraceLogger &m_trace;
    // What a Lending lends, while it lives.
    std::optional<Screenshot> m_lent;
    double m_devicePixelRatio = 1;
    double m_scaleFactor = 1;
    double m_contentsScale = 1;
    CanvasLayout m_layout;
    BackgroundStyle m_background;
    double m_borderWidth = 0;
    Color m_borderColor;
    double m_insetWidth = 0;
    Color m_insetColor;

    std::optional<ScreenshotKey> m_screenshotKey;
    QImage m_source; // keeps the document's picture alive under m_shown
    QImage m_shown;
    std::optional<EffectsKey> m_effectsKey;
    QImage m_finished;
    QImage m_effectsBuffer; // reused, so that no fresh memory is touched per change
    std::optional<ScreenshotKey> m_bufferBase; // what the buffer holds outside m_written
    QList<QRect> m_written; // where the buffer's last effects wrote
    std::optional<std::pair<qint64, BlurIntensity>> m_backdropKey;
    QImage m_backdrop;
    std::optional<BackgroundKey> m_backgroundKey;
    QImage m_backgroundPicture;
    std::optional<ShadowKey> m_shadowKey;
    CanvasPainter::ShadowPicture m_shadow;
    Rebuilds m_rebuilds;
};

} // namespace framelark
