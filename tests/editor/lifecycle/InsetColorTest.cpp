/*
 * Tests the inset colour detection: constructing an EditorStateManager detects the content
 * rectangle, samples a band around it and stores the result as the canvas inset colour, while
 * HistogramColorAnalyzer, ColorHistogram::binKey and DominantColorExtractor are also exercised on
 * their own. Every check reads the log lines a LogRecorder captures, so each recorder is created
 * just before the call whose output it must see.
 */
#include "editor/lifecycle/DominantColorExtractor.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/lifecycle/HistogramColorAnalyzer.h"

#include "support/LogRecorder.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// The rectangle whose sampling band covers the whole picture.
Rect bandCoversAll(const QImage &image)
{
    // The band reaches 16 pixels past the rectangle on each side, so for a 200 x 120 picture this
    // gives {16, 16, 168, 88}, whose band is exactly 200 x 120.
    return {16, 16, image.width() - 32.0, image.height() - 32.0};
}

} // namespace

TEST(InsetColorTest, TheBandAroundTheContentIsSampledEveryFourthPixel)
{
    // Red inside the content rectangle, white around it: only white may be
    // sampled.
    QImage image = filled({1000, 600}, Qt::white);
    QPainter(&image).fillRect(QRect(60, 60, 880, 480), Qt::red);

    LogRecorder log;
    // The recorder must already exist here, because the detection runs inside this constructor and
    // its lines would otherwise be lost.
    EditorStateManager store(EditorState::fromImage(image, {}));
    EXPECT_TRUE(log.contains(QStringLiteral("🎨 [Inset] Initial detection - contentRect: {60,60,880x480}")));
    // Grid points of the ring (44...952 by 128 rows of 44...552) less those
    // inside the content rectangle (220 x 120).
    EXPECT_TRUE(log.contains(QStringLiteral("🎨 [Inset] Sampling DONE - samples: 2784, ring: 912x512")));
    // Every sampled point is white, so the white bin is the only one with weight and becomes the
    // primary colour checked below.
    EXPECT_TRUE(log.contains(QStringLiteral("🎨 [Inset] Initial context applied - color: #FFFFFF, mode: automatic")));
    EXPECT_EQ(store.state().canvas.inset.primaryColor, Color::white());
}

TEST(InsetColorTest, DominantColourLuminanceAndSpread)
{
    QImage halfWhiteHalfRed = filled({200, 120}, Qt::white);
    QImage halfWhiteHalfBlack = halfWhiteHalfRed.copy();
    // Columns alternate every sample (4 pixels), so both colours are sampled
    // equally often.
    for (int x = 4; x < 200; x += 8) {
        QPainter(&halfWhiteHalfRed).fillRect(QRect(x, 0, 4, 120), Qt::red);
        QPainter(&halfWhiteHalfBlack).fillRect(QRect(x, 0, 4, 120), Qt::black);
    }
    // The luminance and context line are compared with two decimals in the log text, while the
    // numeric fields are checked with tight tolerances.
    const struct {
        const char *name;
        QImage image;
        Color dominant;
        double luminance;
        QString contextLine;
    } cases[] = {
        {"white", filled({200, 120}, Qt::white), Color::white(), 1.0,
            QStringLiteral("bgType=light, luminance=1.00, variance=0.000, complex=false")},
        {"mid grey", filled({200, 120}, QColor(128, 128, 128)), Color::rgb(128 / 255.0, 128 / 255.0, 128 / 255.0),
            128 / 255.0, QStringLiteral("bgType=midTone, luminance=0.50, variance=0.000, complex=false")},
        {"dark", filled({200, 120}, QColor(30, 30, 30)), Color::rgb(30 / 255.0, 30 / 255.0, 30 / 255.0), 30 / 255.0,
            QStringLiteral("bgType=dark, luminance=0.12, variance=0.000, complex=false")},
        {"neutral outweighs saturated", halfWhiteHalfRed, Color::white(), 1.0,
            QStringLiteral("bgType=light, luminance=1.00, variance=0.272, complex=true")},
        // Equal weights: the lower bin wins, and the spread marks the band as
        // complex.
        {"equal halves", halfWhiteHalfBlack, Color::black(), 0.0,
            QStringLiteral("bgType=dark, luminance=0.00, variance=0.501, complex=true")},
        {"transparent", filled({200, 120}, Qt::transparent, QImage::Format_ARGB32_Premultiplied), Color::white(), 1.0,
            QString()},
    };
    for (const auto &c : cases) {
        // A fresh recorder for each case keeps one case's lines from satisfying the next case's
        // checks.
        LogRecorder log;
        const InsetColorContext context = HistogramColorAnalyzer().analyze(c.image, bandCoversAll(c.image));
        EXPECT_NEAR(context.dominantColor.red, c.dominant.red, 1e-12) << c.name;
        EXPECT_NEAR(context.dominantColor.green, c.dominant.green, 1e-12) << c.name;
        EXPECT_NEAR(context.dominantColor.blue, c.dominant.blue, 1e-12) << c.name;
        EXPECT_EQ(context.dominantColor.alpha, 1) << c.name;
        EXPECT_NEAR(context.luminance, c.luminance, 1e-9) << c.name;
        // Only the transparent case has no context line; the test expects it to collect no samples
        // and to fall back to white with zero variance.
        if (c.contextLine.isEmpty()) {
            EXPECT_EQ(context.variance, 0) << c.name;
            EXPECT_TRUE(log.contains(QStringLiteral("No samples collected, returning fallback"))) << c.name;
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("🎨 [Inset] Context: ") + c.contextLine))
                << c.name << ": " << log.messages().join(u'|').toStdString();
        }
    }
}

TEST(InsetColorTest, BinsHaveFifteenLevelsPerChannel)
{
    const struct {
        double r, g, b;
        int key;
    } cases[] = {
        {1, 1, 1, 4095},
        {0.5, 0.5, 0.5, 7 * 256 + 7 * 16 + 7},
        {0, 0, 0, 0},
        {14.999 / 15, 0, 1, 14 * 256 + 15},
        {1, 0.2, 0, 15 * 256 + 3 * 16},
    };
    // The cases fit a level of floor(value * 15) per channel, from 0 to 15, packed as r * 256 + g
    // * 16 + b: 0.5 gives 7, 14.999 / 15 gives 14, 0.2 gives 3, and white gives 15 * 256 + 15 * 16
    // + 15 = 4095.
    for (const auto &c : cases)
        EXPECT_EQ(ColorHistogram::binKey(c.r, c.g, c.b), c.key) << c.r << "," << c.g << "," << c.b;
}

TEST(InsetColorTest, ResultsAreCachedPerPictureAndRectangleWithinABound)
{
    DominantColorExtractor extractor;
    const QImage image = filled({200, 120}, QColor(10, 200, 90));
    const Rect rect {20, 20, 160, 80};
    const auto lookup = [&](const QImage &picture, const Rect &r) {
        LogRecorder log;
        const InsetColorContext context = extractor.extractInsetColorContext(picture, r);
        // Exactly one of the two lines must appear, so each lookup is either a hit or a miss.
        EXPECT_NE(log.containsPrefix(QStringLiteral("🎨 [Inset] Cache HIT")),
            log.containsPrefix(QStringLiteral("🎨 [Inset] Cache MISS")));
        return std::pair {log.containsPrefix(QStringLiteral("🎨 [Inset] Cache HIT")), context};
    };

    const auto first = lookup(image, rect);
    EXPECT_FALSE(first.first);
    const auto again = lookup(image, rect);
    EXPECT_TRUE(again.first);
    EXPECT_EQ(again.second, first.second);
    // 20.9 counts as 20 here, so the key takes the whole-pixel part of each coordinate rather than
    // the nearest pixel.
    EXPECT_TRUE(lookup(image, {20.4, 20.9, 160.2, 80}).first) << "the same whole pixels";
    EXPECT_FALSE(lookup(image, {21, 20, 160, 80}).first) << "another rectangle";
    // Equal pixels in a separate image still miss, so the key follows the picture it was given,
    // not its contents.
    EXPECT_FALSE(lookup(image.copy(), rect).first) << "a separate copy of the same pixels";

    // Each of these cacheCapacity new pictures is a miss, and because all are added after the
    // first picture, that oldest entry is the one evicted.
    for (int i = 0; i < DominantColorExtractor::cacheCapacity; ++i)
        extractor.extractInsetColorContext(filled({40, 40}, QColor(i, 0, 0)));
    EXPECT_FALSE(lookup(image, rect).first) << "pushed out of the cache by newer pictures";
}
