/*
 * Checks how ContentBoundsDetector finds the content inside a mostly white picture and crops
 * around it. withBlock paints one coloured block, and found turns the expected scan results into
 * that block. The tests compare contentRect with rectangles that keep up to 48 pixels of margin.
 * They also cover which colours count as content, every pixel format, the size limit and a
 * per-picture result cache. LogRecorder captures the log lines, which show failures and whether a
 * scan ran.
 */
#include "editor/lifecycle/ContentBoundsDetector.h"

#include "support/LogRecorder.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

// A white picture with one filled block. A sharp edge makes the white line
// just outside the block count as content too (its neighbourhood varies), so
// a block from first + 1 to last - 1 is found as first ... last.
QImage withBlock(
    QSize size, QRect block, QColor color = QColor(30, 90, 220), QImage::Format format = QImage::Format_RGB32)
{
    // Drawn in one format and converted at the end, so every format starts from the same pixels.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Source mode writes the colour, alpha included, instead of blending it onto white, so the
    // translucent cases keep their alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(block, color);
    painter.end();
    return image.convertToFormat(format);
}

// The block whose scan results are first and last on each axis.
QRect found(int left, int top, int right, int bottom)
{
    // The inverse of the one-pixel spread described above: a scan result of 100...300 needs a
    // block from 101 to 299.
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
}

QString timingPrefix()
{
    // A log line with this start means a real scan ran, so the cache test can tell a fresh scan
    // from a cached result.
    return QStringLiteral("Content detection took ");
}

} // namespace

TEST(ContentBoundsDetectorTest, KeepsUpTo48PixelsAroundUnevenContent)
{
    // Worked case: a scan of 400...1599 keeps 48 on each side, so x = 352 and width = 1599 + 48 -
    // 352 = 1295. Margins of 20 or less are kept whole, and the 15-pixel left margin gives x = 0.
    const struct {
        const char *name;
        QSize size;
        QRect block;
        Rect expected;
    } cases[] = {
        {"wide margins on both axes", {2000, 1000}, found(400, 100, 1599, 899), {352, 52, 1295, 895}},
        {"a narrow left margin is kept whole", {1000, 600}, found(15, 100, 700, 499), {0, 52, 748, 495}},
        {"margins of 58 leave 10", {300, 300}, found(58, 58, 242, 242), {10, 10, 280, 280}},
        {"margins of 50 leave 2", {300, 300}, found(50, 50, 250, 250), {2, 2, 296, 296}},
        {"margins up to 20 are not cropped", {400, 300}, found(20, 10, 380, 290), {0, 0, 400, 300}},
        {"one axis cropped, the other whole", {400, 300}, found(100, 10, 300, 290), {52, 0, 296, 300}},
        {"no content at all", {400, 300}, {}, {0, 0, 400, 300}},
    };
    ContentBoundsDetector detector;
    for (const auto &c : cases) {
        const auto result = detector.detectContentBounds(withBlock(c.size, c.block));
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->contentRect, c.expected) << c.name;
        EXPECT_EQ(result->imageSize, (Size {double(c.size.width()), double(c.size.height())})) << c.name;
    }
}

TEST(ContentBoundsDetectorTest, WhatCountsAsContent)
{
    const QRect block = found(100, 100, 300, 300);
    const struct {
        const char *name;
        QColor color;
        bool isContent;
    } cases[] = {
        {"a colour far from the background", QColor(30, 90, 220), true},
        {"near-black grey", QColor(20, 20, 20), false},
        {"pure black", QColor(0, 0, 0), false},
        {"dark but saturated red", QColor(60, 0, 0), true},
        {"close to the background", QColor(245, 245, 245), false},
        {"almost transparent", QColor(30, 90, 220, 10), false},
        {"half transparent", QColor(30, 90, 220, 128), true},
    };
    ContentBoundsDetector detector;
    for (const auto &c : cases) {
        const auto result
            = detector.detectContentBounds(withBlock({400, 400}, block, c.color, QImage::Format_ARGB32_Premultiplied));
        ASSERT_TRUE(result) << c.name;
        const Rect whole {0, 0, 400, 400};
        // Content is judged by whether the picture was cropped at all, and a crop must be 48
        // around the block, so 100 - 48 = 52.
        EXPECT_EQ(result->contentRect != whole, c.isContent) << c.name;
        if (c.isContent) {
            EXPECT_EQ(result->contentRect, (Rect {52, 52, 296, 296})) << c.name;
        }
    }
}

TEST(ContentBoundsDetectorTest, EveryPixelFormatGivesTheSameBounds)
{
    const QRect block = found(60, 40, 250, 170);
    ContentBoundsDetector detector;
    const auto expected = detector.detectContentBounds(withBlock({320, 200}, block));
    ASSERT_TRUE(expected);
    for (const auto format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
             QImage::Format_RGBA8888, QImage::Format_Grayscale8}) {
        // Grayscale8 drops colour, so that case paints a grey block and must still match the
        // colour result.
        const QColor color = format == QImage::Format_Grayscale8 ? QColor(90, 90, 90) : QColor(30, 90, 220);
        const auto result = detector.detectContentBounds(withBlock({320, 200}, block, color, format));
        ASSERT_TRUE(result) << format;
        EXPECT_EQ(result->contentRect, expected->contentRect) << format;
    }
}

TEST(ContentBoundsDetectorTest, ContentInTheFirstRowEndsTheTopScanThere)
{
    QImage image = withBlock({400, 400}, found(100, 200, 300, 300));
    // With the top row filled, the top scan stops at row 0, and the height is the bottom result
    // 300 plus the 48 margin.
    QPainter(&image).fillRect(QRect(0, 0, 400, 1), QColor(30, 90, 220));
    const auto result = ContentBoundsDetector().detectContentBounds(image);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->contentRect.y, 0);
    EXPECT_EQ(result->contentRect.height, 300 + 48);
}

TEST(ContentBoundsDetectorTest, PicturesUnder100PixelsHaveNoBounds)
{
    ContentBoundsDetector detector;
    // Being one pixel short on either axis is enough to fail and log the size.
    for (const QSize size : {QSize(99, 400), QSize(400, 99)}) {
        LogRecorder log;
        EXPECT_FALSE(detector.detectContentBounds(withBlock(size, {}))) << size.width() << "x" << size.height();
        EXPECT_TRUE(log.contains(
            QStringLiteral("Image too small for auto-balance: %1x%2").arg(size.width()).arg(size.height())));
    }
    LogRecorder log;
    EXPECT_FALSE(detector.detectContentBounds(QImage()));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to get pixel data")));
}

TEST(ContentBoundsDetectorTest, ResultsAreCachedPerPictureWithinABound)
{
    ContentBoundsDetector detector;
    const QImage image = withBlock({300, 300}, found(58, 58, 242, 242));
    // Counts 1 when the call logged a timing line, that is, when it scanned instead of answering
    // from the cache.
    const auto detections = [&](const QImage &picture) {
        LogRecorder log;
        const auto result = detector.detectContentBounds(picture);
        EXPECT_TRUE(result);
        return log.containsPrefix(timingPrefix()) ? 1 : 0;
    };

    EXPECT_EQ(detections(image), 1);
    EXPECT_EQ(detections(image), 0) << "the same picture again";
    // Same pixels but a separate picture, scanned again, so the cache tells pictures apart by more
    // than their content.
    EXPECT_EQ(detections(image.copy()), 1) << "a separate copy of the same pixels";

    // Eighty other pictures are enough to push the first result out of the cache.
    for (int i = 0; i < 80; ++i) {
        QImage other(120, 120, QImage::Format_RGB32);
        other.fill(QColor(i, i, i));
        detector.detectContentBounds(other);
    }
    EXPECT_EQ(detections(image), 1) << "pushed out of the cache by newer pictures";
}
