#include "editor/model/AnnotationStyle.h"
#include "editor/model/AnnotationState.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/TextAnnotation.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace framelark;

// Compile-time grouping: effects and shapes are placed by a rectangle, arrows and lines by two
// ends, counters and texts by a point. Counter styles lack what CommonStyleProperties asks for;
// the other three style records have it.
static_assert(RectBasedAnnotation<EffectAnnotation> && RectBasedAnnotation<ShapeAnnotation>);
static_assert(LineBasedAnnotation<ArrowAnnotation> && LineBasedAnnotation<LineAnnotation>);
static_assert(PointBasedAnnotation<CounterAnnotation> && PointBasedAnnotation<TextAnnotation>);
static_assert(
    CommonStyleProperties<
        ArrowStyleProperties> && CommonStyleProperties<ShapeStyleProperties> && CommonStyleProperties<HighlightStyleProperties>);
static_assert(!CommonStyleProperties<CounterStyleProperties>);

TEST(AnnotationStyleTest, SharedDefaultsInFieldOrder)
{
    // Positional initialisation pins the declared order of the fields.
    EXPECT_EQ(ArrowStyleProperties::defaultStyle(),
        (ArrowStyleProperties {Color::systemRed(), 1.0, 15.0, 60.0, 0.5235987755982988}));
    EXPECT_EQ(ShapeStyleProperties::defaultStyle(), (ShapeStyleProperties {Color::systemRed(), 3.0, 1.0}));
    EXPECT_EQ(HighlightStyleProperties::defaultStyle(), (HighlightStyleProperties {Color::systemYellow(), 0.35}));
    EXPECT_EQ(CounterStyleProperties::defaultStyle(),
        (CounterStyleProperties {Color::systemRed(), Color::white(), 45.0, 2.0}));
    // This ties the last positional arrow default to headAngle, which is exactly pi / 6.
    EXPECT_EQ(ArrowStyleProperties::defaultStyle().headAngle, std::numbers::pi / 6);
    // Made once and shared.
    EXPECT_EQ(&ShapeStyleProperties::defaultStyle(), &ShapeStyleProperties::defaultStyle());
}

TEST(AnnotationStyleTest, StyleRecordsCompareEveryFieldExactly)
{
    ArrowStyleProperties arrow = ArrowStyleProperties::defaultStyle();
    EXPECT_EQ(arrow, ArrowStyleProperties::defaultStyle());
    // A change of 1e-12 must break equality, so doubles are compared with no tolerance.
    arrow.headAngle += 1e-12;
    EXPECT_NE(arrow, ArrowStyleProperties::defaultStyle());

    // Setting only the colour of a default-constructed record makes it equal the default. So its
    // other fields start at the default values, and this hex colour compares equal to systemRed.
    ShapeStyleProperties shape;
    shape.color = Color::fromHex(QStringLiteral("FF3B30"));
    EXPECT_EQ(shape, ShapeStyleProperties::defaultStyle());
    shape.opacity = 0.5;
    EXPECT_NE(shape, ShapeStyleProperties::defaultStyle());

    // Only the text colour changes and the result differs, so the default text colour is not
    // black.
    CounterStyleProperties counter;
    counter.textColor = Color::black();
    EXPECT_NE(counter, CounterStyleProperties::defaultStyle());

    EXPECT_EQ((ObfuscateStyleProperties {ObfuscateMode::pixelate, 12}),
        (ObfuscateStyleProperties {ObfuscateMode::pixelate, 12}));
    EXPECT_NE((ObfuscateStyleProperties {ObfuscateMode::pixelate, 12}),
        (ObfuscateStyleProperties {ObfuscateMode::blurSecure, 12}));
    EXPECT_NE((ObfuscateStyleProperties {ObfuscateMode::pixelate, 12}),
        (ObfuscateStyleProperties {ObfuscateMode::pixelate, 12.5}));
}

TEST(AnnotationStyleTest, AnnotationStyleNeedsSameCaseAndPayload)
{
    // The tagged style is equal only with the same case and an equal record. Two cases holding
    // default records still differ, and is<T>() reports which case is held.
    const auto highlight = AnnotationStyle::highlight(HighlightStyleProperties::defaultStyle());
    EXPECT_EQ(highlight, AnnotationStyle::highlight(HighlightStyleProperties::defaultStyle()));
    EXPECT_NE(highlight, AnnotationStyle::shape(ShapeStyleProperties::defaultStyle()));
    EXPECT_NE(highlight, AnnotationStyle::highlight({Color::systemGreen(), 0.35}));
    EXPECT_NE(AnnotationStyle::arrow({}), AnnotationStyle::counter({}));
    EXPECT_TRUE(AnnotationStyle::obfuscate({ObfuscateMode::blackout, 1}).is<ObfuscateStyleProperties>());
}

TEST(AnnotationStyleTest, ObfuscateModeRawValues)
{
    // Raw values are exact display strings. A wrong case, a bare prefix or an empty string all
    // give no mode.
    const struct {
        const char *text;
        std::optional<ObfuscateMode> mode;
    } cases[] = {
        {"Blur (Smooth)", ObfuscateMode::blurSmooth},
        {"Blur (Secure)", ObfuscateMode::blurSecure},
        {"Pixelate", ObfuscateMode::pixelate},
        {"Blackout", ObfuscateMode::blackout},
        {"pixelate", std::nullopt},
        {"Blur", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fromRawValue<ObfuscateMode>(QString::fromLatin1(c.text)), c.mode) << c.text;
    EXPECT_EQ(allCases<ObfuscateMode>().front(), ObfuscateMode::blurSmooth);
    EXPECT_EQ(allCases<ObfuscateMode>().back(), ObfuscateMode::blackout);
}
