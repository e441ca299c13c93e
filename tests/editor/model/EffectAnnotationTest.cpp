#include "editor/model/EffectAnnotation.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/HighlightColorPresets.h"
#include "editor/model/HitTestResult.h"
#include "editor/model/InteractionMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace framelark;

namespace {

// A 100 x 50 region at (10, 20) of the given type; every other field keeps its default, including
// a fresh id on each call.
EffectAnnotation region(EffectType type)
{
    EffectAnnotation e;
    e.rect = {10, 20, 100, 50};
    e.effectType = type;
    return e;
}

} // namespace

TEST(EffectAnnotationTest, SpotlightBuildersClamp)
{
    // Dimming clamps to 0.5 to 0.9, and NaN gives 0.5; corner radius clamps to 0 to 30, and NaN
    // gives 0. For example, an input of 45 yields dimming 0.9 and radius 30.
    const struct {
        double in;
        double dimming;
        double radius;
    } cases[] = {
        {0.2, 0.5, 0.2},
        {1.0, 0.9, 1.0},
        {0.7, 0.7, 0.7},
        {-5, 0.5, 0},
        {45, 0.9, 30},
        {30, 0.9, 30},
        {std::nan(""), 0.5, 0},
    };
    const EffectAnnotation spot = region(EffectType::spotlight);
    for (const auto &c : cases) {
        EXPECT_EQ(spot.withDimmingOpacity(c.in).style.dimmingOpacity, c.dimming) << c.in;
        EXPECT_EQ(spot.withCornerRadius(c.in).style.cornerRadius, c.radius) << c.in;
    }
}

TEST(EffectAnnotationTest, BuildersTouchOnlyTheirOwnType)
{
    using Builder = std::function<EffectAnnotation(const EffectAnnotation &)>;
    const struct {
        const char *name;
        Builder build;
        EffectType appliesTo;
    } builders[] = {
        {"mode", [](const EffectAnnotation &e) { return e.withMode(ObfuscateMode::pixelate); }, EffectType::obfuscate},
        {"intensity", [](const EffectAnnotation &e) { return e.withIntensity(500); }, EffectType::obfuscate},
        {"highlightColor", [](const EffectAnnotation &e) { return e.withHighlightColor(Color::systemBlue()); },
            EffectType::highlight},
        {"highlightOpacity", [](const EffectAnnotation &e) { return e.withHighlightOpacity(2.5); },
            EffectType::highlight},
        {"dimming", [](const EffectAnnotation &e) { return e.withDimmingOpacity(0.7); }, EffectType::spotlight},
        {"cornerRadius", [](const EffectAnnotation &e) { return e.withCornerRadius(12); }, EffectType::spotlight},
    };
    // Every builder runs on a region of every effect type. Id, rect and type must survive; the
    // annotation changes only for the builder's own type and comes back equal otherwise.
    for (const auto &b : builders) {
        for (EffectType type : allCases<EffectType>()) {
            const EffectAnnotation before = region(type);
            const EffectAnnotation after = b.build(before);
            EXPECT_EQ(after.id, before.id) << b.name;
            EXPECT_EQ(after.rect, before.rect) << b.name;
            EXPECT_EQ(after.effectType, before.effectType) << b.name;
            if (type == b.appliesTo)
                EXPECT_NE(after, before) << b.name;
            else
                EXPECT_EQ(after, before) << b.name << " on " << rawValue(type).toStdString();
        }
    }
    // Intensity and highlight opacity are stored as given.
    EXPECT_EQ(region(EffectType::obfuscate).withIntensity(500).style.intensity, 500);
    EXPECT_EQ(region(EffectType::highlight).withHighlightOpacity(2.5).style.highlightOpacity, 2.5);
}

TEST(EffectAnnotationTest, SecureModesDrawAFreshSeedEveryTime)
{
    // pixelate draws a new non-zero seed on every call, even when the mode is already set, so two
    // identical calls give unequal annotations.
    const EffectAnnotation e = region(EffectType::obfuscate);
    const auto first = e.withMode(ObfuscateMode::pixelate);
    const auto second = e.withMode(ObfuscateMode::pixelate);
    ASSERT_TRUE(first.style.seed && second.style.seed);
    EXPECT_NE(*first.style.seed, 0u);
    EXPECT_NE(first.style.seed, second.style.seed);
    EXPECT_NE(first, second);
    // Also when the mode does not change.
    EXPECT_NE(first.withMode(ObfuscateMode::pixelate).style.seed, first.style.seed);

    const auto secure = e.withIntensity(8).withMode(ObfuscateMode::blurSecure);
    ASSERT_TRUE(secure.style.seed);
    // Switching from blurSecure to blackout keeps the current seed and the intensity of 8, while
    // blurSmooth from a fresh region has no seed at all.
    const auto blackout = secure.withMode(ObfuscateMode::blackout);
    EXPECT_EQ(blackout.style.mode, ObfuscateMode::blackout);
    EXPECT_EQ(blackout.style.seed, secure.style.seed);
    EXPECT_EQ(blackout.style.intensity, 8);
    EXPECT_FALSE(e.withMode(ObfuscateMode::blurSmooth).style.seed);
}

TEST(EffectAnnotationTest, EqualityComparesIdAndEveryStyleField)
{
    EffectAnnotation a = region(EffectType::highlight);
    EffectAnnotation b = a;
    EXPECT_EQ(a, b);
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
    b = a;
    b.style.highlightOpacity = 0.0;
    EXPECT_NE(a, b); // present differs from absent
    b = a;
    // Rect fields compare exactly, so a 1e-9 change in width breaks equality.
    b.rect.width += 1e-9;
    EXPECT_NE(a, b);
    // Fresh ids by default.
    EXPECT_NE(EffectAnnotation {}.id, EffectAnnotation {}.id);
}

TEST(EffectAnnotationTest, HandlePositionsAndCursors)
{
    // Handle raw values run from 0 to 7 in allCases order; 8 and -1 map to no handle.
    EXPECT_EQ(fromRawValue<HandlePosition>(4), HandlePosition::bottomRight);
    EXPECT_EQ(fromRawValue<HandlePosition>(8), std::nullopt);
    EXPECT_EQ(fromRawValue<HandlePosition>(-1), std::nullopt);
    ASSERT_EQ(allCases<HandlePosition>().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rawValue(allCases<HandlePosition>()[i]), i);

    // Each cursor points along the direction its handle resizes in.
    const struct {
        HandlePosition handle;
        Cursor cursor;
        Qt::CursorShape shape;
    } cases[] = {
        {HandlePosition::topLeft, Cursor::resizeDiagonalDown, Qt::SizeFDiagCursor},
        {HandlePosition::bottomRight, Cursor::resizeDiagonalDown, Qt::SizeFDiagCursor},
        {HandlePosition::topRight, Cursor::resizeDiagonalUp, Qt::SizeBDiagCursor},
        {HandlePosition::bottomLeft, Cursor::resizeDiagonalUp, Qt::SizeBDiagCursor},
        {HandlePosition::top, Cursor::resizeUpDown, Qt::SizeVerCursor},
        {HandlePosition::bottom, Cursor::resizeUpDown, Qt::SizeVerCursor},
        {HandlePosition::left, Cursor::resizeLeftRight, Qt::SizeHorCursor},
        {HandlePosition::right, Cursor::resizeLeftRight, Qt::SizeHorCursor},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cursor(c.handle), c.cursor) << rawValue(c.handle);
        // toQtCursorShape turns the model cursor into the Qt shape, so each handle has to map
        // correctly through both steps.
        EXPECT_EQ(toQtCursorShape(cursor(c.handle)), c.shape) << rawValue(c.handle);
    }
}

TEST(EffectAnnotationTest, DragModesAndHitResultsCompareByCaseAndPayload)
{
    const QUuid id = QUuid::createUuid();
    const Point p {1, 2};
    const Rect r {0, 0, 10, 10};
    // Interaction modes and hit results compare first by case and then by payload, such as the
    // handle of a resize. Default construction gives the idle mode and the none result.
    EXPECT_EQ(InteractionMode {}, InteractionMode::idle());
    EXPECT_EQ(
        (InteractionMode {InteractionMode::Moving {id, p, r}}), (InteractionMode {InteractionMode::Moving {id, p, r}}));
    EXPECT_NE((InteractionMode {InteractionMode::Moving {id, p, r}}),
        (InteractionMode {InteractionMode::Scaling {id, p, r}}));
    EXPECT_NE((InteractionMode {InteractionMode::Resizing {id, HandlePosition::top, p, r}}),
        (InteractionMode {InteractionMode::Resizing {id, HandlePosition::bottom, p, r}}));

    EXPECT_EQ(HitTestResult {}, HitTestResult::none());
    EXPECT_NE(HitTestResult::body(id), HitTestResult::handle(id, HandlePosition::top));
    EXPECT_NE(HitTestResult::handle(id, HandlePosition::top), HitTestResult::handle(id, HandlePosition::left));
    EXPECT_EQ(fromRawValue<EffectType>(QStringLiteral("spotlight")), EffectType::spotlight);
    // Effect type raw values are case-sensitive.
    EXPECT_EQ(fromRawValue<EffectType>(QStringLiteral("Spotlight")), std::nullopt);
}

TEST(EffectAnnotationTest, HighlightColourPresets)
{
    // The preset order is fixed: yellow, green, blue, pink, orange.
    EXPECT_EQ(highlightColorPresets(),
        (std::vector<Color> {Color::systemYellow(), Color::systemGreen(), Color::systemBlue(), Color::systemPink(),
            Color::systemOrange()}));
}

TEST(EffectAnnotationTest, IntensityRangesAndDefaultsPerMode)
{
    // Each row gives a mode's default and range. Values outside the range clamp to the nearer
    // bound, NaN clamps to the lower bound and the default passes through unchanged; blackout's
    // range is the single value 1.
    const struct {
        ObfuscateMode mode;
        double defaultValue;
        IntensityRange range;
    } cases[] = {
        {ObfuscateMode::blurSmooth, 10, {5, 30}},
        {ObfuscateMode::blurSecure, 25, {15, 50}},
        {ObfuscateMode::pixelate, 20, {8, 50}},
        {ObfuscateMode::blackout, 1, {1, 1}},
    };
    for (const auto &c : cases) {
        const auto name = rawValue(c.mode).toStdString();
        EXPECT_EQ(defaultIntensity(c.mode), c.defaultValue) << name;
        EXPECT_EQ(intensityRange(c.mode), c.range) << name;
        EXPECT_EQ(clampedIntensity(c.mode, c.range.lower - 1), c.range.lower) << name;
        EXPECT_EQ(clampedIntensity(c.mode, c.range.upper + 1), c.range.upper) << name;
        EXPECT_EQ(clampedIntensity(c.mode, std::nan("")), c.range.lower) << name;
        EXPECT_EQ(clampedIntensity(c.mode, c.defaultValue), c.defaultValue) << name;
    }
}

TEST(EffectAnnotationTest, ScalingScalesTheRectangleAndEveryLength)
{
    EffectAnnotation pixelate;
    pixelate.rect = {10, 20, 100, 50};
    pixelate.style.mode = ObfuscateMode::pixelate;
    pixelate.style.intensity = 20;
    pixelate.style.seed = 7;
    EffectAnnotation blackout = pixelate;
    blackout.style.mode = ObfuscateMode::blackout;
    blackout.style.intensity = 1;
    EffectAnnotation spotlight = region(EffectType::spotlight);
    spotlight.style.cornerRadius = 8;
    spotlight.style.dimmingOpacity = 0.7;

    // scaled(0.5) halves both origin and size, so (10, 20, 100, 50) becomes (5, 10, 50, 25), and
    // the pixelate intensity goes from 20 to 10; seed, mode and id stay.
    const EffectAnnotation half = pixelate.scaled(0.5);
    EXPECT_EQ(half.rect, (Rect {5, 10, 50, 25}));
    EXPECT_EQ(half.style.intensity, 10);
    EXPECT_EQ(half.style.seed, 7u);
    EXPECT_EQ(half.style.mode, ObfuscateMode::pixelate);
    EXPECT_EQ(half.id, pixelate.id);
    // Blackout intensity stays at 1 because its range holds only 1. The spotlight corner radius
    // halves from 8 to 4, but dimming opacity is not a length and stays 0.7.
    EXPECT_EQ(blackout.scaled(0.5).style.intensity, 1);
    EXPECT_EQ(spotlight.scaled(0.5).style.cornerRadius, 4);
    EXPECT_EQ(spotlight.scaled(0.5).style.dimmingOpacity, 0.7);
    // Scaling by 1 returns an equal annotation.
    EXPECT_EQ(pixelate.scaled(1), pixelate);
}

TEST(EffectAnnotationTest, FieldsInDeclaredOrder)
{
    const QUuid id = QUuid::createUuid();
    // Aggregate initialisation follows declaration order: id, rect and effect type, then the style
    // fields checked below, starting after the leading nullopt.
    const EffectAnnotation e {
        id, {1, 2, 3, 4}, EffectType::highlight, {std::nullopt, 4.0, 9u, Color::white(), 0.3, 0.6, 5.0}};
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.rect, (Rect {1, 2, 3, 4}));
    EXPECT_EQ(e.style.intensity, 4.0);
    EXPECT_EQ(e.style.seed, 9u);
    EXPECT_EQ(e.style.highlightColor, Color::white());
    EXPECT_EQ(e.style.highlightOpacity, 0.3);
    EXPECT_EQ(e.style.dimmingOpacity, 0.6);
    EXPECT_EQ(e.style.cornerRadius, 5.0);
}
