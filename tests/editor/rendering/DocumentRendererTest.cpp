#include "RenderingTestSupport.h"

#include "editor/model/EditorError.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/DocumentRenderer.h"
#include "editor/rendering/PreviewRenderer.h"
#include "editor/rendering/RenderTraceLogger.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "support/AddressSpaceCap.h"
#include "support/FinalPicture.h"
#include "support/FixedNoise.h"
#include "support/GoldenPicture.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

EffectAnnotation blackout(Rect rect)
{
    EffectAnnotation e;
    e.rect = rect;
    e.style.mode = ObfuscateMode::blackout;
    e.style.intensity = 1;
    return e;
}

EffectAnnotation blur(Rect rect, double radius)
{
    EffectAnnotation e;
    e.rect = rect;
    e.style.mode = ObfuscateMode::blurSecure;
    e.style.intensity = radius;
    e.style.seed = 4;
    return e;
}

// The largest difference of any channel of any pixel of two pictures of
// one size.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// The ink (pixels unlike the background colour) inside and outside a box.
struct Ink {
    int inside = 0;
    int outside = 0;
};
Ink inkAround(const QImage &picture, QRect box, QRgb background)
{
    Ink ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                ++(box.contains(x, y) ? ink.inside : ink.outside);
    return ink;
}

} // namespace

// The screenshot is copied pixel for pixel: a fractional padding or output
// size never resamples it.
TEST(DocumentRendererTest, DrawsTheScreenshotPixelForPixel)
{
    const QImage screenshot = sampleScreenshot();
    for (double padding : {0.0, 9.5, 12.25}) {
        EditorState state = documentOn(screenshot);
        state.canvas.padding = padding;
        state.canvas.aspectRatio = AspectRatio::standard;
        state.canvas.background = BackgroundStyle::solid(Color::white());
        const QImage picture = test::finalPicture(state, test::fixedNoise());
        const QRect at = CanvasLayout::of(state).imageRect;
        EXPECT_EQ(picture.size(), CanvasLayout::of(state).outputSize);
        EXPECT_EQ(picture.copy(at).convertToFormat(QImage::Format_RGB32), screenshot) << padding;
    }
}

// What the renderer knows to give the screenshot alone, unrendered, is the
// screenshot's own pixels; whatever draws around, over or in it, or a
// screenshot that is not opaque, is not taken for it.
TEST(DocumentRendererTest, KnowsWhenItGivesTheScreenshotAlone)
{
    const QImage screenshot = sampleScreenshot();
    ASSERT_EQ(screenshot.format(), QImage::Format_RGB32);
    CounterAnnotation counter;
    counter.position = {20, 20};
    counter.style.size = 10;
    const struct {
        const char *name;
        std::function<void(EditorState &)> change;
        bool alone;
    } cases[] = {
        {"as it is", [](EditorState &) {}, true},
        {"on a background with no room to show",
            [](EditorState &s) { s.canvas.background = BackgroundStyle::solid(Color::white()); }, true},
        {"with padding", [](EditorState &s) { s.canvas.padding = 4; }, false},
        {"cropped",
            [](EditorState &s) {
                s.canvas.autoBalance = true;
                s.canvas.autoBalanceCropRect = {10, 8, 40, 30};
            },
            false},
        {"with rounded corners", [](EditorState &s) { s.image.cornerRadius = 6; }, false},
        {"with a border", [](EditorState &s) { s.image.borderWidth = 2; }, false},
        {"with an inset", [](EditorState &s) { s.canvas.inset.width = 3; }, false},
        {"with a shadow", [](EditorState &s) { s.shadow.enabled = true; }, false},
        {"with a blackout", [](EditorState &s) { s.list<EffectAnnotation>() = {blackout({0, 0, 5, 5})}; }, false},
        {"with a counter", [&](EditorState &s) { s.list<CounterAnnotation>() = {counter}; }, false},
        {"not opaque",
            [](EditorState &s) { s.image.image = s.image.image.convertToFormat(QImage::Format_ARGB32); }, false},
    };
    for (const auto &c : cases) {
        EditorState state = documentOn(screenshot);
        c.change(state);
        EXPECT_EQ(DocumentRenderer::showsTheScreenshotAlone(state), c.alone) << c.name;
        if (c.alone) {
            EXPECT_EQ(test::finalPicture(state, test::fixedNoise()).convertToFormat(QImage::Format_RGB32), screenshot)
                << c.name;
        }
    }
}

// With auto-balance on, only the crop is drawn, at the crop's size, and the
// annotations and effects are placed on it.
TEST(DocumentRendererTest, AutoBalanceDrawsOnlyTheCrop)
{
    const QImage screenshot = sampleScreenshot();
    EditorState state = documentOn(screenshot);
    state.canvas.padding = 6;
    state.canvas.autoBalance = true;
    state.canvas.autoBalanceCropRect = {10, 8, 40, 30};
    state.list<EffectAnnotation>() = {blackout({0, 0, 5, 5})};
    const QImage picture = test::finalPicture(state, test::fixedNoise());
    EXPECT_EQ(picture.size(), QSize(52, 42));
    QImage expected = screenshot.copy(10, 8, 40, 30);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            expected.setPixel(x, y, qRgb(0, 0, 0));
    EXPECT_EQ(picture.copy(6, 6, 40, 30).convertToFormat(QImage::Format_RGB32), expected);
}

// A transparent background stays transparent around the screenshot, and a
// shadow never shows through a transparent screenshot.
TEST(DocumentRendererTest, TransparentPartsStayTransparent)
{
    QImage clear(40, 30, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EditorState state = documentOn(clear);
    state.canvas.padding = 20;
    state.image.cornerRadius = 8;
    state.shadow = {true, {0, 6}, 10, 0.8f, Color::black()};
    const QImage picture = test::finalPicture(state, test::fixedNoise());
    const QRect image = CanvasLayout::of(state).imageRect;
    int shadowed = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Inside the rounded screenshot, corners left out.
            if (image.adjusted(8, 1, -8, -1).contains(x, y) || image.adjusted(1, 8, -1, -8).contains(x, y))
                ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
            else if (qAlpha(picture.pixel(x, y)) > 0)
                ++shadowed;
        }
    EXPECT_GT(shadowed, 100); // the shadow is there, around the screenshot
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);

    // With opacity 0 there is no shadow at all.
    state.shadow.opacity = 0;
    const QImage none = test::finalPicture(state, test::fixedNoise());
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0) << x << "," << y;
}

// An opaque screenshot is copied into the picture and finished there; any
// other is finished apart and drawn. Both give the same picture.
TEST(DocumentRendererTest, OpaqueAndTranslucentScreenshotsRenderAlike)
{
    EditorState state = documentOn(sampleScreenshot({80, 60}));
    state.canvas.padding = 12;
    state.canvas.inset.width = 3;
    state.canvas.background = BackgroundStyle::gradient(GradientConfig::linear({Color::black(), Color::white()}, 30));
    state.image.cornerRadius = 9;
    state.image.borderWidth = 2;
    state.shadow = {true, {2, 4}, 8, 0.5f, Color::black()};
    state.list<EffectAnnotation>() = {blur({0, 0, 30, 30}, 10), blackout({60, 40, 30, 30})};
    const QImage opaque = test::finalPicture(state, test::fixedNoise());
    state.image.image = state.image.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = test::finalPicture(state, test::fixedNoise());
    const PictureDifference d = comparePictures(opaque, drawn, 1);
    EXPECT_EQ(d.differingPixels, 0) << "largest difference " << d.maxChannel << "; "
                                    << writeForInspection(opaque, QStringLiteral("in-place")).toStdString() << ", "
                                    << writeForInspection(drawn, QStringLiteral("drawn")).toStdString();
}

// A blurred background is made from the finished screenshot: what a
// redaction hides does not come back blurred around it.
TEST(DocumentRendererTest, BlurredBackgroundShowsOnlyTheRedactedScreenshot)
{
    EditorState state = documentOn(sampleScreenshot());
    state.canvas.padding = 20;
    state.canvas.background = BackgroundStyle::blurred(BlurIntensity::light);
    state.list<EffectAnnotation>() = {blackout({0, 0, 64, 48})};
    const QImage picture = test::finalPicture(state, test::fixedNoise());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

// Redaction fails closed: an effect that cannot be drawn fails the render
// with its reason instead of giving the screenshot without it.
TEST(DocumentRendererTest, FailsWhenAnEffectCannotBeApplied)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        EditorState state = documentOn(sampleScreenshot().convertToFormat(format));
        EffectAnnotation broken = blur({4, 4, 20, 20}, 10);
        broken.style.intensity.reset();
        state.list<EffectAnnotation>() = {blackout({30, 4, 10, 10}), broken};
        try {
            test::finalPicture(state, test::fixedNoise());
            ADD_FAILURE() << "rendered without its redaction";
        } catch (const EditorError &error) {
            EXPECT_EQ(error.kind(), EditorError::Kind::exportFailed);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("Export failed: Failed to apply effects: ")))
                << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(QStringLiteral("has no intensity")));
        }
    }
}

// An area given with a negative width or height is obscured all the same,
// and an obscuring weaker than its mode's least is drawn at that least: the
// picture never shows what the user meant to hide. The preview agrees.
TEST(DocumentRendererTest, WeakOrFlippedRedactionsAreDrawnAsSoundOnes)
{
    const Rect area {8, 6, 40, 30};
    const Rect flipped {48, 36, -40, -30};
    const struct {
        const char *name;
        ObfuscateMode mode;
        Rect rect;
        double intensity;
        double drawnAs;
    } cases[] = {
        {"faint smooth blur", ObfuscateMode::blurSmooth, area, 0.001, 5},
        {"faint secure blur", ObfuscateMode::blurSecure, area, 1, 15},
        {"tiny pixels", ObfuscateMode::pixelate, area, 0.5, 8},
        {"flipped blur", ObfuscateMode::blurSmooth, flipped, 12, 12},
        {"flipped pixels", ObfuscateMode::pixelate, flipped, 10, 10},
        {"flipped blackout", ObfuscateMode::blackout, flipped, 1, 1},
    };
    const QImage screenshot = sampleScreenshot();
    for (const auto &c : cases) {
        EditorState given = documentOn(screenshot);
        given.list<EffectAnnotation>() = {obscuring(c.mode, c.rect, c.intensity)};
        EditorState sound = documentOn(screenshot);
        sound.list<EffectAnnotation>() = {obscuring(c.mode, area, c.drawnAs)};
        const QImage expected = test::finalPicture(sound, test::fixedNoise());
        EXPECT_NE(expected, screenshot) << c.name;
        EXPECT_EQ(test::finalPicture(given, test::fixedNoise()), expected) << c.name;

        WallpaperImageCache wallpapers;
        RenderTraceLogger trace;
        PreviewRenderer preview(test::fixedNoise(), wallpapers, trace);
        preview.render(given, 1.0);
        EXPECT_EQ(preview.screenshotLayer().convertToFormat(expected.format()), expected) << c.name;
    }
}

// A picture beyond the renderer's bound is refused with its size before any
// of its memory is taken: the renders run with the address space capped
// at 256 MiB above what the process holds, so a renderer that tried would
// fail differently (or the machine would not be asked for gigabytes).
TEST(DocumentRendererTest, RefusesAPictureBeyondItsBoundBeforeTakingMemory)
{
    const QImage tall = sampleScreenshot({40, 40000});
    struct Case {
        const char *name;
        double padding;
        AspectRatio ratio;
        std::string size;
    } cases[] = {
        {"padding blown up", 20000, AspectRatio::automatic, "40040 \u00D7 80000"},
        {"a tall capture made widescreen", 0, AspectRatio::widescreen, "71111 \u00D7 40000"},
    };
    for (const Case &c : cases) {
        EditorState state = documentOn(tall);
        state.canvas.padding = c.padding;
        state.canvas.aspectRatio = c.ratio;
        const QSize size = CanvasLayout::of(state).outputSize;
        ASSERT_GT(qint64(size.width()) * size.height(), DocumentRenderer::largestPicturePixels) << c.name;
        const AddressSpaceCap cap(256 << 20);
        try {
            test::finalPicture(state, test::fixedNoise());
            ADD_FAILURE() << c.name << ": rendered a picture of " << size.width() << " x " << size.height();
        } catch (const EditorError &error) {
            EXPECT_EQ(error.description().toStdString(),
                ("Export failed: Failed to create graphics context: the picture would be " + c.size
                    + " pixels, more than the 1073 million pixels a picture may have"))
                << c.name;
        }
    }
}

// A picture taller (or wider) than 32,767 pixels, as a long scrolling
// capture is, renders with its effects as a short one does: the rows around
// 32,767 come out as the same rows of a short piece cut from it, so no
// filter that reads a neighbourhood leaves a seam there.
TEST(DocumentRendererTest, ALongPictureRendersAsItsShortPiecesDo)
{
    // Detail along the long side that every effect visibly changes; `along`
    // runs down the page (or across it for a wide picture).
    const auto point
        = [](bool tall, int along, int across) { return tall ? QPoint(across, along) : QPoint(along, across); };
    const auto rect = [](bool tall, double along, double across, double length, double breadth) {
        return tall ? Rect {across, along, breadth, length} : Rect {along, across, length, breadth};
    };
    const auto effect = [](EffectAnnotation e, Rect r) {
        e.rect = r;
        return e;
    };
    EffectAnnotation spotlight;
    spotlight.effectType = EffectType::spotlight;
    spotlight.style.dimmingOpacity = 0.6;
    spotlight.style.cornerRadius = 8;
    EffectAnnotation highlight;
    highlight.effectType = EffectType::highlight;
    highlight.style.highlightColor = Color::rgb(1, 0.9, 0);
    highlight.style.highlightOpacity = 0.4;
    // The blur rounds a little differently where it starts elsewhere in
    // memory, and a pixellation's grain follows the place in the picture; a
    // seam would differ by far more. (A secure blur's noise is drawn for its
    // place in the picture, so a piece cannot stand in for it; it blurs as
    // the smooth blur does.)
    const struct {
        const char *name;
        EffectAnnotation effect;
        int tolerance;
    } cases[] = {
        {"smooth blur", obscuring(ObfuscateMode::blurSmooth, {}, 12), 1},
        {"pixellation", obscuring(ObfuscateMode::pixelate, {}, 9), 6},
        {"blackout", obscuring(ObfuscateMode::blackout, {}, 1), 0},
        {"highlight", highlight, 0},
        {"spotlight", spotlight, 0},
    };
    // The piece: 400 pixels from 32,567 on, the effects well inside it.
    const int start = 32567;
    for (const bool tall : {true, false}) {
        QImage picture(tall ? QSize(40, 40000) : QSize(40000, 40), QImage::Format_RGB32);
        for (int along = 0; along < 40000; ++along)
            for (int across = 0; across < 40; ++across)
                picture.setPixel(point(tall, along, across),
                    qRgb((along * 37) % 256, (across * 6 + along / 3) % 256, ((along / 9) % 2) * 200));
        const QRect pieceRect = tall ? QRect(0, start, 40, 400) : QRect(start, 0, 400, 40);
        const QImage piece = picture.copy(pieceRect);
        for (const auto &c : cases) {
            EditorState whole = documentOn(picture);
            whole.list<EffectAnnotation>() = {effect(c.effect, rect(tall, 32700, 4, 140, 30))};
            EditorState part = documentOn(piece);
            part.list<EffectAnnotation>() = {effect(c.effect, rect(tall, 32700 - start, 4, 140, 30))};
            const QImage rendered = test::finalPicture(whole, test::fixedNoise());
            const QImage expected = test::finalPicture(part, test::fixedNoise());
            ASSERT_EQ(rendered.size(), picture.size()) << c.name;
            EXPECT_NE(expected, piece.convertToFormat(expected.format())) << c.name;
            EXPECT_LE(largestDifference(rendered.copy(pieceRect), expected), c.tolerance)
                << c.name << (tall ? ", tall" : ", wide");
        }
    }
}

// The frame of a tall picture: the shadow along its long side and the
// blurred backdrop are the same on every row, across row 32,767, as beside
// a short picture.
TEST(DocumentRendererTest, ATallPicturesShadowAndBackdropRunEvenlyAlongIt)
{
    // Columns of colour: its blurred backdrop does not change down the page.
    const auto striped = [](int height) {
        QImage picture(40, height, QImage::Format_RGB32);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < height; ++y)
                picture.setPixel(x, y, qRgb(x * 6, 250 - x * 6, (x / 8) * 60));
        return picture;
    };
    const auto framed = [](const QImage &screenshot, const BackgroundStyle &background) {
        EditorState state = documentOn(screenshot);
        state.canvas.padding = 30;
        state.canvas.background = background;
        state.shadow = ShadowState {true, {4, 0}, 8, 0.6f, Color::black()};
        state.image.cornerRadius = 6;
        return state;
    };
    const QImage tall = striped(40000);
    const QImage shortOne = striped(400);
    for (const BackgroundStyle &background :
        {BackgroundStyle::solid(Color::white()), BackgroundStyle::blurred(BlurIntensity::light)}) {
        const QImage rendered = test::finalPicture(framed(tall, background), test::fixedNoise());
        const QImage expected = test::finalPicture(framed(shortOne, background), test::fixedNoise());
        ASSERT_EQ(rendered.size(), QSize(100, 40060));
        const QImage middle = expected.copy(0, 230, 100, 1);
        // The shadow is there, to the right of the screenshot.
        EXPECT_NE(middle.pixel(75, 0), middle.pixel(95, 0));
        for (int y = 1000; y < 39000; y += (y > 32700 && y < 32840 ? 1 : 61))
            ASSERT_EQ(rendered.copy(0, y, 100, 1), middle) << "row " << y;
    }
}

// The annotations sit on the screenshot as drawn: image point (0, 0) is the
// screenshot's top-left corner even with room added below it.
TEST(DocumentRendererTest, AnnotationsFollowTheScreenshot)
{
    EditorState state = documentOn(sampleScreenshot());
    state.canvas.padding = 10;
    state.canvas.alignment = ImageAlignment::top;
    state.canvas.aspectRatio = AspectRatio::portrait;
    state.canvas.background = BackgroundStyle::solid(Color::white());
    CounterAnnotation counter;
    counter.position = {0, 0};
    counter.style.size = 10;
    counter.style.strokeWidth = 0;
    counter.style.color = Color::rgb(0, 0, 1);
    state.list<CounterAnnotation>() = {counter};
    const QImage picture = test::finalPicture(state, test::fixedNoise());
    const QPoint corner = CanvasLayout::of(state).imageRect.topLeft();
    EXPECT_EQ(corner, QPoint(10, 10));
    EXPECT_EQ(picture.pixel(corner + QPoint(2, 2)), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(corner + QPoint(-3, -3)), qRgb(0, 0, 255)); // over the padding
}

// The text of a box is wrapped as the box says, so it stays inside the box
// in the file as on the canvas.
TEST(DocumentRendererTest, TextStaysInsideItsWrappedBox)
{
    EditorState state = documentOn(sampleScreenshot({200, 150}));
    state.image.image.fill(Qt::white);
    TextAnnotation text;
    text.position = {10, 10};
    text.text = QStringLiteral("A sentence long enough to need several lines in a narrow box");
    text.userWidth = 120;
    text.style.textColor = Color::black();
    text.style.fontSize = 14;
    state.list<TextAnnotation>() = {text};
    const QImage picture = test::finalPicture(state, test::fixedNoise());
    const QRect box = text.boundingRect().toQRectF().toAlignedRect();
    const Ink ink = inkAround(picture, box, qRgb(255, 255, 255));
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(ink.outside, 0) << writeForInspection(picture, QStringLiteral("wrapped-text")).toStdString();
    EXPECT_GT(box.height(), 40); // several lines
}

// The drawing is shared out over the cores in bands of rows; the bands meet
// without seams, so the picture is the one a single thread draws.
TEST(DocumentRendererTest, BandsOfRowsDrawTheSamePictureAsOneThread)
{
    EditorState state = documentOn(sampleScreenshot({900, 700}));
    state.canvas.padding = 30;
    state.canvas.background
        = BackgroundStyle::gradient(GradientConfig::radial({Color::systemYellow(), Color::systemBlue()}, {0.4, 0.6}));
    state.image.cornerRadius = 20;
    state.shadow = {true, {4, 8}, 20, 0.5f, Color::black()};
    state.list<EffectAnnotation>() = {blur({100, 100, 300, 250}, 12)};
    for (int i = 0; i < 6; ++i) {
        ArrowAnnotation arrow;
        arrow.startPoint = {50.0 + 130 * i, 40};
        arrow.endPoint = {120.0 + 130 * i, 660};
        arrow = arrow.withVariant(CaseList<ArrowVariant>::cases[std::size_t(i % 4)]);
        state.list<ArrowAnnotation>().append(arrow);
        TextAnnotation text;
        text.position = {40.0 + 140 * i, 60.0 + 100 * i};
        text.text = QStringLiteral("Several words over the edges of the bands");
        text.userWidth = 120;
        text.style.backgroundColor = Color::rgb(1, 1, 1, 0.7);
        state.list<TextAnnotation>().append(text);
        CounterAnnotation counter;
        counter.position = {80.0 + 130 * i, 90.0 + 95 * i};
        counter.number = i + 1;
        state.list<CounterAnnotation>().append(counter);
    }
    const QImage shared = test::finalPicture(state, test::fixedNoise());
    const int before = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QImage single = test::finalPicture(state, test::fixedNoise());
    QThreadPool::globalInstance()->setMaxThreadCount(before);
    const PictureDifference d = comparePictures(shared, single);
    EXPECT_EQ(d.differingPixels, 0) << "largest difference " << d.maxChannel << "; "
                                    << writeForInspection(shared, QStringLiteral("bands")).toStdString();
}
