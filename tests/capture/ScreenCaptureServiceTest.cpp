#include "capture/ScreenCaptureService.h"
#include "capture/CaptureError.h"
#include "platform/OwnWindowsHider.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11Screens.h"

#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

class ScreenCaptureServiceTest : public ::testing::Test
{
protected:
    X11Screens screens;
    X11DisplayCapture display {screens};
    X11OwnWindows ownWindows;
    ScreenCaptureService service {display, screens, ownWindows};

    // The wait for the window beneath to repaint ends as soon as it has; the
    // bound is only there for a program that never repaints. A loaded machine
    // may take longer than the everyday bound, which is not what this tests.
    void SetUp() override { service.setRepaintTime(std::chrono::seconds(30)); }

    DisplayID primaryId() const { return screens.primary()->id; }
    QImage capture(bool excludingOwnApp) { return runTask(service.captureDisplay(primaryId(), excludingOwnApp)); }
};

TEST_F(ScreenCaptureServiceTest, CapturesTheWholeDisplayWithOurWindows)
{
    PatternWindow window(QRect(500, 300, 160, 120), patternImage({160, 120}, 3));
    window.show();
    ASSERT_TRUE(windowExposed(&window));
    QImage image;
    ASSERT_TRUE(waitUntil([&] {
        image = capture(false);
        return image.copy(window.geometry()) == window.picture();
    }));
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(1920, 1080));
}

TEST_F(ScreenCaptureServiceTest, LeavesOurWindowsOutWhenAsked)
{
    // What lies beneath (kept in pictures, like another program's window),
    // and ours over it.
    PatternWindow beneath(QRect(400, 200, 600, 400), patternImage({600, 400}, 2));
    OwnWindowsHider::keepInCaptures(&beneath);
    PatternWindow ours(QRect(500, 300, 160, 120), patternImage({160, 120}, 3));
    PatternWindow kept(QRect(800, 300, 100, 100), patternImage({100, 100}, 4));
    OwnWindowsHider::keepInCaptures(&kept);
    for (PatternWindow *w : {&beneath, &ours, &kept}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
        w->raise();
    }
    ASSERT_TRUE(waitUntil([&] { return capture(false).copy(ours.geometry()) == ours.picture(); }));

    const QImage image = capture(true);
    // Where ours was, the window beneath as it has repainted itself.
    const QRect hole = ours.geometry();
    EXPECT_TRUE(image.copy(hole) == beneath.picture().copy(hole.translated(-beneath.position())));
    EXPECT_TRUE(image.copy(kept.geometry()) == kept.picture());
    // Ours is back once the picture is taken.
    EXPECT_TRUE(ours.isVisible());
    EXPECT_TRUE(waitUntil([&] { return capture(false).copy(ours.geometry()) == ours.picture(); }));
}

TEST_F(ScreenCaptureServiceTest, UnknownDisplayIsNotFound)
{
    for (const bool excluding : {false, true}) {
        try {
            runTask(service.captureDisplay(primaryId() + 4242, excluding));
            ADD_FAILURE() << "no error";
        } catch (const CaptureError &error) {
            EXPECT_EQ(error.kind(), CaptureError::Kind::displayNotFound);
        }
    }
}
