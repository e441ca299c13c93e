#include "ImagingTestSupport.h"

#include "imaging/GaussianBlur.h"
#include "imaging/NoiseOverlay.h"
#include "imaging/StandInText.h"
#include "support/GoldenPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace framelark;
using namespace framelark::test;

namespace {

const RedactionNoise someKey(RedactionNoise::Key {11, 12});

// A page of light grey with dark text all around the area (and under it).
QImage textPage(QSize size, QColor page = QColor(236, 238, 240), QColor ink = QColor(30, 40, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(page);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(ink);
    for (int y = 14; y < size.height(); y += 18)
        painter.drawText(QPoint(3, y), QStringLiteral("Lorem ipsum dolor 4831 sit amet jane@example.com consectetur"));
    return image;
}

StandInText::Surroundings pageAround(const QImage &image, QRect area, const QList<QRect> &hidden = {})
{
    return StandInText::Surroundings::around(image, area, 8, 10, hidden);
}

QImage pixellated(QImage image, QRect area, QPointF origin, double cell, const RedactionNoise &random = someKey,
    const QList<QRect> &hidden = {})
{
    const auto page = pageAround(image, area, hidden);
    EXPECT_TRUE(StandIn::pixellate(image, area, origin, cell, page, random, 3, nullptr));
    return image;
}

QImage blurred(QImage image, QRect area, double sigma, const RedactionNoise &random = someKey)
{
    const auto page = pageAround(image, area);
    EXPECT_TRUE(StandIn::blur(image, area, sigma, page, random, 3, nullptr));
    return image;
}

} // namespace

// What lies under the area never reaches its pixels: two pictures that
// differ only there come out the same, pixel for pixel, whatever they held,
// while another key draws other text.
TEST(StandInTextTest, PixelsUnderTheAreaDoNotMatter)
{
    const QImage page = textPage({300, 120});
    const QRect area(40, 30, 180, 40);
    QImage other = page;
    {
        QPainter painter(&other);
        painter.fillRect(area, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Code: 0000"));
    }
    for (double cell : {8.0, 20.0}) {
        const QImage one = pixellated(page, area, {3.5, 1.5}, cell);
        EXPECT_EQ(one, pixellated(other, area, {3.5, 1.5}, cell)) << cell;
        EXPECT_NE(one, pixellated(page, area, {3.5, 1.5}, cell, RedactionNoise(RedactionNoise::Key {11, 13}))) << cell;
        EXPECT_EQ(changedOutside(page, one, area), 0);
    }
    for (double sigma : {15.0, 25.0}) {
        const QImage one = blurred(page, area, sigma);
        EXPECT_EQ(one, blurred(other, area, sigma)) << sigma;
        EXPECT_EQ(changedOutside(page, one, area), 0);
    }
}

// The colours come from the ring around the area, leaving out what other
// redactions cover: a secret beside the area, under a redaction of its own,
// does not tint it.
TEST(StandInTextTest, ColoursComeFromThePageAroundAndNeverFromHiddenAreas)
{
    QImage page(200, 80, QImage::Format_RGB32);
    page.fill(QColor(30, 32, 36));
    const QRect area(60, 20, 80, 30);
    const QRect neighbour(140, 20, 40, 30);
    QImage secret = page;
    QPainter(&secret).fillRect(neighbour, QColor(250, 10, 10));
    const QImage result = pixellated(secret, area, {0, 0}, 10, someKey, {neighbour});
    EXPECT_EQ(result.copy(area), pixellated(page, area, {0, 0}, 10, someKey, {neighbour}).copy(area));

    // On a dark page without ink around, the text is a light shade of it:
    // every cell lies between the page and that shade, lighter than the page
    // where the text runs.
    const auto around = pageAround(page, area);
    EXPECT_NEAR(around.background()[0], 36, 1); // blue
    EXPECT_GT(around.ink()[0], 200);
    int lighter = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = result.pixel(x, y);
            ASSERT_GE(qRed(p), 30);
            ASSERT_GE(qBlue(p), 36);
            lighter += qRed(p) > 60;
        }
    EXPECT_GT(lighter, area.width() * area.height() / 10);

    // Ink in the ring gives the text its colour: dark blue-grey on light.
    const QImage text = textPage({300, 120});
    const auto inked = pageAround(text, QRect(40, 30, 180, 40));
    EXPECT_NEAR(inked.background()[2], 236, 2); // red
    EXPECT_LT(inked.ink()[2], 120);
    EXPECT_GT(inked.ink()[0], inked.ink()[2]); // bluer than red
}

// The made-up text takes the colour of the text around the area: not that
// of a coloured banner the area touches (a warning bar above an editor's
// text), nor of a spelling checker's wave under the lines around, though
// either is farther from the page than the grey text.
TEST(StandInTextTest, InkIsTheColourOfTheTextAroundNotOfABannerOrAWave)
{
    const QColor grey(70, 70, 70);
    const QRect area(40, 30, 180, 40);
    QImage banner = textPage({300, 120}, Qt::white, grey);
    QPainter(&banner).fillRect(QRect(0, 0, 300, 28), QColor(215, 40, 40));
    QImage waves = textPage({300, 120}, Qt::white, grey);
    {
        QPainter painter(&waves);
        painter.setPen(QPen(QColor(230, 20, 20), 1));
        for (int y = 14; y < 120; y += 18)
            for (int x = 3; x < 296; x += 4) {
                painter.drawLine(x, y + 3, x + 2, y + 1);
                painter.drawLine(x + 2, y + 1, x + 4, y + 3);
            }
    }
    for (const auto &[name, picture] : {std::pair {"banner", banner}, std::pair {"waves", waves}}) {
        const auto around = pageAround(picture, area);
        // Bytes 0, 1, 2: blue, green, red.
        EXPECT_NEAR(around.ink()[2], around.ink()[1], 12) << name;
        EXPECT_NEAR(around.ink()[2], grey.red(), 40) << name;
    }
}

// A page of two colours, split across the area, carries on through it.
TEST(StandInTextTest, AGradientAroundTheAreaCarriesOnThroughIt)
{
    QImage page(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            page.setPixel(x, y, qRgb(x, x, x));
    const auto around = pageAround(page, QRect(50, 30, 100, 40));
    EXPECT_NEAR(around.pageAt(0.5, 20)[0], 50, 4);
    EXPECT_NEAR(around.pageAt(50, 20)[0], 100, 4);
    EXPECT_NEAR(around.pageAt(99.5, 20)[0], 149, 4);
}

// Each cell is one colour, and the grid runs through its origin.
TEST(StandInTextTest, CellsLieOnTheGridThroughTheOrigin)
{
    const QImage page = textPage({120, 80});
    const QRect area(10, 10, 100, 60);
    for (const QPointF origin : {QPointF(0, 0), QPointF(3.4, -4.6)}) {
        const QImage image = pixellated(page, area, origin, 10);
        const auto cellOf = [&](int x, int y) {
            return std::pair {std::floor((x + 0.5 - origin.x()) / 10), std::floor((y + 0.5 - origin.y()) / 10)};
        };
        int edges = 0;
        int sameCell = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left() + 1; x <= area.right(); ++x) {
                if (cellOf(x, y) == cellOf(x - 1, y)) {
                    ASSERT_EQ(image.pixel(x, y), image.pixel(x - 1, y)) << x << "," << y;
                    ++sameCell;
                } else {
                    edges += image.pixel(x, y) != image.pixel(x - 1, y);
                }
            }
        EXPECT_GT(sameCell, 0);
        EXPECT_GT(edges, 0);
    }
}

TEST(StandInTextTest, RefusesWhatItCannotDraw)
{
    QImage image = textPage({32, 32});
    const QImage before = image;
    const auto page = pageAround(image, image.rect());
    for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(StandIn::pixellate(image, image.rect(), QPointF(0, 0), size, page, someKey, 0, nullptr)) << size;
        EXPECT_FALSE(StandIn::blur(image, image.rect(), size, page, someKey, 0, nullptr)) << size;
    }
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    EXPECT_FALSE(StandIn::pixellate(indexed, indexed.rect(), QPointF(0, 0), 8, page, someKey, 0, nullptr));
    EXPECT_EQ(image, before);
    // An area covering the whole picture has no page around: it gets a
    // light one, with text.
    ASSERT_TRUE(StandIn::pixellate(image, image.rect(), QPointF(0, 0), 8, page, someKey, 0, nullptr));
    EXPECT_GT(qRed(image.pixel(0, 0)), 120);
}

// Translucent pictures keep their premultiplied pixels valid.
TEST(StandInTextTest, TranslucentPagesStayPremultiplied)
{
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(qRgba(200, 220, 255, 120)));
    const QRect area(20, 15, 60, 30);
    for (const QImage &result : {pixellated(image, area, {0, 0}, 8), blurred(image, area, 15)})
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = result.pixel(x, y);
                ASSERT_LE(qRed(p), qAlpha(p));
                ASSERT_LE(qGreen(p), qAlpha(p));
                ASSERT_LE(qBlue(p), qAlpha(p));
            }
}

TEST(NoiseOverlayTest, IsFixedFaintAndAnchoredToThePicture)
{
    const NoiseOverlay noise(0.03);
    std::vector<std::uint32_t> grey(600, 0xFF808080u);
    std::vector<std::uint32_t> again = grey;
    noise.apply(grey.data(), 10, 7, 600);
    noise.apply(again.data(), 10, 7, 600);
    EXPECT_EQ(grey, again);
    std::set<std::uint32_t> distinct(grey.begin(), grey.end());
    EXPECT_GT(distinct.size(), 20u);
    for (std::uint32_t p : grey) {
        EXPECT_EQ(p >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((p >> shift) & 0xFF), 128, 4);
    }
    // The pattern belongs to the picture's coordinates: the pixel at column
    // 300 gets the same noise whether the row starts at 10 or at 300.
    std::vector<std::uint32_t> tail(10, 0xFF808080u);
    noise.apply(tail.data(), 300, 7, 10);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), grey.begin() + 290));
    // Transparent pixels get only the noise, which stays premultiplied.
    std::vector<std::uint32_t> clear(256, 0);
    noise.apply(clear.data(), 0, 0, 256);
    for (std::uint32_t p : clear)
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_LE((p >> shift) & 0xFF, p >> 24);
}

// A filter given a copy that still shares its pixels with another picture
// writes its rows from several threads: the copy must come apart from the
// original once, before that, or rows land in a picture nobody keeps and
// the result comes back partly unfiltered.
TEST(ImageFiltersTest, FilterASharedCopyWholeAndLeaveTheOriginal)
{
    const QImage original = screenshotLike({640, 640});
    const QImage untouched = original.copy();
    const auto page = StandInText::Surroundings::around(untouched, QRect(20, 20, 600, 600), 8, 8, {});
    const auto standIn = [&](QImage &image) {
        return StandIn::pixellate(image, QRect(20, 20, 600, 600), QPointF(0, 0), 8, page, someKey, 0, nullptr);
    };
    QImage pixellated = untouched.copy();
    ASSERT_TRUE(standIn(pixellated));
    QImage blurred = untouched.copy();
    ASSERT_TRUE(GaussianBlur::blurArea(blurred, blurred.rect(), blurred.rect(), 6));
    for (int round = 0; round < 20; ++round) {
        QImage copy = original;
        ASSERT_TRUE(standIn(copy));
        ASSERT_EQ(copy, pixellated) << "round " << round;
        copy = original;
        ASSERT_TRUE(GaussianBlur::blurArea(copy, copy.rect(), copy.rect(), 6));
        ASSERT_EQ(copy, blurred) << "round " << round;
        ASSERT_EQ(original, untouched) << "round " << round;
    }
}
