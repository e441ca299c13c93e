/*
 * Checks X11Screens on a server with two outputs, DUMMY0 and DUMMY1, side by side. Each screen's
 * id must equal the output id xrandr reports. Logical and native geometry match, with no scaling,
 * and DUMMY0 is the primary. screenAt falls back to the primary for points that lie on no screen.
 */
#include "platform/X11Screens.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Output ids by name, as xrandr reports them.
QHash<QString, DisplayID> xrandrOutputIds()
{
    // Runs xrandr to the end and reads its verbose output line by line.
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--verbose")});
    xrandr.waitForFinished();
    QHash<QString, DisplayID> ids;
    QString current;
    const QRegularExpression outputLine(QStringLiteral("^(\\S+) (connected|disconnected)"));
    const QRegularExpression identifier(QStringLiteral("^\\s+Identifier: 0x([0-9a-fA-F]+)"));
    for (const QString &line : QString::fromLocal8Bit(xrandr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // An output line starts a block; the indented Identifier lines after it belong to that
        // output. For example, DUMMY1 connected followed by a line reading Identifier: 0x43 gives
        // ids DUMMY1 = 0x43. An Identifier line before any output line is dropped.
        if (auto m = outputLine.match(line); m.hasMatch())
            current = m.captured(1);
        else if (auto m = identifier.match(line); m.hasMatch() && !current.isEmpty())
            ids.insert(current, m.captured(1).toUInt(nullptr, 16));
    }
    return ids;
}

} // namespace

TEST(X11ScreensTwoMonitorsTest, EachScreenIsItsOutput)
{
    X11Screens screens;
    const QList<ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), 2);
    const auto ids = xrandrOutputIds();
    ASSERT_TRUE(ids.contains(QStringLiteral("DUMMY0")) && ids.contains(QStringLiteral("DUMMY1")));

    const ScreenInfo &left = list[0];
    const ScreenInfo &right = list[1];
    EXPECT_EQ(left.name, QStringLiteral("DUMMY0"));
    EXPECT_EQ(left.id, ids.value(QStringLiteral("DUMMY0")));
    // Logical and native rectangles are equal, so both screens run at scale 1.
    EXPECT_EQ(left.logicalGeometry, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(left.nativeGeometry, QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(left.isPrimary);

    EXPECT_EQ(right.name, QStringLiteral("DUMMY1"));
    EXPECT_EQ(right.id, ids.value(QStringLiteral("DUMMY1")));
    EXPECT_EQ(right.logicalGeometry, QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(right.nativeGeometry, QRect(1920, 0, 1280, 1024));
    EXPECT_FALSE(right.isPrimary);

    // The primary is the left screen, and looking up the right screen's id gives it back whole.
    EXPECT_EQ(screens.primary(), left);
    EXPECT_EQ(screens.screen(right.id), right);
}

TEST(X11ScreensTwoMonitorsTest, ScreenUnderAPoint)
{
    X11Screens screens;
    // Edges and gaps: x 1919.5 is still left, since the right screen starts at 1920. (3199, 1023)
    // is the right screen's last pixel, 1920 + 1280 - 1 and 1024 - 1. y 1050 lies below the right
    // screen's 1024 rows. (-1, -1) lies on neither screen.
    const struct {
        QPointF point;
        const char *name;
    } cases[] = {
        {{10, 10}, "DUMMY0"},
        {{1919.5, 1079}, "DUMMY0"},
        {{1920, 0}, "DUMMY1"},
        {{3199, 1023}, "DUMMY1"},
        {{2500, 1050}, "DUMMY0"}, // below the shorter right screen: none, so the primary
        {{-1, -1}, "DUMMY0"},
    };
    for (const auto &c : cases) {
        const auto s = screens.screenAt(c.point);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->name, QString::fromLatin1(c.name)) << c.point.x() << "," << c.point.y();
    }
}
