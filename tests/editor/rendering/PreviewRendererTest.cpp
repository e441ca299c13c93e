/*
 * Checks that the editor's preview renderer draws what the exported picture shows and rebuilds its
 * cached layers only when needed. Each test builds an EditorState around a synthetic screenshot
 * and renders it with a PreviewRenderer that shares a wallpaper cache and trace logger. It then
 * inspects the painted canvas, the screenshot layer, the image frame, the contents scale or the
 * rebuild counters. Fixed noise makes redaction noise the same in every renderer, and
 * resolution-bound noise is masked before pictures are compared. The last test checks that a lent
 * screenshot reaches only the renderer named in the Lending, and only while the lending lasts.
 */
#include "RenderingTestSupport.h"

#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/PreviewRenderer.h"
#include "editor/rendering/RenderTraceLogger.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "support/DocumentPicture.h"
#include "support/FinalPicture.h"
#include "support/FixedNoise.h"
#include "support/GoldenPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace framelark;
using namespace framelark::test;

namespace {

using Edit = std::function<void(EditorState &)>;

// A text-like screenshot, so that blurs and pixels show their grain.
EditorState page(QSize size = {480, 320})
{
    EditorState state = documentOn(documentPicture(size, 3));
    // A padding of 40 leaves a band of background on every side, so background, inset and shadow
    // all show in the compared canvas.
    state.canvas.padding = 40;
    state.canvas.background = BackgroundStyle::solid(Color::rgb(0.3, 0.45, 0.6));
    return state;
}

// A translucent yellow highlight over `rect`; its style mode is left at its default.
EffectAnnotation highlighted(Rect rect)
{
    EffectAnnotation e;
    e.effectType = EffectType::highlight;
    e.rect = rect;
    e.style.highlightColor = Color::systemYellow();
    e.style.highlightOpacity = 0.4;
    return e;
}

// A spotlight over `rect`, with a dimming opacity and rounded corners, so both settings are drawn
// and compared.
EffectAnnotation spotlit(Rect rect)
{
    EffectAnnotation e;
    e.effectType = EffectType::spotlight;
    e.rect = rect;
    e.style.dimmingOpacity = 0.6;
    e.style.cornerRadius = 12;
    return e;
}

// The preview as the canvas shows it, in device pixels.
QImage painted(const PreviewRenderer &preview)
{
    // The canvas size is in points, so multiplying by the ratio gives the picture's device pixels;
    // a 280 x 200 canvas at ratio 2 gives 560 x 400.
    const double ratio = preview.devicePixelRatio();
    const QSize size = (preview.canvasSize() * ratio).toSize();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, paint() works in points and Qt maps each point to `ratio` device pixels.
    picture.setDevicePixelRatio(ratio);
    // A new QImage's pixels are not initialised, so it is cleared first and anything paint()
    // leaves untouched stays transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    preview.paint(painter);
    return picture;
}

// The areas of secure blurs and pixellations in a picture `scale` times the
// final picture's size, left out of the comparison: their noise belongs to
// the resolution it is drawn at, so a reduced preview shows other noise than
// the reduced final picture (and every exported picture has its own).
QList<QRect> noisyAreas(const EditorState &state, double scale)
{
    // Effect rects are in screenshot coordinates; the layout's image rect gives the offset that
    // moves them into canvas coordinates before scaling.
    const CanvasLayout layout = CanvasLayout::of(state);
    QList<QRect> areas;
    for (const EffectAnnotation &e : state.list<EffectAnnotation>()) {
        // Only secure blurs and pixellations are masked; every other effect is compared pixel by
        // pixel.
        if (e.style.mode != ObfuscateMode::blurSecure && e.style.mode != ObfuscateMode::pixelate)
            continue;
        const QRectF r = e.rect.toQRectF().translated(layout.imageRect.topLeft());
        // toAlignedRect rounds outward to whole pixels and the 2-pixel margin covers smoothing
        // that bleeds past the edge. With the image at (40, 40) and scale 0.5, {40, 200, 150, 80}
        // becomes (80, 240, 150, 80), then (40, 120, 75, 40), then (38, 118, 79, 44).
        areas.append(QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    return areas;
}

} // namespace

// Each case edits the page, renders the final picture once, and compares it with the preview at
// four scale and ratio pairs.
TEST(PreviewRendererTest, ThePreviewIsTheFinalPictureScaled)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    const struct {
        const char *name;
        Edit edit;
    } cases[] = {
        {"plain", [](EditorState &) {}},
        {"gradient, frame and shadow",
            [](EditorState &s) {
                s.canvas.background = BackgroundStyle::gradient(
                    GradientConfig::linear({Color::systemPink(), Color::systemOrange()}, 30));
                s.canvas.inset.width = 12;
                s.canvas.inset.colorMode = InsetColorMode::custom(Color::rgb(0.9, 0.9, 0.8));
                s.image.borderWidth = 6;
                s.image.borderColor = Color::rgb(0.1, 0.1, 0.1);
                s.image.cornerRadius = 18;
                s.shadow = {true, {6, 10}, 24, 0.6f, Color::black()};
            }},
        {"effects",
            [](EditorState &s) {
                // One of each effect kind, so every effect path is compared; only the pixelate and
                // secure-blur areas are masked.
                s.list<EffectAnnotation>() = {obscuring(ObfuscateMode::blurSmooth, {30, 20, 160, 90}, 10, 11),
                    obscuring(ObfuscateMode::pixelate, {250, 40, 180, 100}, 20, 11),
                    obscuring(ObfuscateMode::blurSecure, {40, 200, 150, 80}, 25, 11),
                    obscuring(ObfuscateMode::blackout, {300, 220, 90, 40}, 1, 11), highlighted({220, 160, 200, 30}),
                    spotlit({20, 150, 420, 150})};
            }},
        {"blurred background",
            [](EditorState &s) { s.canvas.background = BackgroundStyle::blurred(BlurIntensity::medium); }},
        {"auto-balance crop, aspect ratio and alignment",
            [](EditorState &s) {
                // The crop, the 16:9 ratio and leading alignment move the screenshot off centre,
                // so a preview that placed it differently would fail here.
                s.canvas.autoBalance = true;
                s.canvas.autoBalanceCropRect = {40, 30, 300, 200};
                s.canvas.aspectRatio = AspectRatio::widescreen;
                s.canvas.alignment = ImageAlignment::leading;
                s.list<EffectAnnotation>() = {obscuring(ObfuscateMode::pixelate, {10, 10, 100, 60}, 16, 11)};
            }},
    };
    for (const auto &c : cases) {
        EditorState state = page();
        c.edit(state);
        // The final picture is drawn at full size with the same fixed noise the previews use.
        const QImage final = test::finalPicture(state, test::fixedNoise());
        // Scales that put every edge on a whole device pixel, one of them on a
        // screen of ratio 2, match the reduced final picture closely; at any
        // other scale edges fall between pixels, and the two match once
        // reduced further.
        const struct {
            double scale;
            double ratio;
            bool whole;
        } scales[] = {{0.5, 1, true}, {0.25, 2, true}, {0.37, 1, false}, {0.3, 2, false}};
        for (const auto &at : scales) {
            // A new renderer for each scale, so no layer kept from an earlier scale takes part.
            PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
            preview.setDevicePixelRatio(at.ratio);
            preview.render(state, at.scale);
            QImage shown = painted(preview);
            // Ratio 1 makes scaling and filling below work in device pixels, the same units as
            // `final`.
            shown.setDevicePixelRatio(1);
            // IgnoreAspectRatio forces the exact preview size, which can differ from an
            // aspect-true reduction by a rounded pixel.
            QImage expected = final.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The factor comes from the actual widths, so the masks follow the device-pixel
            // reduction, which is 0.5 for both whole-pixel cases.
            for (const QRect &area : noisyAreas(state, double(shown.width()) / final.width())) {
                // Both pictures are blacked out identically, so masked pixels always compare
                // equal.
                QPainter(&shown).fillRect(area, Qt::black);
                QPainter(&expected).fillRect(area, Qt::black);
            }
            if (!at.whole) {
                // Reducing both to a quarter averages away differences from edges that fall
                // between pixels.
                const QSize quarter = shown.size() / 4;
                shown = shown.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                expected = expected.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            const PictureDifference d = comparePictures(shown, expected, 40);
            const qint64 pixels = qint64(shown.width()) * shown.height();
            // Whole-pixel scales allow at most 0.1% of pixels to differ and a mean channel
            // difference under 0.25; the others allow 1% and 2.5.
            const bool close = d.sameSize && d.differingPixels <= (at.whole ? pixels / 1000 : pixels / 100)
                && d.meanChannel < (at.whole ? 0.25 : 2.5);
            // On failure both pictures are written out so the difference can be inspected.
            EXPECT_TRUE(close) << c.name << " at " << at.scale << " x " << at.ratio << ": mean " << d.meanChannel
                               << ", " << d.differingPixels << " pixels differ, written to "
                               << writeForInspection(shown, QStringLiteral("preview")).toStdString() << " and "
                               << writeForInspection(expected, QStringLiteral("final-reduced")).toStdString();
        }
    }
}

TEST(PreviewRendererTest, LayersAreMadeAnewOnlyWhenWhatTheyShowChanges)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    EditorState start = page();
    // A gradient, a shadow and one smooth blur put content into every counted layer before the
    // change.
    start.canvas.background = BackgroundStyle::gradient(GradientConfig::linear({Color::black(), Color::white()}, 90));
    start.shadow = {true, {0, 10}, 20, 0.5f, Color::black()};
    start.list<EffectAnnotation>() = {obscuring(ObfuscateMode::blurSmooth, {20, 20, 100, 60}, 10, 11)};
    using R = PreviewRenderer::Rebuilds;
    const struct {
        const char *name;
        std::function<void(EditorState &, double &, std::optional<EffectAnnotation> &)> change;
        R made;
    } cases[] = {
        {"nothing", [](auto &, auto &, auto &) {}, {0, 0, 0, 0, 0}},
        {"an effect moved", [](EditorState &s, auto &, auto &) { s.list<EffectAnnotation>()[0].rect.x += 30; },
            {0, 1, 0, 0, 0}},
        {"an effect being drawn",
            [](auto &, auto &, auto &p) {
                // An effect passed as the third render argument rebuilds only the effects layer,
                // like a moved effect.
                p = obscuring(ObfuscateMode::blackout, {200, 100, 50, 50}, 1, 11);
            },
            {0, 1, 0, 0, 0}},
        {"an arrow added", [](EditorState &s, auto &, auto &) { s.list<ArrowAnnotation>().append(ArrowAnnotation {}); },
            {0, 0, 0, 0, 0}},
        {"the background",
            [](auto &s, auto &, auto &) {
                // Changing only the gradient's angle rebuilds the background alone.
                s.canvas.background
                    = BackgroundStyle::gradient(GradientConfig::linear({Color::black(), Color::white()}, 0));
            },
            {0, 0, 0, 1, 0}},
        {"a solid background keeps nothing",
            [](auto &s, auto &, auto &) { s.canvas.background = BackgroundStyle::solid(Color::white()); },
            {0, 0, 0, 0, 0}},
        {"the shadow", [](auto &s, auto &, auto &) { s.shadow.blur = 30; }, {0, 0, 0, 0, 1}},
        {"the padding", [](auto &s, auto &, auto &) { s.canvas.padding = 10; }, {0, 0, 0, 1, 1}},
        {"the inset band and border",
            [](auto &s, auto &, auto &) {
                s.canvas.inset.width = 8;
                s.image.borderWidth = 3;
            },
            {0, 0, 0, 1, 1}},
        {"the scale", [](auto &, auto &scale, auto &) { scale = 0.4; }, {1, 1, 0, 1, 1}},
        {"the crop",
            [](auto &s, auto &, auto &) {
                s.canvas.autoBalance = true;
                s.canvas.autoBalanceCropRect = {10, 10, 300, 200};
            },
            {1, 1, 0, 1, 1}},
        {"the blurred background follows the effects",
            [](auto &s, auto &, auto &p) {
                // With a blurred background, a drawn effect also rebuilds the backdrop, the
                // effects and the background, but not the shadow.
                s.canvas.background = BackgroundStyle::blurred(BlurIntensity::light);
                p = obscuring(ObfuscateMode::blackout, {200, 100, 50, 50}, 1, 11);
            },
            {0, 1, 1, 1, 0}},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh renderer at scale 0.5, so counts from earlier cases never
        // mix in.
        PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
        preview.render(start, 0.5);
        const R before = preview.rebuilds();
        EditorState state = start;
        double scale = 0.5;
        std::optional<EffectAnnotation> drawn;
        c.change(state, scale, drawn);
        preview.render(state, scale, drawn);
        const R &after = preview.rebuilds();
        // Counters only grow, so subtracting the snapshot taken before the change gives the
        // rebuilds caused by that change alone.
        const R made {after.screenshot - before.screenshot, after.effects - before.effects,
            after.backdrop - before.backdrop, after.background - before.background, after.shadow - before.shadow};
        EXPECT_EQ(made.screenshot, c.made.screenshot) << c.name;
        EXPECT_EQ(made.effects, c.made.effects) << c.name;
        EXPECT_EQ(made.backdrop, c.made.backdrop) << c.name;
        EXPECT_EQ(made.background, c.made.background) << c.name;
        EXPECT_EQ(made.shadow, c.made.shadow) << c.name;
    }
}

TEST(PreviewRendererTest, TheEffectBeingDrawnComesAfterTheDocumentsOwn)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    EditorState state = page();
    state.list<EffectAnnotation>() = {highlighted({100, 100, 80, 80})};
    PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
    // The blackout covers the highlight's rect; at scale 0.5 that spans layer pixels 50 to 90, so
    // (70, 70) lies inside, and black there means the drawn effect was painted last.
    preview.render(state, 0.5, obscuring(ObfuscateMode::blackout, {100, 100, 80, 80}, 1, 11));
    EXPECT_EQ(preview.screenshotLayer().pixel(70, 70), qRgb(0, 0, 0));

    // Without the drawn effect the same pixel shows the highlight, so the drawn effect is not kept
    // between renders.
    preview.render(state, 0.5);
    EXPECT_NE(preview.screenshotLayer().pixel(70, 70), qRgb(0, 0, 0));
}

TEST(PreviewRendererTest, ARedactionThatCannotBeDrawnShowsBlack)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    EditorState state = page();
    EffectAnnotation broken = obscuring(ObfuscateMode::blurSecure, {100, 100, 80, 80}, 25, 11);
    // With no intensity the secure blur cannot be drawn; the checks below expect its rect, layer
    // pixels 50 to 90, to be solid black and pixels outside it not.
    broken.style.intensity.reset();
    state.list<EffectAnnotation>() = {broken};
    PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
    preview.render(state, 0.5);
    const QImage &shown = preview.screenshotLayer();
    for (const QPoint p : {QPoint(50, 50), QPoint(60, 70), QPoint(89, 89)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    EXPECT_NE(shown.pixel(20, 20), qRgb(0, 0, 0));
}

// Zoomed in, every pixel of the screenshot is a sharp block of its own
// colour; zoomed out, pixels are blended.
TEST(PreviewRendererTest, EnlargedPixelsStaySharp)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    QImage checker(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // Counts pixels that are neither pure black nor pure white, that is, blended ones.
    const auto greys = [](const QImage &shown) {
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += shown.pixel(x, y) != qRgb(0, 0, 0) && shown.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
    preview.render(documentOn(checker), 4);
    // At scale 4 the 8 x 8 checker becomes a 32 x 32 layer.
    ASSERT_EQ(preview.screenshotLayer().size(), QSize(32, 32));
    EXPECT_EQ(greys(preview.screenshotLayer()), 0);
    // Layer pixel (5, 1) comes from source (5/4, 1/4) = (1, 0), where (1 + 0) % 2 = 1 gives white.
    EXPECT_EQ(preview.screenshotLayer().pixel(5, 1), qRgb(255, 255, 255));
    preview.render(documentOn(checker), 0.5);
    // At 0.5 the layer is 4 x 4 and each pixel averages four source pixels, so greys appear.
    EXPECT_GT(greys(preview.screenshotLayer()), 0);
}

TEST(PreviewRendererTest, LargeCanvasesKeepOnePixelPerPoint)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    // A tiny screenshot on a wide padding: the canvas's size without its cost.
    const struct {
        double padding;
        double expectedScale;
    } cases[] = {
        {1245, 1.0}, // 4444 x 2500 points, over 8,000,000
        {995, 2.0}, // 3555 x 2000 points
    };
    for (const auto &c : cases) {
        EditorState state = documentOn(sampleScreenshot({10, 10}));
        state.canvas.padding = c.padding;
        state.canvas.aspectRatio = AspectRatio::widescreen;
        PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
        preview.setDevicePixelRatio(2);
        preview.render(state, 1);
        EXPECT_EQ(preview.contentsScale(), c.expectedScale) << c.padding;
        // The screenshot layer is the 10 x 10 screenshot times the contents scale.
        EXPECT_EQ(preview.screenshotLayer().size(), QSize(10, 10) * c.expectedScale) << c.padding;
    }
}

TEST(PreviewRendererTest, TheScreenshotSitsWhereItsAlignmentPutsIt)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    const struct {
        ImageAlignment alignment;
        QRectF frame;
    } cases[] = {
        // A 128 x 96 screenshot with a padding of 16 (160 x 128), widened to
        // 16:9 (228 x 128 whole pixels) and shown at half size.
        {ImageAlignment::center, {25, 8, 64, 48}},
        {ImageAlignment::leading, {8, 8, 64, 48}},
        {ImageAlignment::trailing, {42, 8, 64, 48}},
    };
    for (const auto &c : cases) {
        EditorState state = documentOn(sampleScreenshot({128, 96}));
        state.canvas.padding = 16;
        state.canvas.aspectRatio = AspectRatio::widescreen;
        state.canvas.alignment = c.alignment;
        PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
        preview.render(state, 0.5);
        const QRectF frame = preview.imageFrame();
        EXPECT_NEAR(frame.x(), c.frame.x(), 0.5) << int(c.alignment);
        EXPECT_NEAR(frame.y(), c.frame.y(), 0.5) << int(c.alignment);
        EXPECT_EQ(frame.size(), c.frame.size()) << int(c.alignment);
        EXPECT_EQ(preview.canvasSize().height(), 64);
    }
}

TEST(PreviewRendererTest, AKeptLayerShowsWhatAFreshOneWould)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    const EffectAnnotation blur = obscuring(ObfuscateMode::blurSmooth, {30, 20, 160, 90}, 10, 11);
    const EffectAnnotation pixels = obscuring(ObfuscateMode::pixelate, {250, 40, 180, 100}, 20, 11);
    const EffectAnnotation light = spotlit({20, 150, 420, 150});
    // The steps move, add, reorder, empty and restore effects, and add and remove a spotlight, so
    // a kept effects layer must never keep stale pixels.
    const QList<QList<EffectAnnotation>> steps {
        {blur},
        {blur.translated(40, 30)},
        {blur.translated(40, 30), pixels},
        {pixels, blur},
        {},
        {pixels.translated(-100, 60), light},
        {pixels.translated(-100, 60)},
        {blur.translated(-10, 0), pixels.translated(-100, 60)},
    };
    EditorState state = page();
    // One renderer is kept across all steps, while a fresh one is made at each step for
    // comparison.
    PreviewRenderer kept(test::fixedNoise(), wallpapers, trace);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        state.list<EffectAnnotation>() = steps[i];
        kept.render(state, 0.5);
        PreviewRenderer fresh(test::fixedNoise(), wallpapers, trace);
        fresh.render(state, 0.5);
        EXPECT_EQ(kept.screenshotLayer(), fresh.screenshotLayer()) << "step " << i;
    }
}

TEST(PreviewRendererTest, ALentScreenshotIsTakenByTheRendererItIsLentToAlone)
{
    WallpaperImageCache wallpapers;
    RenderTraceLogger trace;
    const EditorState state = page();
    PreviewRenderer borrower(std::nullopt, wallpapers, trace);
    PreviewRenderer bystander(std::nullopt, wallpapers, trace);
    // The screenshot is prepared outside any renderer; its cacheKey tells whether another renderer
    // later uses the same image data.
    PreviewRenderer::Screenshot screenshot = PreviewRenderer::prepareScreenshot(state, 0.5);
    const qint64 lent = screenshot.shown.cacheKey();
    {
        // The lending lasts only for this block and names `borrower` alone, so `bystander` must
        // make its own screenshot.
        const PreviewRenderer::Lending lending(borrower, std::move(screenshot));
        bystander.render(state, 0.5);
        borrower.render(state, 0.5);
    }
    EXPECT_EQ(borrower.screenshotLayer().cacheKey(), lent);
    EXPECT_NE(bystander.screenshotLayer().cacheKey(), lent);
    // The bystander's own picture is pixel for pixel the lent one.
    EXPECT_EQ(bystander.screenshotLayer(), borrower.screenshotLayer());

    // Once the lending is over, a picture made again is the renderer's own.
    PreviewRenderer later(std::nullopt, wallpapers, trace);
    later.render(state, 0.5);
    EXPECT_NE(later.screenshotLayer().cacheKey(), lent);
}
