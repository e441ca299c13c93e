#include "ImagingTestSupport.h"

#include "imaging/GaussianBlur.h"
#include "imaging/NoiseOverlay.h"
#include "imaging/Pixellate.h"
#include "support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <set>

using namespace framelark;
using namespace framelark::test;

TEST(PixellateTest, FillsEachCellWithTheAverageOfItsPixelsInTheArea)
{
    // Columns alternate black and white: every 4-pixel cell averages to
    // middle grey, and cells cut by the area's edge average only what is
    // inside.
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage before = image;
    const QRect area(3, 2, 30, 12);
    ASSERT_TRUE(Pixellate::pixellateArea(image, area, QPointF(0, 0), 4));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            if (!area.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                continue;
            }
            const int cellLeft = std::max(x / 4 * 4, area.left());
            const int cellRight = std::min(x / 4 * 4 + 3, area.right());
            int white = 0;
            for (int cx = cellLeft; cx <= cellRight; ++cx)
                white += cx % 2;
            const int expected = int(std::lround(255.0 * white / (cellRight - cellLeft + 1)));
            ASSERT_EQ(qRed(image.pixel(x, y)), expected) << x << "," << y;
        }
}

// The grid runs through its origin: moving the origin by a fraction of a
// cell moves the cell edges with it.
TEST(PixellateTest, PlacesTheGridByItsOrigin)
{
    const QImage original = screenshotLike({64, 64});
    const auto cellEdges = [&](QPointF origin) {
        QImage image = original;
        EXPECT_TRUE(Pixellate::pixellateArea(image, image.rect(), origin, 10));
        std::set<int> edges;
        for (int x = 1; x < 64; ++x)
            for (int y = 0; y < 64; ++y)
                if (image.pixel(x, y) != image.pixel(x - 1, y))
                    edges.insert(x);
        return edges;
    };
    EXPECT_EQ(cellEdges({0, 0}), (std::set<int> {10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(cellEdges({3.4, 0}), (std::set<int> {3, 13, 23, 33, 43, 53, 63}));
    EXPECT_EQ(cellEdges({-4.6, 0}), (std::set<int> {5, 15, 25, 35, 45, 55}));
}

TEST(PixellateTest, RefusesAnUnusableCellSize)
{
    QImage image = screenshotLike({32, 32});
    const QImage before = image;
    for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Pixellate::pixellateArea(image, image.rect(), QPointF(0, 0), size)) << size;
    EXPECT_EQ(image, before);
    // A cell larger than the area makes the whole area one colour.
    ASSERT_TRUE(Pixellate::pixellateArea(image, QRect(4, 4, 20, 20), QPointF(0, 0), 1e9));
    EXPECT_EQ(image.pixel(4, 4), image.pixel(23, 23));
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
    QImage pixellated = untouched.copy();
    ASSERT_TRUE(Pixellate::pixellateArea(pixellated, pixellated.rect(), QPointF(0, 0), 8));
    QImage blurred = untouched.copy();
    ASSERT_TRUE(GaussianBlur::blurArea(blurred, blurred.rect(), blurred.rect(), 6));
    for (int round = 0; round < 20; ++round) {
        QImage copy = original;
        ASSERT_TRUE(Pixellate::pixellateArea(copy, copy.rect(), QPointF(0, 0), 8));
        ASSERT_EQ(copy, pixellated) << "round " << round;
        copy = original;
        ASSERT_TRUE(GaussianBlur::blurArea(copy, copy.rect(), copy.rect(), 6));
        ASSERT_EQ(copy, blurred) << "round " << round;
        ASSERT_EQ(original, untouched) << "round " << round;
    }
}
