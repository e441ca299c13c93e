/*
 * Tests the wallpaper picture cache through its public calls. It covers how system and custom
 * sources become keys, and how large pictures are scaled down by device pixel ratio. It also
 * covers the count and byte limits with least-recently-used eviction, failed loads that are not
 * cached, and removal of custom pictures. A local helper writes JPEG files once per run into the
 * temporary folder, and LogRecorder checks the messages the cache logs.
 */
#include "editor/rendering/WallpaperImageCache.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// A picture file of the given size in this run's temporary folder.
QUrl pictureFile(const QString &name, QSize size)
{
    const QString path = QDir(testTempDir()).filePath(name);
    // The file is written only when it is absent, so tests and repeated calls reuse a file by
    // name; a name asked for again with another size keeps its first size.
    if (!QFileInfo::exists(path)) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(picture.save(path, "JPG", 50));
    }
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(WallpaperImageCacheTest, KeysTellSystemAndCustomPicturesApart)
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/pictures/my desk.png"));
    // A system key is the prefix plus the local path with its space as it is; a custom key is the
    // encoded file URL. The same file therefore gives two separate entries.
    EXPECT_EQ(
        WallpaperImageCache::cacheKey(WallpaperSource::system(url)), QStringLiteral("system_/pictures/my desk.png"));
    EXPECT_EQ(
        WallpaperImageCache::cacheKey(WallpaperSource::custom(url)), QStringLiteral("file:///pictures/my%20desk.png"));

    WallpaperImageCache cache;
    const QUrl file = pictureFile(QStringLiteral("both.jpg"), {64, 48});
    EXPECT_FALSE(cache.wallpaperImage(WallpaperSource::system(file)).isNull());
    EXPECT_FALSE(cache.wallpaperImage(WallpaperSource::custom(file)).isNull());
    EXPECT_EQ(cache.count(), 2);
    // Cost is four bytes per stored pixel: 64 x 48 x 4 = 12288 for each of the two entries.
    EXPECT_EQ(cache.totalCost(), 2 * 64 * 48 * 4);
}

// Pictures are reduced to 4096 pixels on the longer side, proportions kept;
// one of exactly 4096 stays as it is.
TEST(WallpaperImageCacheTest, ReducesLargePicturesTo4096)
{
    WallpaperImageCache cache;
    struct Case {
        const char *name;
        QSize size;
        QSize stored;
    };
    // 6000 x 4000 scales by 4096/6000, and 4000 x 0.6827 = 2730.7 rounds to 2731. For 3000 x 5000,
    // 3000 x 0.8192 = 2457.6 rounds to 2458.
    for (const Case &c : {Case {"wide.jpg", {6000, 4000}, {4096, 2731}}, Case {"tall.jpg", {3000, 5000}, {2458, 4096}},
             Case {"exact.jpg", {4096, 4096}, {4096, 4096}}}) {
        LogRecorder log;
        const QImage image = cache.wallpaperImage(WallpaperSource::system(pictureFile(c.name, c.size)));
        EXPECT_EQ(image.size(), c.stored) << c.name;
        const QString resized = QStringLiteral("Resized wallpaper from %1x%2 to %3x%4")
                                    .arg(c.size.width())
                                    .arg(c.size.height())
                                    .arg(c.stored.width())
                                    .arg(c.stored.height());
        // The resize message is logged exactly when the size changed, so the 4096 x 4096 case must
        // log nothing.
        EXPECT_EQ(log.contains(resized), c.size != c.stored) << c.name;
    }
}

// The limit is 4096 points: a 2x canvas keeps a 4200 x 2800 picture whole
// instead of stretching a 4096-pixel copy, and holds it apart from the 1x
// one; removing the custom picture drops both.
TEST(WallpaperImageCacheTest, A2xCanvasKeepsTwiceThePixels)
{
    // Ratio 2 doubles the limit to 8192, while the ratios below 1 and NaN checked here all give
    // 4096.
    for (const auto &[ratio, side] : {std::pair {1.0, 4096}, {2.0, 8192}, {0.5, 4096}, {qQNaN(), 4096}})
        EXPECT_EQ(WallpaperImageCache::maximumSideFor(ratio), side) << ratio;
    WallpaperImageCache cache;
    const QUrl url = pictureFile(QStringLiteral("wide-2x.jpg"), {4200, 2800});
    // At 2x the limit is 8192, so 4200 x 2800 is stored whole. At 1x it is reduced as in the wide
    // case, and the two ratios are kept as separate entries.
    EXPECT_EQ(cache.wallpaperImage(WallpaperSource::custom(url), 2.0).size(), QSize(4200, 2800));
    EXPECT_EQ(cache.wallpaperImage(WallpaperSource::custom(url), 1.0).size(), QSize(4096, 2731));
    EXPECT_EQ(cache.count(), 2);
    // Removal by URL drops each entry of that custom picture, at either ratio.
    cache.removeCustomWallpaper(url);
    EXPECT_EQ(cache.count(), 0);
}

// At most 20 pictures and 100 MiB; the least recently used goes first.
TEST(WallpaperImageCacheTest, StaysWithinItsLimits)
{
    WallpaperImageCache cache;
    const QUrl first = pictureFile(QStringLiteral("count-0.jpg"), {16, 16});
    // There are 22 distinct pictures, with count-0 used again after each load. With room for 20,
    // two are evicted, and count-0 is never the least recently used.
    for (int i = 0; i < 22; ++i) {
        cache.wallpaperImage(WallpaperSource::custom(pictureFile(QStringLiteral("count-%1.jpg").arg(i), {16, 16})));
        // Using the first again keeps it while younger ones go.
        cache.wallpaperImage(WallpaperSource::custom(first));
    }
    EXPECT_EQ(cache.count(), 20);
    EXPECT_TRUE(cache.contains(WallpaperImageCache::cacheKey(WallpaperSource::custom(first))));
    // pictureFile only builds the URL here, because count-1 already exists on disk.
    EXPECT_FALSE(cache.contains(
        WallpaperImageCache::cacheKey(WallpaperSource::custom(pictureFile(QStringLiteral("count-1.jpg"), {16, 16})))));

    WallpaperImageCache big;
    // 4096 x 1024 x 4 bytes is 16 MiB. Seven of them would be 112 MiB, so the oldest, big-0, is
    // evicted and six remain at 96 MiB.
    for (int i = 0; i < 7; ++i) // 16 MiB each
        big.wallpaperImage(WallpaperSource::system(pictureFile(QStringLiteral("big-%1.jpg").arg(i), {4096, 1024})));
    EXPECT_EQ(big.count(), 6);
    EXPECT_LE(big.totalCost(), WallpaperImageCache::costLimit);
    // The system key is built by hand from the prefix and the local path, in the form checked by
    // the first test.
    EXPECT_FALSE(
        big.contains(QStringLiteral("system_") + pictureFile(QStringLiteral("big-0.jpg"), {4096, 1024}).toLocalFile()));
}

TEST(WallpaperImageCacheTest, MissingFilesGiveNothingAndAreAskedForAgain)
{
    WallpaperImageCache cache;
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("not-a-picture.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    LogRecorder log;
    // Asked twice: a failed load is not stored, so the second call reads the file again and logs
    // again.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(cache.wallpaperImage(WallpaperSource::custom(QUrl::fromLocalFile(path))).isNull());
    EXPECT_EQ(log.messages().count(QStringLiteral("Custom wallpaper not found: ") + path), 2);
    EXPECT_EQ(cache.count(), 0);
}

TEST(WallpaperImageCacheTest, RemovedCustomPictureLoadsAgain)
{
    WallpaperImageCache cache;
    const QUrl url = pictureFile(QStringLiteral("custom.jpg"), {32, 32});
    cache.wallpaperImage(WallpaperSource::custom(url));
    cache.wallpaperImage(WallpaperSource::system(url));
    // Only the custom entry goes; the system entry for the same file stays, leaving one.
    cache.removeCustomWallpaper(url);
    EXPECT_EQ(cache.count(), 1);
    LogRecorder log;
    EXPECT_FALSE(cache.wallpaperImage(WallpaperSource::custom(url)).isNull());
    // The reload logs the file name and its cost: 32 x 32 x 4 = 4096 bytes.
    EXPECT_TRUE(log.contains(QStringLiteral("Cached custom wallpaper: custom.jpg (4096 bytes)")));
}
