/*
 * Unit tests of Color's two hex parsers, its hex formatting and exact equality, plus Rect's short
 * description. fromHex strips only number signs and falls back on bad text. fromFlexibleHex trims
 * spaces and chooses a layout by digit count. Formatting truncates components and keeps
 * out-of-range values within two digits.
 */
#include "core/Color.h"
#include "core/Geometry.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(ColorTest, FromHexTrimsNumberSignsOnly)
{
    // 0x80 is 128, so green is 128/255.
    const Color expected = Color::rgb(1.0, 128 / 255.0, 0.0, 1.0);
    for (const char *text : {"#FF8000", "FF8000", "##FF8000#", "ff8000"})
        EXPECT_EQ(Color::fromHex(QString::fromLatin1(text)), expected) << text;
}

TEST(ColorTest, FromHexFallsBackOnBadText)
{
    const struct {
        const char *text;
        Color expected;
    } cases[] = {
        {"FFF", Color::white()}, {"FF80001", Color::white()}, {"", Color::white()},
        {" FF8000", Color::white()}, // spaces are not trimmed: seven characters
        {"GG0000", Color::black()}, // nothing scanned
        {"12ZZ00", Color::rgb(0, 0, 0x12 / 255.0)}, // scanning stops at Z
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::fromHex(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ColorTest, FromFlexibleHexByLength)
{
    const struct {
        const char *text;
        Color expected;
    } cases[] = {
        {"FFF", Color::white()},
        {"f80", Color::rgb(1.0, 136 / 255.0, 0.0)},
        {"80FF0000", Color::rgb(1.0, 0.0, 0.0, 128 / 255.0)},
        {"  #1A2B3C  ", Color::rgb(0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0)},
        {"12345", Color::black()},
        {"", Color::black()},
        {"1234567", Color::black()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::fromFlexibleHex(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ColorTest, HexStringTruncatesComponents)
{
    // 0.999 * 255 = 254.745 is truncated to 254, written FE.
    EXPECT_EQ(Color::rgb(0.999, 0, 1).hexString(), QStringLiteral("#FE00FF"));
    EXPECT_EQ(Color::rgb(0.999, 0, 1).hexStringWithoutHash(), QStringLiteral("FE00FF"));
    EXPECT_EQ(Color::systemRed().hexString(), QStringLiteral("#FF3B30"));
    // Out-of-range and non-finite components stay within two digits.
    EXPECT_EQ(Color::rgb(-1, 2, std::nan("")).hexString(), QStringLiteral("#00FF00"));
}

TEST(ColorTest, HexTextRoundTrips)
{
    for (const char *text : {"000000", "FFFFFF", "FF8000", "1A2B3C", "7F7F80", "010203"}) {
        const QString hex = QString::fromLatin1(text);
        EXPECT_EQ(Color::fromHex(hex).hexStringWithoutHash(), hex);
        EXPECT_EQ(Color::fromHex(hex).hexString(), QLatin1Char('#') + hex);
        EXPECT_EQ(Color::fromFlexibleHex(hex).hexStringWithoutHash(), hex);
    }
}

TEST(ColorTest, EqualityIsExact)
{
    EXPECT_NE(Color::plainRed(), Color::systemRed());
    // No tolerance is used: a difference of 1e-12 in one component already makes colors unequal.
    EXPECT_NE(Color::rgb(0.5, 0.5, 0.5), Color::rgb(0.5, 0.5, 0.5 + 1e-12));
    EXPECT_NE(Color::rgb(0.5, 0.5, 0.5, 1.0), Color::rgb(0.5, 0.5, 0.5, 0.99));
}

TEST(ColorTest, ShortDescriptionOfRect)
{
    // Fractions are truncated toward zero, so -3.2 becomes -3. A negative width shows as its size,
    // 20, with the origin left at 0.
    EXPECT_EQ(shortDescription(Rect {10.7, -3.2, 200.9, 50.0}), QStringLiteral("{10,-3,200x50}"));
    EXPECT_EQ(shortDescription(Rect {0, 0, -20.5, 3}), QStringLiteral("{0,0,20x3}"));
}
