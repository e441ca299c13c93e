#include "RenderingTestSupport.h"

#include "editor/rendering/EffectError.h"
#include "editor/rendering/FilterManager.h"
#include "editor/rendering/SeededGenerator.h"
#include "support/FixedNoise.h"
#include "support/GoldenPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace framelark;
using namespace framelark::test;

namespace {

EffectAnnotation obfuscation(Rect rect, std::optional<ObfuscateMode> mode, std::optional<double> intensity,
    std::optional<std::uint64_t> seed = std::nullopt)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = EffectType::obfuscate;
    e.style.mode = mode;
    e.style.intensity = intensity;
    e.style.seed = seed;
    return e;
}

EffectAnnotation highlight(Rect rect, std::optional<Color> color, std::optional<double> opacity)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = EffectType::highlight;
    e.style.highlightColor = color;
    e.style.highlightOpacity = opacity;
    return e;
}

EffectAnnotation spotlight(Rect rect, std::optional<double> dimming, std::optional<double> cornerRadius)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = EffectType::spotlight;
    e.style.dimmingOpacity = dimming;
    e.style.cornerRadius = cornerRadius;
    return e;
}

QImage uniform(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

QImage applied(const QImage &image, const QList<EffectAnnotation> &effects)
{
    return FilterManager().applyingEffects(image, effects, test::fixedNoise());
}

} // namespace

TEST(FilterManagerTest, BlackoutPaintsItsAreaOpaqueBlackGrownToWholePixels)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage original = uniform({40, 30}, QColor(200, 100, 50, 120), format);
        const QImage result = applied(original, {obfuscation({10.6, 10.2, 5.1, 5.1}, ObfuscateMode::blackout, 1)});
        const QRect area(10, 10, 6, 6);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(result.pixel(x, y), area.contains(x, y) ? qRgba(0, 0, 0, 255) : original.pixel(x, y))
                    << x << "," << y << " format " << int(format);
    }
}

TEST(FilterManagerTest, HighlightTakesItsOpacityFromTheStyleNotTheColour)
{
    const QImage white = uniform({20, 20}, Qt::white);
    const QImage result = applied(white, {highlight({0, 0, 10, 10}, Color::rgb(1, 0, 0, 0.5), 0.35)});
    const QRgb lit = result.pixel(5, 5);
    EXPECT_EQ(qRed(lit), 255);
    EXPECT_NEAR(qGreen(lit), 166, 1); // 255 x (1 - 0.35)
    EXPECT_NEAR(qBlue(lit), 166, 1);
    EXPECT_EQ(result.pixel(15, 15), qRgb(255, 255, 255));
    // Without a colour or an opacity there is nothing to paint.
    EXPECT_EQ(applied(white, {highlight({0, 0, 10, 10}, std::nullopt, 0.35)}), white);
    EXPECT_EQ(applied(white, {highlight({0, 0, 10, 10}, Color::systemYellow(), std::nullopt)}), white);
}

// Every spotlight lights its own rounded rectangle; what lies outside all of
// them is dimmed once, by the dimming of the last spotlight in the list.
TEST(FilterManagerTest, SpotlightsDimEverythingElseByTheLastOnesDimming)
{
    const QImage white = uniform({60, 40}, Qt::white);
    struct Case {
        double first;
        double second;
        int expectedOutside;
    };
    for (const Case c : {Case {0.5, 0.9, 26}, Case {0.9, 0.5, 128}}) {
        const QImage result
            = applied(white, {spotlight({5, 5, 20, 20}, c.first, 4), spotlight({18, 10, 20, 20}, c.second, 4)});
        EXPECT_NEAR(qRed(result.pixel(55, 35)), c.expectedOutside, 1) << c.first << " then " << c.second;
        EXPECT_EQ(result.pixel(15, 15), qRgb(255, 255, 255)); // inside the first only
        EXPECT_EQ(result.pixel(22, 15), qRgb(255, 255, 255)); // where they overlap
        EXPECT_EQ(result.pixel(30, 25), qRgb(255, 255, 255)); // inside the second only
        EXPECT_EQ(qAlpha(result.pixel(55, 35)), 255);
    }
    // A spotlight without a corner radius neither lights nor counts.
    const QImage result
        = applied(white, {spotlight({5, 5, 20, 20}, 0.9, std::nullopt), spotlight({30, 5, 20, 20}, 0.5, 0)});
    EXPECT_NEAR(qRed(result.pixel(15, 15)), 128, 1);
    EXPECT_EQ(result.pixel(40, 15), qRgb(255, 255, 255));
    // A radius beyond half the rectangle makes round ends, not a failure.
    const QImage round = applied(white, {spotlight({10, 10, 40, 20}, 0.5, 100)});
    EXPECT_EQ(round.pixel(30, 20), qRgb(255, 255, 255));
    EXPECT_NEAR(qRed(round.pixel(11, 11)), 128, 1);
}

// A redaction that cannot be drawn must stop the render, never vanish.
TEST(FilterManagerTest, ObfuscationsMissingTheirValuesFailInsteadOfBeingSkipped)
{
    const QImage image = sampleScreenshot();
    const Rect r {4, 4, 20, 20};
    using Kind = EffectError::Kind;
    struct Case {
        EffectAnnotation effect;
        Kind kind;
    };
    const Case cases[] = {
        {obfuscation(r, std::nullopt, 10), Kind::missingMode},
        {obfuscation(r, ObfuscateMode::blurSmooth, std::nullopt), Kind::missingIntensity},
        {obfuscation(r, ObfuscateMode::blurSecure, std::nullopt), Kind::missingIntensity},
        {obfuscation(r, ObfuscateMode::pixelate, std::nullopt), Kind::missingIntensity},
        {obfuscation(r, ObfuscateMode::blackout, std::nullopt), Kind::missingIntensity},
        {obfuscation(r, ObfuscateMode::blurSmooth, 0), Kind::invalidIntensity},
        {obfuscation(r, ObfuscateMode::pixelate, -8), Kind::invalidIntensity},
        {obfuscation(r, ObfuscateMode::blurSecure, std::nan("")), Kind::invalidIntensity},
        {obfuscation({std::nan(""), 0, 10, 10}, ObfuscateMode::blackout, 1), Kind::invalidRectangle},
    };
    for (const Case &c : cases) {
        try {
            applied(image, {c.effect});
            ADD_FAILURE() << "no failure for case " << int(c.kind);
        } catch (const EffectError &error) {
            EXPECT_EQ(error.kind(), c.kind) << error.description().toStdString();
        }
    }
    try {
        applied(image, {obfuscation(r, std::nullopt, 10)});
    } catch (const EffectError &error) {
        EXPECT_EQ(error.description(), QStringLiteral("The obfuscate effect at {4,4,20x20} has no mode"));
    }
    // Blackout reads no intensity: any value, even 0, paints it.
    EXPECT_EQ(applied(image, {obfuscation(r, ObfuscateMode::blackout, 0)}).pixel(10, 10), qRgb(0, 0, 0));
}

TEST(FilterManagerTest, EffectsApplyInListOrderAndSpotlightsLast)
{
    const QImage image = sampleScreenshot();
    const EffectAnnotation blur = obfuscation({0, 0, 40, 30}, ObfuscateMode::blurSmooth, 6);
    const EffectAnnotation yellow = highlight({10, 10, 20, 15}, Color::systemYellow(), 0.5);
    const EffectAnnotation spot = spotlight({0, 0, 20, 20}, 0.6, 2);

    const QImage blurThenHighlight = applied(image, {blur, yellow});
    EXPECT_EQ(blurThenHighlight, applied(applied(image, {blur}), {yellow}));
    const QImage highlightThenBlur = applied(image, {yellow, blur});
    EXPECT_EQ(highlightThenBlur, applied(applied(image, {yellow}), {blur}));
    EXPECT_NE(blurThenHighlight, highlightThenBlur);

    // Listed first, the spotlight still dims the highlight drawn after it.
    EXPECT_EQ(applied(image, {spot, yellow}), applied(applied(image, {yellow}), {spot}));
}

TEST(FilterManagerTest, BlurAtThePictureBorderRepeatsTheBorderInsteadOfFading)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage flat = uniform({50, 40}, QColor(30, 140, 90), format);
        EXPECT_EQ(applied(flat, {obfuscation({30, 0, 20, 40}, ObfuscateMode::blurSmooth, 12)}), flat) << int(format);
    }
}

// Inside a redacted area the result replaces the pixels: hidden detail in a
// translucent screenshot must not show through a blur or a pixellation.
TEST(FilterManagerTest, ObfuscationReplacesTranslucentPixelsInsteadOfBlendingOverThem)
{
    QImage secret(60, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            secret.setPixel(x, y, x % 2 ? qPremultiply(qRgba(255, 255, 255, 128)) : qPremultiply(qRgba(0, 0, 0, 128)));
    const Rect area {10, 10, 30, 20};
    for (const ObfuscateMode mode : {ObfuscateMode::blurSmooth, ObfuscateMode::blurSecure, ObfuscateMode::pixelate}) {
        const QImage result = applied(secret, {obfuscation(area, mode, 10, 3)});
        // Stripes would set every column apart from the next; the noise of
        // the secure modes only sets cells or gentle slopes apart.
        std::vector<int> steps;
        for (int y = 12; y < 28; ++y)
            for (int x = 12; x < 37; ++x)
                steps.push_back(std::abs(qRed(result.pixel(x, y)) - qRed(result.pixel(x + 1, y))));
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        EXPECT_LE(steps[steps.size() / 2], 8) << rawValue(mode).toStdString();
    }
}

// The cell grid is placed from the area's centre in bottom-up picture
// coordinates, shifted by the seed's two jitters: the same seed gives the
// same grid on every render. Cells differ from each other by more than the
// grain laid over them ever moves a pixel, so every step between columns
// and rows lies on that grid.
TEST(FilterManagerTest, PixelationGridFollowsTheSeed)
{
    const Rect rect {10, 20, 60, 40};
    const double scale = 10;
    const std::uint64_t seed = 5;

    SeededGenerator generator(seed);
    const double jitterX = generator.uniform(-scale / 2, scale / 2);
    const double jitterY = generator.uniform(-scale / 2, scale / 2);
    // Centre of the rectangle bottom-up is (40, 80 - 40); up is minus in rows.
    const double originX = 40 + jitterX;
    const double originY = 40 - jitterY;
    std::set<int> expectedColumns;
    std::set<int> expectedRows;
    for (int x = 11; x < 70; ++x)
        if (std::floor((x + 0.5 - originX) / scale) != std::floor((x - 0.5 - originX) / scale))
            expectedColumns.insert(x);
    for (int y = 21; y < 60; ++y)
        if (std::floor((y + 0.5 - originY) / scale) != std::floor((y - 0.5 - originY) / scale))
            expectedRows.insert(y);
    const QImage page = uniform({100, 80}, QColor(250, 250, 250));

    const QImage once = applied(page, {obfuscation(rect, ObfuscateMode::pixelate, scale, seed)});
    EXPECT_EQ(once, applied(page, {obfuscation(rect, ObfuscateMode::pixelate, scale, seed)}));
    EXPECT_NE(once, applied(page, {obfuscation(rect, ObfuscateMode::pixelate, scale, seed + 1)}));
    std::set<int> columns;
    std::set<int> rows;
    for (int y = 21; y < 60; ++y)
        for (int x = 11; x < 70; ++x) {
            if (std::abs(qRed(once.pixel(x, y)) - qRed(once.pixel(x - 1, y))) > 12)
                columns.insert(x);
            if (std::abs(qRed(once.pixel(x, y)) - qRed(once.pixel(x, y - 1))) > 12)
                rows.insert(y);
        }
    EXPECT_FALSE(columns.empty());
    EXPECT_FALSE(rows.empty());
    EXPECT_TRUE(std::includes(expectedColumns.begin(), expectedColumns.end(), columns.begin(), columns.end()));
    EXPECT_TRUE(std::includes(expectedRows.begin(), expectedRows.end(), rows.begin(), rows.end()));
    // No seed at all is a valid seed too, and terminates.
    EXPECT_NE(applied(page, {obfuscation(rect, ObfuscateMode::pixelate, scale)}), page);
}

TEST(FilterManagerTest, EffectsStayInsideThePicture)
{
    const QImage image = sampleScreenshot();
    EXPECT_EQ(applied(image, {}), image);
    EXPECT_EQ(applied(image, {obfuscation({100, 100, 20, 20}, ObfuscateMode::blackout, 1)}), image);
    const QImage clipped = applied(image, {obfuscation({-10, -10, 20, 15}, ObfuscateMode::blackout, 1)});
    EXPECT_EQ(clipped.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(clipped.pixel(9, 4), qRgb(0, 0, 0));
    EXPECT_EQ(clipped.pixel(10, 5), image.pixel(10, 5));
    EXPECT_EQ(FilterManager::effectArea({-10, -10, 20, 15}, {64, 48}), QRect(0, 0, 10, 5));
    EXPECT_TRUE(FilterManager::effectArea({70, 0, 5, 5}, {64, 48}).isEmpty());
}

TEST(FilterManagerTest, AppliedCopyKeepsTheOriginalAndAnOpaqueFormat)
{
    const QImage opaque = sampleScreenshot();
    const QImage before = opaque;
    const QImage result = applied(opaque, {obfuscation({0, 0, 30, 30}, ObfuscateMode::blurSecure, 15, 9)});
    EXPECT_EQ(opaque, before);
    EXPECT_EQ(result.format(), QImage::Format_RGB32);
    const QImage other = applied(opaque.convertToFormat(QImage::Format_ARGB32), {});
    EXPECT_EQ(other.format(), QImage::Format_ARGB32_Premultiplied);
}

// A secure blur or a pixellation with a seed draws its made-up text from
// the seed alone, so the editor's view and every copy show the same; one
// without a seed draws it from the key it is given, each effect from a
// stream of its own. A smooth blur, a blackout and everything outside the
// effects do not depend on either.
TEST(FilterManagerTest, SecureModesDrawFromTheirSeedOrElseTheKey)
{
    const QImage image = sampleScreenshot({120, 80});
    const RedactionNoise one(RedactionNoise::Key {1, 1});
    const RedactionNoise two(RedactionNoise::Key {2, 2});
    const auto with = [&](const RedactionNoise &noise, const QList<EffectAnnotation> &effects) {
        return FilterManager().applyingEffects(image, effects, noise);
    };
    const Rect area {10, 10, 60, 40};
    for (const ObfuscateMode mode : {ObfuscateMode::blurSecure, ObfuscateMode::pixelate}) {
        const QList<EffectAnnotation> seeded {obfuscation(area, mode, 15, 4)};
        EXPECT_EQ(with(one, seeded), with(two, seeded)) << rawValue(mode).toStdString();
        EXPECT_NE(with(one, seeded), with(one, {obfuscation(area, mode, 15, 5)})) << rawValue(mode).toStdString();
        const QList<EffectAnnotation> unseeded {obfuscation(area, mode, 15)};
        const QImage first = with(one, unseeded);
        const QImage second = with(two, unseeded);
        EXPECT_EQ(first, with(one, unseeded)) << rawValue(mode).toStdString();
        EXPECT_NE(first.copy(10, 10, 60, 40), second.copy(10, 10, 60, 40)) << rawValue(mode).toStdString();
        QImage outside[2] = {first, second};
        for (QImage &picture : outside)
            QPainter(&picture).fillRect(10, 10, 60, 40, Qt::black);
        EXPECT_EQ(outside[0], outside[1]) << rawValue(mode).toStdString();
    }
    // Two unseeded effects over one area do not repeat one text.
    const EffectAnnotation blur = obfuscation(area, ObfuscateMode::blurSecure, 15);
    EXPECT_NE(with(one, {blur}), with(one, {obfuscation({0, 0, 1, 1}, ObfuscateMode::blackout, 1), blur}).copy());
    for (const ObfuscateMode mode : {ObfuscateMode::blurSmooth, ObfuscateMode::blackout}) {
        const QList<EffectAnnotation> effects {obfuscation(area, mode, 15, 4)};
        EXPECT_EQ(with(one, effects), with(two, effects)) << rawValue(mode).toStdString();
    }
}

// Two pictures that differ only under a secure blur or a pixellation (two
// secrets on one page) come out the same, pixel for pixel, under one key:
// nothing of a secret reaches the picture. Nor does a secret under one
// redaction reach the colours of another beside it.
TEST(FilterManagerTest, SecureModesShowNothingOfWhatTheyCover)
{
    const auto secretPage = [](const QString &secret, const QString &beside) {
        QImage page(320, 90, QImage::Format_RGB32);
        page.fill(QColor(250, 250, 248));
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QPoint(10, 20), QStringLiteral("Account details"));
        painter.drawText(QPoint(10, 50), QStringLiteral("Code: ") + secret);
        painter.setPen(QColor(200, 20, 20));
        painter.drawText(QPoint(190, 50), beside);
        return page;
    };
    const QImage one = secretPage(QStringLiteral("4831"), QStringLiteral("jane"));
    const QImage other = secretPage(QStringLiteral("0170"), QStringLiteral("WWWWWW"));
    const RedactionNoise key(RedactionNoise::Key {7, 8});
    for (const ObfuscateMode mode : {ObfuscateMode::pixelate, ObfuscateMode::blurSecure})
        for (const double intensity : {intensityRange(mode).lower, defaultIntensity(mode)})
            for (const std::optional<std::uint64_t> seed : {std::optional<std::uint64_t>(21), std::optional<std::uint64_t>()}) {
                const QList<EffectAnnotation> effects {obfuscation({8, 32, 170, 24}, mode, intensity, seed),
                    obfuscation({180, 30, 130, 28}, ObfuscateMode::blackout, 1)};
                for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                    const QImage a = FilterManager().applyingEffects(one.convertToFormat(format), effects, key);
                    const QImage b = FilterManager().applyingEffects(other.convertToFormat(format), effects, key);
                    EXPECT_EQ(a, b) << rawValue(mode).toStdString() << " " << intensity << " seed " << seed.has_value();
                }
            }
}
