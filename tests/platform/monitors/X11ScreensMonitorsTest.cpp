/*
 * Splits the X server's single output into two RandR monitors with xrandr and checks that
 * X11Screens reports both. The monitor tied to an output keeps that output's id; the one tied to
 * none gets an id of another kind. The test waits for Qt's screen list to grow, which tells it the
 * server's change has come through.
 */
#include "platform/X11Screens.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

QString xrandr(const QStringList &arguments)
{
    // Blocks until xrandr exits and keeps only its standard output, so a failing call reads as
    // empty text.
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    process.waitForFinished();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

TEST(X11ScreensMonitorsTest, MonitorWithoutAnOutputGetsAnIdNoOutputCanHave)
{
    X11Screens screens;
    ASSERT_EQ(screens.screens().size(), 1);
    const DisplayID whole = screens.screens().first().id;
    // The first Identifier in the verbose output is the one output's, as the single-screen
    // assertion leaves no other.
    const QRegularExpression identifier(QStringLiteral("Identifier: 0x([0-9a-fA-F]+)"));
    const auto match = identifier.match(xrandr({QStringLiteral("--verbose")}));
    ASSERT_TRUE(match.hasMatch());
    const DisplayID output = match.captured(1).toUInt(nullptr, 16);
    // Before the split, the whole screen's id is its output's.
    EXPECT_EQ(whole, output);

    // Split the one output into two monitors; the right one claims no output.
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*LEFT"), QStringLiteral("1920/508x1080/286+0+0"),
        QStringLiteral("screen")});
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("1280/338x1024/271+1920+0"),
        QStringLiteral("none")});
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::screens().size() == 2; }));

    const QList<ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral("LEFT"));
    EXPECT_EQ(list[0].id, output);
    EXPECT_EQ(list[0].nativeGeometry, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(list[1].name, QStringLiteral("RIGHT"));
    EXPECT_NE(list[1].id, output);
    // The top three bits of the id must read binary 100.
    EXPECT_EQ(list[1].id & 0xe0000000u, 0x80000000u);
    EXPECT_EQ(list[1].nativeGeometry, QRect(1920, 0, 1280, 1024));
    // The id must look up the same monitor, and a point inside it at x 2500 must find it as well.
    EXPECT_EQ(screens.screen(list[1].id), list[1]);
    EXPECT_EQ(screens.screenAt(QPointF(2500, 500))->name, QStringLiteral("RIGHT"));
}
