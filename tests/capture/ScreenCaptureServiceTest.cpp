#include "capture/ScreenCaptureService.h"
#include "capture/CaptureError.h"
#include "platform/OwnWindowsHider.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11Screens.h"

#include "support/PatternWindow.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

class ScreenCaptureServiceTest : public ::testing::Test
{
protected:
    X11Screens screens;
    X11DisplayCapture display {screens};
    ScreenCaptureService service {display, screens};

    DisplayID primaryId() const { return screens.primary()->id; }
    QImage capture(bool excludingOwnApp) { return runTask(service.captureDisplay(primaryId(), excludingOwnApp)); }
};

TEST_F(ScreenCaptureServiceTest, CapturesTheWholeDisplayWithOurWindows)
{
    PatternWindow window(QRect(500, 300, 160, 120), patternImage({160, 120}, 3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    PatternWindow window(QRect(500, 300, 160, 120), patternImage({160, 120}, 3));
    PatternWindow kept(QRect(800, 300, 100, 100), patternImage({100, 100}, 4));
    OwnWindowsHider::keepInCaptures(&kept);
    for (PatternWindow *w : {&window, &kept}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    ASSERT_TRUE(waitUntil([&] { return capture(false).copy(window.geometry()) == window.picture(); }));

    const QImage image = capture(true);
    EXPECT_FALSE(image.copy(window.geometry()) == window.picture());
    EXPECT_TRUE(image.copy(kept.geometry()) == kept.picture());
    // The window is back once the picture is taken.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(waitUntil([&] { return capture(false).copy(window.geometry()) == window.picture(); }));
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
