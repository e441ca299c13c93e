/*
 * Checks screen and window capture on a two-screen X11 setup: a left screen at ratio 1 and a right
 * screen at ratio 2. The fixture builds the platform objects and the two capture services over
 * them, and SetUp requires exactly two screens. Each test shows PatternWindows whose patterns are
 * drawn at native resolution. It then polls a capture until the window's pixels appear in it.
 * Finally it checks the image's native size, its device pixel ratio and its pixels.
 */
#include "capture/ScreenCaptureService.h"
#include "capture/WindowCaptureService.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11Screens.h"
#include "platform/X11Windows.h"

#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

// Left: DUMMY0 1920x1080 at 0,0, ratio 1. Right: DUMMY1 1280x1024 native
// pixels at 1920,0, ratio 2, so 640x512 logical at 1920,0.
class CaptureServicesTwoScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is taken as left then right. A failed ASSERT in SetUp skips the test body.
        const QList<ScreenInfo> list = screens.screens();
        ASSERT_EQ(list.size(), 2);
        left = list[0];
        right = list[1];
        ASSERT_EQ(right.devicePixelRatio, 2.0);
    }

    // A pattern drawn at the screen's native pixels, one to one.
    static QImage nativePattern(QSize logicalSize, double ratio, int seed)
    {
        // A logical 200x150 at ratio 2 gives a 400x300 image. Tagging it with ratio 2 lets it
        // paint one image pixel per native pixel.
        QImage image = patternImage((QSizeF(logicalSize) * ratio).toSize(), seed);
        image.setDevicePixelRatio(ratio);
        return image;
    }

    static bool sameNativePixels(const QImage &a, const QImage &b)
    {
        // Both images are brought to one format and ratio, so the result depends only on size and
        // pixel values.
        QImage x = a.convertToFormat(QImage::Format_RGB32);
        QImage y = b.convertToFormat(QImage::Format_RGB32);
        x.setDevicePixelRatio(1);
        y.setDevicePixelRatio(1);
        return x == y;
    }

    // Members initialize in declaration order, so screens exists before display and windows take
    // it. Each service is declared after the objects it takes.
    X11Screens screens;
    X11DisplayCapture display {screens};
    X11Windows windows {screens};
    X11OwnWindows ownWindows;
    ScreenCaptureService screenService {display, screens, ownWindows};
    WindowCaptureService windowService {windows};
    ScreenInfo left;
    ScreenInfo right;
};

TEST_F(CaptureServicesTwoScreensTest, ScreenUnderAPointIsFoundPerScreen)
{
    EXPECT_EQ(screens.screenAt(QPointF(100, 100))->id, left.id);
    // 1920 + 639.5 is still inside the right screen's 640 logical columns, and row 511 is inside
    // its 512 rows.
    EXPECT_EQ(screens.screenAt(QPointF(1920 + 639.5, 511))->id, right.id);
    // Below the right screen's 512 logical rows: no screen, so the primary.
    EXPECT_EQ(screens.screenAt(QPointF(2000, 600))->id, left.id);
    // Native geometry keeps root pixels: 1280x1024 wide and tall, against the 640x512 logical
    // size.
    EXPECT_EQ(right.nativeGeometry, QRect(1920, 0, 1280, 1024));
}

TEST_F(CaptureServicesTwoScreensTest, RegionOnTheSecondScreenHasItsNativePixels)
{
    // Local logical (100, 60) and 200x150 become native (200, 120) and 400x300 at ratio 2, which
    // is nativeArea below.
    const QRect place(1920 + 100, 60, 200, 150); // logical
    PatternWindow onRight(place, nativePattern(place.size(), 2, 21));
    PatternWindow onLeft(QRect(300, 300, 200, 150), patternImage({200, 150}, 22));
    for (PatternWindow *w : {&onRight, &onLeft}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
    }
    // The window's area within the right screen's picture, in native pixels.
    const QRect nativeArea(200, 120, 400, 300);

    QImage image;
    // Capture is repeated until the window's pattern shows in the right screen's picture, and only
    // then are the sizes checked.
    ASSERT_TRUE(waitUntil([&] {
        image = runTask(screenService.captureDisplay(right.id, false));
        return sameNativePixels(image.copy(nativeArea), onRight.picture());
    })) << "saved as right-screen.png";
    // The picture is native size with ratio 2, which makes its logical size 640x512.
    EXPECT_EQ(image.size(), QSize(1280, 1024));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(640, 512));

    // At ratio 1 the left window's logical geometry is also its pixel area in the picture. This
    // capture is taken once, without polling.
    const QImage leftImage = runTask(screenService.captureDisplay(left.id, false));
    EXPECT_EQ(leftImage.size(), QSize(1920, 1080));
    EXPECT_EQ(leftImage.devicePixelRatio(), 1.0);
    EXPECT_TRUE(sameNativePixels(leftImage.copy(onLeft.geometry()), onLeft.picture()));
}

// A part of the second screen counts from that screen's corner, not the
// root's.
TEST_F(CaptureServicesTwoScreensTest, APartOfTheSecondScreenIsThatPartOfItsPicture)
{
    // Local logical (540, 412) and 100x100 give native (1080, 824) and 200x200, ending exactly at
    // 1280x1024.
    const QRect place(1920 + 540, 412, 100, 100); // logical, the bottom-right corner
    PatternWindow corner(place, nativePattern(place.size(), 2, 23));
    PatternWindow onLeft(QRect(0, 0, 200, 150), patternImage({200, 150}, 24));
    for (PatternWindow *w : {&corner, &onLeft}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
    }
    const QRect cornerPixels(1080, 824, 200, 200);
    QImage whole;
    ASSERT_TRUE(waitUntil([&] {
        whole = runTask(screenService.captureDisplay(right.id, false));
        return sameNativePixels(whole.copy(cornerPixels), corner.picture());
    }));
    // Parts are native pixels relative to the right screen's own picture. The third ends at 1000 +
    // 280 = 1280 and 700 + 324 = 1024, the screen's corner.
    for (const QRect &part : {cornerPixels, QRect(0, 0, 300, 200), QRect(1000, 700, 280, 324)}) {
        const QImage image = runTask(screenService.captureDisplay(right.id, false, part));
        // A part keeps the screen's ratio, and each must match the same crop of the whole picture.
        EXPECT_EQ(image.devicePixelRatio(), 2.0);
        EXPECT_TRUE(sameNativePixels(image, whole.copy(part))) << part.x() << "," << part.y();
    }
}

TEST_F(CaptureServicesTwoScreensTest, WindowOnTheSecondScreenKeepsItsNativePixels)
{
    const QRect place(1920 + 200, 200, 150, 120);
    PatternWindow window(place, nativePattern(place.size(), 2, 23), QStringLiteral("Right window"));
    window.show();
    ASSERT_TRUE(windowExposed(&window));

    // The window is found by its title, and the last match wins. Polling allows for it not yet
    // being listed.
    std::optional<WindowInfo> info;
    ASSERT_TRUE(waitUntil([&] {
        for (const WindowInfo &w : runTask(windowService.availableWindows()))
            if (w.title == QStringLiteral("Right window"))
                info = w;
        return info.has_value();
    }));
    // The frame is reported in global logical coordinates, the same rectangle the window was
    // placed at.
    EXPECT_EQ(info->frame, place);
    QImage image;
    ASSERT_TRUE(waitUntil([&] {
        image = runTask(windowService.captureWindow(*info));
        return sameNativePixels(image, window.picture());
    }));
    // 150x120 logical at ratio 2 gives 300x240 native pixels.
    EXPECT_EQ(image.size(), QSize(300, 240));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(place.size()));
}
