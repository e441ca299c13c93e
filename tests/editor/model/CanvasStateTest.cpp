/*
 * Checks the canvas that frames an image. Its output size is the image, or the auto-balance crop
 * while one with both sides set is active, plus padding and inset on every side, then enlarged to
 * the aspect ratio. imageOrigin places the image or crop inside that size by the alignment. The
 * remaining tests pin what a new canvas takes from the document defaults, exact equality and the
 * with-builders, even gradient stops, background styles with their descriptions, enum raw values
 * and luminance classes.
 */
#include "editor/model/CanvasState.h"
#include "editor/model/AspectRatio.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/BackgroundType.h"
#include "editor/model/BlurIntensity.h"
#include "editor/model/GradientConfig.h"
#include "editor/model/ImageAlignment.h"
#include "editor/model/InsetColorContext.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Builds a canvas for the image from empty defaults, then sets padding, inset width and ratio
// directly.
CanvasState canvas(Size image, double padding, double insetWidth, AspectRatio ratio)
{
    CanvasState c = CanvasState::forImage(image, {});
    c.padding = padding;
    c.inset.width = insetWidth;
    c.aspectRatio = ratio;
    return c;
}

} // namespace

// 800 x 600 with padding 40 on each side gives 880 x 680. Each ratio here enlarges one side and
// keeps the other. Square raises the height to 880 and portrait raises it to 880 / 0.5625.
// Widescreen and standard widen from the 680 height.
TEST(CanvasStateTest, OutputSizeAddsMarginsAndOnlyEnlargesToTheRatio)
{
    const struct {
        AspectRatio ratio;
        Size expected;
    } cases[] = {
        {AspectRatio::automatic, {880, 680}},
        {AspectRatio::square, {880, 880}},
        {AspectRatio::portrait, {880, 880 / 0.5625}},
        {AspectRatio::widescreen, {680 * (16.0 / 9.0), 680}},
        {AspectRatio::standard, {680 * (4.0 / 3.0), 680}},
    };
    for (const auto &c : cases) {
        const Size out = canvas({800, 600}, 40, 0, c.ratio).outputSize();
        EXPECT_DOUBLE_EQ(out.width, c.expected.width) << rawValue(c.ratio).toStdString();
        EXPECT_DOUBLE_EQ(out.height, c.expected.height) << rawValue(c.ratio).toStdString();
    }
}

TEST(CanvasStateTest, OutputSizeUsesTheCropOnlyWhileAutoBalanceHasOne)
{
    // The margin is padding plus inset, 20 + 10 on each side, so 60 is added to each dimension.
    CanvasState c = canvas({800, 600}, 20, 10, AspectRatio::standard);
    c.autoBalance = true;
    c.autoBalanceCropRect = {10, 10, 500, 300};
    // 500 x 300 + 60 = 560 x 360, wider than 4:3, so the height grows.
    EXPECT_EQ(c.outputSize(), (Size {560, 420}));

    c.aspectRatio = AspectRatio::automatic;
    // A crop with zero width or zero height is ignored and the whole image is used: 800 + 60 by
    // 600 + 60.
    for (const Rect crop : {Rect {10, 10, 0, 300}, Rect {10, 10, 500, 0}}) {
        c.autoBalanceCropRect = crop;
        EXPECT_EQ(c.outputSize(), (Size {860, 660}));
    }
    c.autoBalanceCropRect = {10, 10, 500, 300};
    // With auto-balance off, even a valid crop is ignored.
    c.autoBalance = false;
    EXPECT_EQ(c.outputSize(), (Size {860, 660}));
}

TEST(CanvasStateTest, OutputSizeAtExactRatioAndDegenerateSizes)
{
    // An image already at 4:3 is left as it is. A zero-height image squared takes its width as the
    // height. A negative padding that would give 10 - 40 = -30 yields 0 x 0, not a negative size.
    EXPECT_EQ(canvas({400, 300}, 0, 0, AspectRatio::standard).outputSize(), (Size {400, 300}));
    EXPECT_EQ(canvas({0, 0}, 0, 0, AspectRatio::square).outputSize(), (Size {0, 0}));
    EXPECT_EQ(canvas({100, 0}, 0, 0, AspectRatio::square).outputSize(), (Size {100, 100}));
    EXPECT_EQ(canvas({10, 10}, -20, 0, AspectRatio::automatic).outputSize(), (Size {0, 0}));
}

TEST(CanvasStateTest, NewCanvasTakesOnlyBackgroundPaddingAndAutoBalanceFromDefaults)
{
    // cornerRadius is set here too, but only background, padding and auto-balance are checked as
    // taken over. Every other field checked must keep its fresh default.
    DocumentDefaults defaults;
    defaults.backgroundStyle = BackgroundStyle::blurred(BlurIntensity::heavy);
    defaults.padding = 48;
    defaults.autoBalance = true;
    defaults.cornerRadius = 12;
    const CanvasState c = CanvasState::forImage({1200, 800}, defaults);
    EXPECT_EQ(c.imageSize, (Size {1200, 800}));
    EXPECT_EQ(c.background, BackgroundStyle::blurred(BlurIntensity::heavy));
    EXPECT_EQ(c.padding, 48);
    EXPECT_TRUE(c.autoBalance);
    EXPECT_EQ(c.alignment, ImageAlignment::center);
    EXPECT_EQ(c.aspectRatio, AspectRatio::automatic);
    EXPECT_EQ(c.autoBalanceCropRect, Rect {});
    EXPECT_EQ(c.inset, InsetState {});
    EXPECT_EQ(c.inset.width, 0);
    EXPECT_TRUE(c.inset.colorMode.is<InsetColorMode::Automatic>());
    EXPECT_FALSE(c.inset.primaryColor);
    EXPECT_FALSE(c.inset.colorContext);
}

TEST(CanvasStateTest, EqualityComparesEveryField)
{
    const CanvasState base = CanvasState::forImage({100, 100}, {});
    EXPECT_EQ(base, CanvasState::forImage({100, 100}, {}));
    EXPECT_NE(base, base.withPadding(1));
    // A crop height of 1e-9 is enough to differ, so rect fields compare exactly.
    EXPECT_NE(base, base.withAutoBalanceCropRect({0, 0, 0, 1e-9}));
    EXPECT_NE(base, base.withAlignment(ImageAlignment::top));
    EXPECT_NE(base, base.withAspectRatio(AspectRatio::square));
    EXPECT_NE(base, base.withAutoBalance(true));
    EXPECT_NE(base, base.withBackground(BackgroundStyle::solid(Color::white())));
    InsetState inset;
    inset.primaryColor = Color::black();
    EXPECT_NE(base, base.withInset(inset));
    // A builder changes only its own field.
    EXPECT_EQ(base.withPadding(7).withPadding(base.padding), base);
}

TEST(CanvasStateTest, GradientFactoriesSpreadStopsEvenly)
{
    // n colours give stops at i / (n - 1), so four colours land at 0, 1/3, 2/3 and 1. A single
    // colour sits at 0, and no colours give no stops.
    const auto four = GradientConfig::linear({Color::plainRed(), Color::white(), Color::black(), Color::white()}, 30);
    ASSERT_EQ(four.stops.size(), 4u);
    EXPECT_EQ(four.stops[0].location, 0.0);
    EXPECT_EQ(four.stops[1].location, 1.0 / 3.0);
    EXPECT_EQ(four.stops[2].location, 2.0 / 3.0);
    EXPECT_EQ(four.stops[3].location, 1.0);
    EXPECT_EQ(four.stops[0].color, Color::plainRed());
    EXPECT_EQ(four.type, GradientType::linear(30));

    const auto one = GradientConfig::radial({Color::plainRed()}, {0.2, 0.8});
    ASSERT_EQ(one.stops.size(), 1u);
    EXPECT_EQ(one.stops[0].location, 0.0);
    EXPECT_EQ(one.type, GradientType::radial({0.2, 0.8}));
    EXPECT_TRUE(GradientConfig::linear({}, 0).stops.empty());
}

TEST(CanvasStateTest, BackgroundEqualityByCaseAndPayload)
{
    // Hex FF8000 equals the components 1, 128 / 255 and 0 exactly.
    EXPECT_EQ(BackgroundStyle::solid(Color::fromHex(QStringLiteral("FF8000"))),
        BackgroundStyle::solid(Color::rgb(1.0, 128 / 255.0, 0)));
    EXPECT_NE(BackgroundStyle::blurred(BlurIntensity::light), BackgroundStyle::blurred(BlurIntensity::heavy));
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));
    EXPECT_NE(BackgroundStyle::gradient(GradientConfig::linear({Color::plainRed()}, 0)),
        BackgroundStyle::wallpaper({WallpaperSource::system(url)}));
    EXPECT_NE(BackgroundStyle::wallpaper({WallpaperSource::system(url)}),
        BackgroundStyle::wallpaper({WallpaperSource::custom(url)}));
    // A default-constructed background is transparent.
    EXPECT_EQ(BackgroundStyle::transparent(), BackgroundStyle {});
    EXPECT_NE(GradientConfig::linear({Color::plainRed(), Color::white()}, 0),
        GradientConfig::linear({Color::plainRed(), Color::white(), Color::white()}, 0));
    EXPECT_NE(GradientType::linear(45), GradientType::radial({45, 45}));
}

TEST(CanvasStateTest, BackgroundDescriptionNamesCaseAndPayload)
{
    EXPECT_EQ(BackgroundStyle::transparent().description(), QStringLiteral("transparent"));
    // Descriptions name the case and its payload: the colour as upper-case hex, the blur by its
    // raw value.
    EXPECT_EQ(BackgroundStyle::solid(Color::plainRed()).description(), QStringLiteral("solid(#FF0000)"));
    EXPECT_EQ(BackgroundStyle::blurred(BlurIntensity::medium).description(), QStringLiteral("blurred(Medium)"));
    EXPECT_TRUE(BackgroundStyle::gradient(GradientConfig::linear({Color::plainRed()}, 45))
                    .description()
                    .startsWith(QStringLiteral("gradient(linear(angle: 45)")));
}

TEST(CanvasStateTest, RawValuesMatchExactly)
{
    // Raw values match only with the exact case.
    EXPECT_EQ(fromRawValue<BlurIntensity>(QStringLiteral("Medium")), BlurIntensity::medium);
    EXPECT_EQ(fromRawValue<BlurIntensity>(QStringLiteral("medium")), std::nullopt);
    EXPECT_EQ(rawValue(BlurIntensity::heavy), QStringLiteral("Heavy"));
    EXPECT_EQ(allCases<BlurIntensity>().size(), 3u);

    EXPECT_EQ(fromRawValue<AspectRatio>(QStringLiteral("Auto")), AspectRatio::automatic);
    EXPECT_EQ(fromRawValue<AspectRatio>(QStringLiteral("16:9")), AspectRatio::widescreen);
    EXPECT_EQ(fromRawValue<AspectRatio>(QStringLiteral("auto")), std::nullopt);
    EXPECT_EQ(allCases<AspectRatio>().front(), AspectRatio::automatic);
    EXPECT_EQ(allCases<AspectRatio>().back(), AspectRatio::portrait);

    // There are nine alignments, with center at index 4, the middle of the list.
    EXPECT_EQ(allCases<ImageAlignment>().size(), 9u);
    EXPECT_EQ(allCases<ImageAlignment>()[4], ImageAlignment::center);
    EXPECT_EQ(fromRawValue<ImageAlignment>(QStringLiteral("bottomTrailing")), ImageAlignment::bottomTrailing);
    EXPECT_EQ(fromRawValue<ImageAlignment>(QStringLiteral("Center")), std::nullopt);
}

TEST(CanvasStateTest, LuminanceAndItsClasses)
{
    EXPECT_DOUBLE_EQ(InsetColorContext::luminanceOf(Color::white()), 1.0);
    EXPECT_DOUBLE_EQ(InsetColorContext::luminanceOf(Color::rgb(0, 1, 0)), 0.7152);
    // The classes split at 0.4 and 0.6, with both bounds inside midTone; 0.61 is light and 0.39 is
    // dark.
    const struct {
        double luminance;
        BackgroundType type;
    } cases[] = {
        {0.6, BackgroundType::midTone},
        {0.4, BackgroundType::midTone},
        {0.61, BackgroundType::light},
        {0.39, BackgroundType::dark},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backgroundTypeForLuminance(c.luminance), c.type) << c.luminance;
    EXPECT_EQ(name(BackgroundType::midTone), QStringLiteral("midTone"));
}

TEST(CanvasStateTest, ImageOriginFollowsTheAlignmentWithinTheMargin)
{
    // 400 x 300 with padding 20: 440 x 340, or 440 x 440 when square.
    const struct {
        AspectRatio ratio;
        ImageAlignment alignment;
        Point expected;
    } cases[] = {
        {AspectRatio::automatic, ImageAlignment::center, {20, 20}},
        {AspectRatio::automatic, ImageAlignment::bottomTrailing, {20, 20}},
        {AspectRatio::square, ImageAlignment::center, {20, 70}},
        {AspectRatio::square, ImageAlignment::top, {20, 20}},
        {AspectRatio::square, ImageAlignment::bottom, {20, 120}},
        {AspectRatio::square, ImageAlignment::bottomTrailing, {20, 120}},
        {AspectRatio::square, ImageAlignment::leading, {20, 70}},
        // 16:9 widens the canvas: 340 x 16 / 9 = 604.4 wide.
        {AspectRatio::widescreen, ImageAlignment::trailing, {340 * 16.0 / 9.0 - 420, 20}},
        {AspectRatio::widescreen, ImageAlignment::topLeading, {20, 20}},
    };
    // In the square canvas the image is 400 wide in 440, so x stays at the 20 margin for every
    // alignment tested. Meanwhile y is 20 at top, (440 - 300) / 2 = 70 at center and 440 - 20 -
    // 300 = 120 at bottom. With automatic the canvas fits exactly, so every alignment lands on
    // (20, 20). Trailing on 16:9 gives 604.4 - 20 - 400 = 184.4.
    for (const auto &c : cases) {
        CanvasState canvas = CanvasState::forImage({400, 300}, {});
        canvas.padding = 20;
        canvas.aspectRatio = c.ratio;
        canvas.alignment = c.alignment;
        const Point origin = canvas.imageOrigin();
        EXPECT_DOUBLE_EQ(origin.x, c.expected.x) << rawValue(c.alignment).toStdString();
        EXPECT_DOUBLE_EQ(origin.y, c.expected.y) << rawValue(c.alignment).toStdString();
    }
}

TEST(CanvasStateTest, ImageOriginPlacesTheCropAndCountsTheInset)
{
    CanvasState canvas = CanvasState::forImage({400, 300}, {});
    canvas.padding = 10;
    canvas.inset.width = 5;
    canvas.aspectRatio = AspectRatio::square;
    canvas.alignment = ImageAlignment::bottomTrailing;
    canvas.autoBalance = true;
    // A crop without height is no crop: the whole image (430 x 430 canvas).
    canvas.autoBalanceCropRect = {0, 0, 200, 0};
    // The margin is padding plus inset, 15 a side. So bottomTrailing gives x = 430 - 15 - 400 = 15
    // and y = 430 - 15 - 300 = 115.
    EXPECT_EQ(canvas.imageOrigin(), (Point {15, 115}));
    // A 200 x 60 crop on a 230 x 230 canvas.
    canvas.autoBalanceCropRect = {50, 50, 200, 60};
    // The 200 x 60 crop plus 30 is 230 x 90, squared to 230, so bottom gives y = 230 - 15 - 60 =
    // 155. The origin is where the crop lands; the crop's own 50, 50 offset does not shift it.
    EXPECT_EQ(canvas.imageOrigin(), (Point {15, 155}));
    canvas.alignment = ImageAlignment::center;
    // Centred, y becomes (230 - 60) / 2 = 85, while x stays (230 - 200) / 2 = 15.
    EXPECT_EQ(canvas.imageOrigin(), (Point {15, 85}));
}
