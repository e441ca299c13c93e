#include "ImagingTestSupport.h"

#include "imaging/GaussianBlur.h"
#include "support/GoldenPicture.h"

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

// The fast blur against an exact Gaussian over the same pixels, for spreads
// on both sides of every change of the reduction factor and the effects'
// defaults and maxima.
TEST(GaussianBlurTest, MatchesAnExactGaussianWithinAFractionOfALevel)
{
    const QImage original = screenshotLike({360, 240});
    const QRect area(70, 50, 200, 130);
    const QRect source = original.rect();
    for (double sigma : {1.0, 2.4, 5.0, 9.9, 10.0, 19.0, 25.0, 30.0, 50.0}) {
        QImage fast = original.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_TRUE(GaussianBlur::blurArea(fast, area, source, sigma));
        const QImage exact = exactGaussian(original, area, source, sigma);
        const PictureDifference d = comparePictures(fast.copy(area), exact.copy(area), 2);
        EXPECT_LT(d.meanChannel, 0.35) << "sigma " << sigma;
        EXPECT_LE(d.maxChannel, 4) << "sigma " << sigma;
        EXPECT_EQ(d.differingPixels, 0) << "sigma " << sigma << ", largest difference " << d.maxChannel;
    }
}

TEST(GaussianBlurTest, ChangesOnlyTheAreaAndReadsOnlyTheSource)
{
    const QImage original = screenshotLike({200, 160}, QImage::Format_ARGB32_Premultiplied);
    const QRect area(40, 30, 60, 50);
    const QRect source = area.adjusted(-20, -20, 20, 20);
    QImage blurred = original;
    ASSERT_TRUE(GaussianBlur::blurArea(blurred, area, source, 12));
    EXPECT_EQ(changedOutside(original, blurred, area), 0);

    // Whatever lies beyond the source makes no difference.
    QImage repainted = original;
    for (int y = 0; y < repainted.height(); ++y)
        for (int x = 0; x < repainted.width(); ++x)
            if (!source.contains(x, y))
                repainted.setPixel(x, y, qRgb(255, 0, 255));
    ASSERT_TRUE(GaussianBlur::blurArea(repainted, area, source, 12));
    EXPECT_EQ(repainted.copy(area), blurred.copy(area));
}

// Next to the source's border the blur sees the border pixels repeated, not
// transparency or black: a uniform white picture stays white to the edge.
TEST(GaussianBlurTest, RepeatsTheBorderPixelsBeyondTheSource)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(120, 80, format);
        image.fill(Qt::white);
        // A dark band ten pixels from the right edge: the blur spreads it,
        // and the white edge repeated beyond keeps that edge bright (with
        // black or transparency beyond, half of the kernel would be dark).
        for (int y = 0; y < 80; ++y)
            for (int x = 100; x < 110; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        ASSERT_TRUE(GaussianBlur::blurArea(image, image.rect(), image.rect(), 8));
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << int(format);
        EXPECT_EQ(qAlpha(image.pixel(119, 0)), 255) << int(format);
        EXPECT_GT(qRed(image.pixel(119, 40)), 220) << int(format);
        EXPECT_LT(qRed(image.pixel(104, 40)), 160) << int(format);
    }
}

// An opaque picture stays exactly opaque; a translucent one stays validly
// premultiplied.
TEST(GaussianBlurTest, KeepsOpacityAndPremultipliedPixels)
{
    QImage opaque = screenshotLike({150, 100});
    ASSERT_TRUE(GaussianBlur::blurArea(opaque, opaque.rect(), opaque.rect(), 17));
    QImage translucent(150, 100, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 75; ++x)
            translucent.setPixel(x, y, qPremultiply(qRgba(255, 80, 20, (x * 7) % 256)));
    ASSERT_TRUE(GaussianBlur::blurArea(translucent, translucent.rect(), translucent.rect(), 6));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x) {
            ASSERT_EQ(qAlpha(opaque.pixel(x, y)), 255) << x << "," << y;
            const QRgb p = translucent.pixel(x, y);
            ASSERT_LE(qRed(p), qAlpha(p)) << x << "," << y;
            ASSERT_LE(qGreen(p), qAlpha(p)) << x << "," << y;
            ASSERT_LE(qBlue(p), qAlpha(p)) << x << "," << y;
        }
}

TEST(GaussianBlurTest, BlursSingleChannelPictures)
{
    QImage mask(100, 100, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            mask.scanLine(y)[x] = 255;
    ASSERT_TRUE(GaussianBlur::blurArea(mask, mask.rect(), mask.rect(), 6));
    EXPECT_EQ(mask.constScanLine(0)[0], 0);
    EXPECT_GT(mask.constScanLine(50)[50], 150);
    EXPECT_LT(mask.constScanLine(50)[50], 255);
    EXPECT_GT(mask.constScanLine(50)[35], 10);
    // Symmetric around the square's centre.
    EXPECT_NEAR(mask.constScanLine(50)[35], mask.constScanLine(35)[50], 1);
}

TEST(GaussianBlurTest, RefusesWhatItCannotBlur)
{
    QImage indexed(20, 20, QImage::Format_Indexed8);
    EXPECT_FALSE(GaussianBlur::blurArea(indexed, indexed.rect(), indexed.rect(), 3));
    QImage image = screenshotLike({40, 40});
    const QImage before = image;
    EXPECT_FALSE(GaussianBlur::blurArea(image, QRect(0, 0, 30, 30), QRect(10, 10, 30, 30), 3)); // area outside source
    EXPECT_FALSE(GaussianBlur::blurArea(image, image.rect(), image.rect(), std::nan("")));
    EXPECT_EQ(image, before);
    // A blur far wider than the picture is bounded, not endless.
    EXPECT_TRUE(GaussianBlur::blurArea(image, image.rect(), image.rect(), 1e12));
}

TEST(GaussianBlurTest, ReducedBlurCoversThePictureAtASmallerSize)
{
    const QImage original = screenshotLike({400, 300});
    const QImage reduced = GaussianBlur::reducedBlur(original, 25);
    ASSERT_FALSE(reduced.isNull());
    const int factor = GaussianBlur::reductionFor(25);
    EXPECT_GT(factor, 1);
    EXPECT_EQ(reduced.size(), QSize((400 + factor - 1) / factor, (300 + factor - 1) / factor));
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    // Enlarged back it looks like the exact blur of the whole picture.
    const QImage exact = exactGaussian(original, original.rect(), original.rect(), 25);
    const QImage enlarged = reduced.scaled(original.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(comparePictures(enlarged, exact).meanChannel, 2.0);
}
