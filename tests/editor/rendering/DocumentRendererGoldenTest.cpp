/*
 * Renders small documents through test::finalPicture with fixed noise and compares each picture by
 * case name with its stored golden through matchesGolden. expectGoldens runs a list of named
 * edits, each applied to a fresh framed document, so no case sees another's changes.
 * ArrowHeadsFitTheirArrows instead builds its documents on plain pictures of its own sizes.
 * Helpers build the arrows, texts and the wallpaper file that the cases reuse. Text and counter
 * cases pass a looser tolerance and a number of allowed pixels; all other cases keep the defaults.
 */
#include "RenderingTestSupport.h"

#include "support/FinalPicture.h"
#include "support/FixedNoise.h"
#include "support/GoldenPicture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace framelark;
using namespace framelark::test;

// Golden pictures of small documents, one per case: every background, the
// alignments in room added by a ratio, the frame (inset band, border plate,
// corners, shadow), the effects and every annotation kind in its variants.
// Set FRAMELARK_UPDATE_GOLDEN=1 to write them anew, then look at them.

namespace {

using Edit = std::function<void(EditorState &)>;

// name is both the failure message and the golden's file name given to matchesGolden; edit changes
// the framed document before it is rendered.
struct Case {
    const char *name;
    Edit edit;
};

// The sample screenshot on a 16-pixel grey padding.
EditorState framed()
{
    // Every expectGoldens case starts from this state, so an edit sees padding 16 and a solid grey
    // background unless it sets its own.
    EditorState state = documentOn(sampleScreenshot());
    state.canvas.padding = 16;
    state.canvas.background = BackgroundStyle::solid(Color::rgb(0.55, 0.6, 0.65));
    return state;
}

QString wallpaperFile()
{
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("wallpaper.png"));
    // The picture is written only when it is not already in the test temp folder, so every later
    // call returns the same file without writing it again.
    if (!QFileInfo::exists(path)) {
        // A 200 x 100 picture whose red rises with x, whose green falls 2 per row from 255 to 57,
        // and whose blue, (x + y) % 256, wraps past 255 toward the lower right.
        QImage picture(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixel(x, y, qRgb(x, 255 - 2 * y, (x + y) % 256));
        picture.save(path);
    }
    return path;
}

// Each case gets its own state from framed() before its edit runs. tolerance and allowedPixels go
// to matchesGolden unchanged; they default to 1 and 0, and the text cases raise them to 64 and 40.
void expectGoldens(const std::vector<Case> &cases, int tolerance = 1, qint64 allowedPixels = 0)
{
    for (const Case &c : cases) {
        EditorState state = framed();
        c.edit(state);
        EXPECT_TRUE(matchesGolden(test::finalPicture(state, test::fixedNoise()), goldenFolder(),
            QString::fromLatin1(c.name), tolerance, allowedPixels));
    }
}

// All arrows built here share line width 4 and head size 14; the variant is applied last, through
// withVariant, after the end points are set.
ArrowAnnotation arrow(ArrowVariant variant, Point start, Point end)
{
    ArrowAnnotation a;
    a.startPoint = start;
    a.endPoint = end;
    a.style.lineWidth = 4;
    a.style.headSize = 14;
    a = a.withVariant(variant);
    return a;
}

// Black text with font size 11 and padding 3; callers change its size, width or background
// afterwards.
TextAnnotation text(const QString &content, Point at, TextAlignment alignment)
{
    TextAnnotation t;
    t.text = content;
    t.position = at;
    t.style.fontSize = 11;
    t.style.padding = 3;
    t.style.alignment = alignment;
    t.style.textColor = Color::black();
    return t;
}

} // namespace

TEST(DocumentRendererGoldenTest, Backgrounds)
{
    // The file is created before the case list so the custom-wallpaper lambda can capture its path
    // by reference; the lambdas run inside expectGoldens while the path is still alive.
    const QString wallpaper = wallpaperFile();
    expectGoldens({
        {"background-solid", [](EditorState &) {}},
        {"background-linear-0",
            [](EditorState &s) {
                // The same two colours at angles 0 and 90, so these two goldens differ only in the
                // gradient's direction.
                s.canvas.background
                    = BackgroundStyle::gradient(GradientConfig::linear({Color::systemBlue(), Color::systemPink()}, 0));
            }},
        {"background-linear-90",
            [](EditorState &s) {
                s.canvas.background
                    = BackgroundStyle::gradient(GradientConfig::linear({Color::systemBlue(), Color::systemPink()}, 90));
            }},
        {"background-linear-45-three-stops",
            [](EditorState &s) {
                s.canvas.background = BackgroundStyle::gradient(GradientConfig::linear(
                    {Color::rgb(1.0, 0.6, 0.4), Color::rgb(1.0, 0.35, 0.5), Color::rgb(0.55, 0.23, 0.6)}, 45));
            }},
        {"background-radial",
            [](EditorState &s) {
                s.canvas.background = BackgroundStyle::gradient(GradientConfig::radial(
                    {Color::systemYellow(), Color::systemOrange(), Color::systemRed()}, {0.5, 0.3}));
            }},
        {"background-wallpaper",
            [&](EditorState &s) {
                s.canvas.background
                    = BackgroundStyle::wallpaper({WallpaperSource::custom(QUrl::fromLocalFile(wallpaper))});
            }},
        {"background-wallpaper-missing",
            [](EditorState &s) {
                // A system wallpaper whose file does not exist; the golden records what the
                // renderer draws in its place.
                s.canvas.background = BackgroundStyle::wallpaper(
                    {WallpaperSource::system(QUrl::fromLocalFile(QStringLiteral("/nonexistent/desktop.png")))});
            }},
        {"background-blurred-light",
            [](EditorState &s) { s.canvas.background = BackgroundStyle::blurred(BlurIntensity::light); }},
        {"background-blurred-heavy",
            [](EditorState &s) { s.canvas.background = BackgroundStyle::blurred(BlurIntensity::heavy); }},
        {"background-transparent", [](EditorState &s) { s.canvas.background = BackgroundStyle::transparent(); }},
    });
}

TEST(DocumentRendererGoldenTest, AlignmentsAndRatios)
{
    // Returns an edit that sets only the alignment and the ratio, leaving the framed padding and
    // background as they are.
    const auto place = [](ImageAlignment alignment, AspectRatio ratio) {
        return [=](EditorState &s) {
            s.canvas.alignment = alignment;
            s.canvas.aspectRatio = ratio;
        };
    };
    expectGoldens({
        {"align-topLeading-16x9", place(ImageAlignment::topLeading, AspectRatio::widescreen)},
        {"align-center-16x9", place(ImageAlignment::center, AspectRatio::widescreen)},
        {"align-trailing-1x1", place(ImageAlignment::trailing, AspectRatio::square)},
        {"align-top-9x16", place(ImageAlignment::top, AspectRatio::portrait)},
        {"align-bottomTrailing-4x3", place(ImageAlignment::bottomTrailing, AspectRatio::standard)},
        {"padding-fractional", [](EditorState &s) { s.canvas.padding = 9.5; }},
    });
}

TEST(DocumentRendererGoldenTest, Frame)
{
    expectGoldens({
        {"frame-inset-custom",
            [](EditorState &s) {
                s.canvas.inset.width = 6;
                s.canvas.inset.colorMode = InsetColorMode::custom(Color::rgb(0.95, 0.9, 0.7));
            }},
        {"frame-inset-found",
            [](EditorState &s) {
                // Unlike the case above, no colour mode is set here: only the inset width and
                // primaryColor change.
                s.canvas.inset.width = 6;
                s.canvas.inset.primaryColor = Color::rgb(0.2, 0.25, 0.3);
            }},
        {"frame-border",
            [](EditorState &s) {
                s.image.borderWidth = 3;
                s.image.borderColor = Color::white();
            }},
        {"frame-rounded",
            [](EditorState &s) {
                // The inset band, the border and a corner radius of 10 together, so one golden
                // shows all three meeting at the corners.
                s.canvas.inset.width = 4;
                s.canvas.inset.colorMode = InsetColorMode::custom(Color::white());
                s.image.borderWidth = 2;
                s.image.borderColor = Color::rgb(0.2, 0.2, 0.2);
                s.image.cornerRadius = 10;
            }},
        {"frame-shadow",
            [](EditorState &s) {
                // Both shadow cases switch to a near-white background instead of the framed grey.
                s.canvas.background = BackgroundStyle::solid(Color::rgb(0.95, 0.95, 0.95));
                s.image.cornerRadius = 6;
                s.shadow = {true, {3, 6}, 12, 0.6f, Color::black()};
            }},
        {"frame-shadow-sharp",
            [](EditorState &s) {
                s.canvas.background = BackgroundStyle::solid(Color::rgb(0.95, 0.95, 0.95));
                s.shadow = {true, {4, 4}, 0, 0.5f, Color::systemBlue()};
            }},
    });
}

TEST(DocumentRendererGoldenTest, Effects)
{
    // Returns an edit that replaces the whole effect list with the given effects, which the lambda
    // holds by copy.
    const auto with
        = [](QList<EffectAnnotation> effects) { return [=](EditorState &s) { s.list<EffectAnnotation>() = effects; }; };
    EffectAnnotation yellow;
    yellow.effectType = EffectType::highlight;
    yellow.rect = {8, 20, 40, 10};
    yellow.style.highlightColor = Color::systemYellow();
    yellow.style.highlightOpacity = 0.4;
    EffectAnnotation spot;
    spot.effectType = EffectType::spotlight;
    spot.rect = {10, 12, 30, 24};
    spot.style.dimmingOpacity = 0.6;
    spot.style.cornerRadius = 6;
    // The pixelate rectangle is 28.5 high and the blackout starts at 30.5, 4.5, so these goldens
    // also fix how part-pixel edges are drawn.
    expectGoldens({
        {"effect-blur-smooth", with({obscuring(ObfuscateMode::blurSmooth, {4, 10, 40, 28}, 5, 11)})},
        {"effect-blur-secure", with({obscuring(ObfuscateMode::blurSecure, {4, 10, 40, 28}, 15, 11)})},
        {"effect-pixelate", with({obscuring(ObfuscateMode::pixelate, {4, 10, 40, 28.5}, 8, 11)})},
        {"effect-blackout", with({obscuring(ObfuscateMode::blackout, {30.5, 4.5, 20, 12}, 1, 11)})},
        {"effect-highlight", with({yellow})},
        {"effect-spotlight", with({spot})},
        {"effect-rounded-corner",
            [](EditorState &s) {
                // A blackout over the screenshot's top-left 20 x 20 under a corner radius of 12,
                // so the effect meets the rounded corner.
                s.image.cornerRadius = 12;
                s.list<EffectAnnotation>() = {obscuring(ObfuscateMode::blackout, {0, 0, 20, 20}, 1, 11)};
            }},
    });
}

TEST(DocumentRendererGoldenTest, ArrowsShapesAndLines)
{
    // Bent through the control point at (30, 10), above both end points.
    ArrowAnnotation bent = arrow(ArrowVariant::standard, {6, 40}, {58, 30});
    bent.cp1 = Point {30, 10};
    // The same bend with a head at each end.
    ArrowAnnotation bentTwin = bent.withVariant(ArrowVariant::doubleHeaded);
    ArrowAnnotation translucent = arrow(ArrowVariant::standard, {6, 6}, {58, 42});
    translucent.style.opacity = 0.3;
    ShapeAnnotation rectangle;
    rectangle.rect = {6, 8, 30, 20};
    rectangle.style.lineWidth = 4;
    ShapeAnnotation ellipse;
    ellipse.rect = {20, 18, 40, 26};
    ellipse.shapeType = ShapeType::ellipse;
    ellipse.style = {Color::systemBlue(), 3, 0.5};
    LineAnnotation line;
    // The line starts at x = -12, left of the screenshot inside the 16-pixel padding, so part of
    // it is drawn on the padding.
    line.startPoint = {-12, 44};
    line.endPoint = {70, 4};
    line.style = {Color::systemGreen(), 5, 1};
    expectGoldens({
        {"arrow-standard",
            [](EditorState &s) {
                // Standard, fancy and double-headed arrows share the same end points, so their
                // goldens differ only in variant.
                s.list<ArrowAnnotation>() = {arrow(ArrowVariant::standard, {6, 40}, {58, 8})};
            }},
        {"arrow-fancy",
            [](EditorState &s) {
                s.list<ArrowAnnotation>() = {arrow(ArrowVariant::fancy, {6, 40}, {58, 8})};
            }},
        {"arrow-curved",
            [](EditorState &s) {
                s.list<ArrowAnnotation>() = {arrow(ArrowVariant::curved, {6, 40}, {58, 30})};
            }},
        {"arrow-double",
            [](EditorState &s) {
                s.list<ArrowAnnotation>() = {arrow(ArrowVariant::doubleHeaded, {6, 40}, {58, 8})};
            }},
        {"arrow-bent", [=](EditorState &s) { s.list<ArrowAnnotation>() = {bent}; }},
        {"arrow-bent-double", [=](EditorState &s) { s.list<ArrowAnnotation>() = {bentTwin}; }},
        {"arrow-opacity-not-applied", [=](EditorState &s) { s.list<ArrowAnnotation>() = {translucent}; }},
        {"shapes",
            [=](EditorState &s) {
                s.list<ShapeAnnotation>() = {rectangle, ellipse};
            }},
        {"line-over-padding", [=](EditorState &s) { s.list<LineAnnotation>() = {line}; }},
        // Arrows under shapes under lines.
        {"order-arrow-shape-line",
            [=](EditorState &s) {
                // A straight arrow across the screenshot's whole width at y = 24, so the rectangle
                // and the line drawn after it cross it.
                s.list<ArrowAnnotation>() = {arrow(ArrowVariant::standard, {0, 24}, {64, 24})};
                s.list<ShapeAnnotation>() = {rectangle};
                s.list<LineAnnotation>() = {line};
            }},
    });
}

// Text is drawn by the system's font, which may render a few edge pixels
// differently between font library versions: a loose tolerance on few
// pixels.
TEST(DocumentRendererGoldenTest, CountersAndTexts)
{
    // All counters are 20 in size; only position, number, format and stroke width vary.
    const auto counterAt = [](Point at, qint64 number, CounterFormat format, double stroke) {
        CounterAnnotation c;
        c.position = at;
        c.number = number;
        c.format = format;
        c.style.size = 20;
        c.style.strokeWidth = stroke;
        return c;
    };
    TextAnnotation wrapped = text(QStringLiteral("wrapped into its box"), {4, 4}, TextAlignment::left);
    // Limits the box to a user width of 60 for text longer than it.
    wrapped.userWidth = 60;
    // The box is at least 100 wide: centred over the screenshot.
    TextAnnotation backed = text(QStringLiteral("Note"), {-21, 14}, TextAlignment::center);
    backed.style.backgroundColor = Color::rgb(1, 1, 0.6);
    expectGoldens(
        {
            {"counters",
                [=](EditorState &s) {
                    // Numbers 1, 2, 4, 27 and 12 in arabic, upper-letter, roman, lower-letter and
                    // arabic form, with stroke widths 2, 2, 0, 2 and 1.
                    s.list<CounterAnnotation>() = {counterAt({12, 12}, 1, CounterFormat::arabic, 2),
                        counterAt({36, 12}, 2, CounterFormat::upperLetter, 2),
                        counterAt({12, 36}, 4, CounterFormat::roman, 0),
                        counterAt({36, 36}, 27, CounterFormat::lowerLetter, 2),
                        counterAt({60, 24}, 12, CounterFormat::arabic, 1)};
                }},
            {"text-alignments",
                [](EditorState &s) {
                    // Each box is forced to 58 x 16 with padding 1, and the three boxes stack at y
                    // = 0, 16 and 32, so only their alignment differs.
                    const auto boxed = [](TextAnnotation t) {
                        t.size = Size {58, 16};
                        t.style.padding = 1;
                        return t;
                    };
                    s.list<TextAnnotation>() = {boxed(text(QStringLiteral("left"), {3, 0}, TextAlignment::left)),
                        boxed(text(QStringLiteral("centre"), {3, 16}, TextAlignment::center)),
                        boxed(text(QStringLiteral("right"), {3, 32}, TextAlignment::right))};
                }},
            {"text-wrapped", [=](EditorState &s) { s.list<TextAnnotation>() = {wrapped}; }},
            {"text-background", [=](EditorState &s) { s.list<TextAnnotation>() = {backed}; }},
            {"text-two-lines",
                [](EditorState &s) {
                    // An explicit newline in the content gives two lines.
                    s.list<TextAnnotation>() = {text(QStringLiteral("one\ntwo"), {4, 4}, TextAlignment::left)};
                }},
        },
        64, 40);
}

// Heads that fit their arrows, on pictures large enough to see them: an
// arrow shorter than its head gets a smaller head of the same shape (not one
// reaching behind its start), a short double arrow two small heads with a
// shaft between (not an X), a long curved arrow the head its style asks for
// (not a needle growing with its length), and a control point on an end point
// a head that points the way the arrow goes.
TEST(DocumentRendererGoldenTest, ArrowHeadsFitTheirArrows)
{
    // A flat light-grey picture of the case's size, so each arrow is drawn on the document's own
    // picture rather than on the framed sample.
    const auto plain = [](QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(238, 240, 244));
        return picture;
    };
    // Sets the variant directly, not through withVariant, and takes line width and head size per
    // case.
    const auto styled = [](ArrowVariant variant, Point start, Point end, double lineWidth, double headSize) {
        ArrowAnnotation a;
        a.startPoint = start;
        a.endPoint = end;
        a.variant = variant;
        a.style.lineWidth = lineWidth;
        a.style.headSize = headSize;
        return a;
    };
    // Spans 600 pixels with both control points 190 above the end points; its head size 24 gives a
    // head 0.65 x 24 = 15.6 long whatever the curve's length.
    ArrowAnnotation longCurve = styled(ArrowVariant::curved, {20, 200}, {620, 200}, 6, 24);
    longCurve.cp1 = Point {150, 10};
    longCurve.cp2 = Point {490, 10};
    // The bend point lies on the end point, so the quadratic has no tangent there.
    ArrowAnnotation bentOnEnd = styled(ArrowVariant::standard, {20, 150}, {110, 30}, 6, 30);
    bentOnEnd.cp1 = bentOnEnd.endPoint;
    // Double-headed, with the bend point on the start point, so the start head meets the same case
    // as the end above.
    ArrowAnnotation bentOnStart = styled(ArrowVariant::doubleHeaded, {130, 150}, {220, 30}, 6, 30);
    bentOnStart.cp1 = bentOnStart.startPoint;
    ArrowAnnotation curveOnEnd = styled(ArrowVariant::curved, {240, 150}, {340, 40}, 6, 30);
    curveOnEnd.cp1 = Point {250, 40};
    // The second control point lies on the end point, so the curve arrives along the line from the
    // first control point at (250, 40).
    curveOnEnd.cp2 = curveOnEnd.endPoint;
    const struct {
        const char *name;
        QSize size;
        QList<ArrowAnnotation> arrows;
    } cases[] = {
        {"arrow-short", {160, 120}, {styled(ArrowVariant::standard, {60, 72}, {84, 54}, 8, 60)}},
        {"arrow-short-double", {160, 120}, {styled(ArrowVariant::doubleHeaded, {52, 60}, {108, 60}, 8, 60)}},
        {"arrow-long-curved", {640, 240}, {longCurve}},
        {"arrow-control-on-end", {360, 180}, {bentOnEnd, bentOnStart, curveOnEnd}},
    };
    // Each case renders on its own plain picture, and only tolerance 1 is passed to matchesGolden.
    for (const auto &c : cases) {
        EditorState state = documentOn(plain(c.size));
        state.list<ArrowAnnotation>() = c.arrows;
        EXPECT_TRUE(matchesGolden(test::finalPicture(state, test::fixedNoise()), goldenFolder(),
            QString::fromLatin1(c.name), 1));
    }
}
