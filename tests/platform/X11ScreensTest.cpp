/*
 * Checks that X11Screens describes the test display's single Xvfb screen in both logical and
 * native pixels at ratio 1, and that screenAt gives the primary screen for any point.
 */
#include "platform/X11Screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace framelark;

// The test display is one Xvfb screen of 1920x1080.
TEST(X11ScreensTest, DescribesTheSingleScreen)
{
    X11Screens screens;
    const QList<ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), 1);
    const ScreenInfo &s = list.first();
    EXPECT_NE(s.id, 0u);
    EXPECT_EQ(s.name, QGuiApplication::primaryScreen()->name());
    EXPECT_EQ(s.logicalGeometry, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(s.nativeGeometry, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(s.devicePixelRatio, 1.0);
    EXPECT_TRUE(s.isPrimary);
    EXPECT_EQ(screens.primary(), s);
    EXPECT_EQ(screens.screen(s.id), s);
    // An id one past the only screen's id matches nothing, so the lookup must give no value rather
    // than the primary.
    EXPECT_EQ(screens.screen(s.id + 1), std::nullopt);
}

TEST(X11ScreensTest, PointOutsideEveryScreenGivesThePrimary)
{
    X11Screens screens;
    const auto primary = screens.primary();
    ASSERT_TRUE(primary);
    // The points cover the corner, just inside the far edge, and left of, on the right border of
    // and far beyond the screen; each must give the primary.
    for (const QPointF p :
        {QPointF(0, 0), QPointF(1919.5, 1079.5), QPointF(-5, 10), QPointF(1920, 0), QPointF(5000, 5000)})
        EXPECT_EQ(screens.screenAt(p), primary) << p.x() << "," << p.y();
}
