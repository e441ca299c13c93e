#include "platform/SystemWallpaperDiscovery.h"

#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeScreens.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "support/TestSupport.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace framelark;

namespace {

const QString kCategory = QStringLiteral("framelark.systemwallpapers");

ScreenInfo screen(DisplayID id, const QString &name, bool primary = false)
{
    ScreenInfo info;
    info.id = id;
    info.name = name;
    info.logicalGeometry = QRect(int(id) * 1920, 0, 1920, 1080);
    info.nativeGeometry = info.logicalGeometry;
    info.isPrimary = primary;
    return info;
}

QList<QUrl> fileUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

TEST(SystemWallpaperDiscoveryTest, AllWallpapersInScreenOrderWithoutRepeats)
{
    FakeDesktopPictures pictures;
    pictures.pictures = {{QStringLiteral("DP-1"), QStringLiteral("/pictures/lake.png")},
        {QStringLiteral("DP-3"), QStringLiteral("/pictures/lake.png")},
        {QStringLiteral("HDMI-1"), QStringLiteral("/pictures/hills.jpg")},
        {QStringLiteral("DP-4"), QStringLiteral("/pictures/city.png")}};
    FakeScreens screens({screen(1, QStringLiteral("HDMI-1")), screen(2, QStringLiteral("DP-1"), true),
        screen(3, QStringLiteral("DP-2")), screen(4, QStringLiteral("DP-3")), screen(5, QStringLiteral("DP-4"))});
    SystemWallpaperDiscovery discovery(pictures, screens);
    test::LogCapture log;

    EXPECT_EQ(discovery.allWallpapers(),
        fileUrls({QStringLiteral("/pictures/hills.jpg"), QStringLiteral("/pictures/lake.png"),
            QStringLiteral("/pictures/city.png")}));
    EXPECT_EQ(pictures.queries, 5);
    const auto lines = log.linesIn(kCategory);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].type, QtDebugMsg);
    EXPECT_EQ(lines[0].message, QStringLiteral("Found 3 unique wallpapers across screens"));
}

TEST(SystemWallpaperDiscoveryTest, NoScreensNoWallpapers)
{
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery discovery(pictures, screens);
    test::LogCapture log;

    EXPECT_TRUE(discovery.allWallpapers().isEmpty());
    EXPECT_EQ(discovery.currentWallpaper(), std::nullopt);
    EXPECT_EQ(log.linesIn(kCategory).last().message, QStringLiteral("No main screen found"));
    EXPECT_EQ(pictures.queries, 0);
}

// The desktop is asked once for a set of screens, on another thread, and its
// answer is kept, a screen without a picture included (a miss is never worth
// a warning), until the screens change.
TEST(SystemWallpaperDiscoveryTest, TheDesktopIsAskedOnceForASetOfScreens)
{
    FakeDesktopPictures pictures;
    pictures.pictures = {{QStringLiteral("DP-1"), QStringLiteral("/pictures/lake.png")},
        {QStringLiteral("HDMI-1"), QStringLiteral("/pictures/hills.jpg")}};
    FakeScreens screens({screen(1, QStringLiteral("HDMI-1")), screen(2, QStringLiteral("DP-1"), true),
        screen(3, QStringLiteral("DP-2"))});
    SystemWallpaperDiscovery discovery(pictures, screens);
    test::LogCapture log;

    discovery.lookUp();
    const QUrl lake = QUrl::fromLocalFile(QStringLiteral("/pictures/lake.png"));
    EXPECT_EQ(discovery.currentWallpaper(), lake);
    EXPECT_NE(pictures.thread, QThread::currentThread());
    EXPECT_EQ(pictures.queries, 3);

    // The same screens: the kept answer, even after a change, and for every
    // question.
    pictures.pictures[QStringLiteral("DP-1")] = QStringLiteral("/pictures/new.png");
    discovery.lookUp();
    EXPECT_EQ(discovery.currentWallpaper(), lake);
    EXPECT_EQ(discovery.allWallpapers().size(), 2);
    EXPECT_EQ(pictures.queries, 3);

    // Another primary screen: asked anew, and the new answer used once it
    // came.
    screens.list[1].isPrimary = false;
    screens.list[2].isPrimary = true;
    EXPECT_TRUE(test::waitUntil([&] { return discovery.currentWallpaper() == std::nullopt; }));
    EXPECT_EQ(discovery.currentWallpaper(), std::nullopt);
    EXPECT_EQ(pictures.queries, 6);
    for (const auto &line : log.linesIn(kCategory))
        EXPECT_EQ(line.type, QtDebugMsg) << line.message.toStdString();
}

// After a change of screens the desktop is asked about them anew, and what
// is asked meanwhile (an editor opening with the desktop's picture) is
// answered at once with the last answer, never waiting on the desktop's
// tool, however slow; the new answer serves once it came.
TEST(SystemWallpaperDiscoveryTest, ANewSetOfScreensIsNeverWaitedFor)
{
    FakeDesktopPictures pictures;
    pictures.pictures = {{QStringLiteral("DP-1"), QStringLiteral("/pictures/lake.png")},
        {QStringLiteral("HDMI-1"), QStringLiteral("/pictures/hills.jpg")}};
    FakeScreens screens({screen(1, QStringLiteral("DP-1"), true)});
    SystemWallpaperDiscovery discovery(pictures, screens);
    const QUrl lake = QUrl::fromLocalFile(QStringLiteral("/pictures/lake.png"));
    ASSERT_EQ(discovery.currentWallpaper(), lake);

    // The desktop's tool answers in two seconds.
    QSemaphore answering;
    pictures.whileAnswering = [&] { answering.acquire(); };
    std::atomic<bool> answered = false;
    std::thread tool([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        answered = true;
        answering.release(2);
    });
    screens.list = {screen(1, QStringLiteral("DP-1")), screen(2, QStringLiteral("HDMI-1"), true)};
    discovery.lookUp();
    EXPECT_EQ(discovery.currentWallpaper(), lake);
    EXPECT_EQ(discovery.allWallpapers(), QList<QUrl> {lake});
    EXPECT_FALSE(answered);
    tool.join();

    const QUrl hills = QUrl::fromLocalFile(QStringLiteral("/pictures/hills.jpg"));
    EXPECT_TRUE(test::waitUntil([&] { return discovery.currentWallpaper() == hills; }));
    EXPECT_EQ(discovery.allWallpapers(), (QList<QUrl> {lake, hills}));
}

} // namespace
