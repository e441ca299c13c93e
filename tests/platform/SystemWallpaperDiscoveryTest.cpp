#include "platform/SystemWallpaperDiscovery.h"

#include "platform/FakeDesktopPictures.h"
#include "platform/FakeScreens.h"

#include "LogCapture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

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

    // Nothing is kept between calls.
    pictures.pictures.remove(QStringLiteral("HDMI-1"));
    EXPECT_EQ(discovery.allWallpapers(),
        fileUrls({QStringLiteral("/pictures/lake.png"), QStringLiteral("/pictures/city.png")}));
}

TEST(SystemWallpaperDiscoveryTest, NoScreensNoWallpapers)
{
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery discovery(pictures, screens);
    test::LogCapture log;

    EXPECT_TRUE(discovery.allWallpapers().isEmpty());
    ASSERT_EQ(log.linesIn(kCategory).size(), 1);
    EXPECT_EQ(log.linesIn(kCategory)[0].message, QStringLiteral("Found 0 unique wallpapers across screens"));

    EXPECT_EQ(discovery.currentWallpaper(), std::nullopt);
    EXPECT_EQ(log.linesIn(kCategory).last().message, QStringLiteral("No main screen found"));
    EXPECT_EQ(log.linesIn(kCategory).last().type, QtCriticalMsg);
    EXPECT_EQ(pictures.queries, 0);
}

TEST(SystemWallpaperDiscoveryTest, CurrentWallpaperIsRememberedPerPrimaryScreen)
{
    FakeDesktopPictures pictures;
    pictures.pictures = {{QStringLiteral("DP-1"), QStringLiteral("/pictures/lake.png")},
        {QStringLiteral("HDMI-1"), QStringLiteral("/pictures/hills.jpg")}};
    FakeScreens screens({screen(1, QStringLiteral("HDMI-1")), screen(2, QStringLiteral("DP-1"), true),
        screen(3, QStringLiteral("DP-2"))});
    SystemWallpaperDiscovery discovery(pictures, screens);
    test::LogCapture log;

    const QUrl lake = QUrl::fromLocalFile(QStringLiteral("/pictures/lake.png"));
    EXPECT_EQ(discovery.currentWallpaper(), lake);
    EXPECT_EQ(log.linesIn(kCategory).last().message, QStringLiteral("Current wallpaper: /pictures/lake.png"));

    // Same primary screen: the remembered answer, even after a change.
    pictures.pictures[QStringLiteral("DP-1")] = QStringLiteral("/pictures/new.png");
    EXPECT_EQ(discovery.currentWallpaper(), lake);
    EXPECT_EQ(pictures.queries, 1);

    // Another primary screen is asked anew.
    screens.list[1].isPrimary = false;
    screens.list[0].isPrimary = true;
    EXPECT_EQ(discovery.currentWallpaper(), QUrl::fromLocalFile(QStringLiteral("/pictures/hills.jpg")));
    EXPECT_EQ(pictures.queries, 2);

    // A primary screen without a picture gives none and forgets nothing.
    screens.list[0].isPrimary = false;
    screens.list[2].isPrimary = true;
    EXPECT_EQ(discovery.currentWallpaper(), std::nullopt);
    EXPECT_EQ(log.linesIn(kCategory).last().message, QStringLiteral("Could not get desktop wallpaper URL"));
    EXPECT_EQ(log.linesIn(kCategory).last().type, QtCriticalMsg);
    EXPECT_EQ(discovery.currentWallpaper(), std::nullopt);
    EXPECT_EQ(pictures.queries, 4);
    screens.list[2].isPrimary = false;
    screens.list[0].isPrimary = true;
    EXPECT_EQ(discovery.currentWallpaper(), QUrl::fromLocalFile(QStringLiteral("/pictures/hills.jpg")));
    EXPECT_EQ(pictures.queries, 4);
}

} // namespace
