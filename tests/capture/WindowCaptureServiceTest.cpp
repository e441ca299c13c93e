/*
 * Tests WindowCaptureService in two ways: against FakeWindows, which hands back a list the test
 * sets and records the ids it is asked to capture, and against X11Windows on the real display. The
 * fake cases check which windows availableWindows keeps and that capturing a window the platform
 * cannot find throws windowNotFound. The desktop case shows pattern windows, raises one over part
 * of another, and checks that the list puts the cover ahead of the target, leaves out the small
 * window, and captures the covered window's whole picture.
 */
#include "capture/WindowCaptureService.h"
#include "capture/CaptureError.h"
#include "fakes/FakeWindows.h"
#include "platform/X11Screens.h"
#include "platform/X11Windows.h"

#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Titles are numbered after the id; the two flags default to on screen and normal level, the ones
// the filter reads.
WindowInfo window(WindowID id, QRect frame, bool onScreen = true, bool normal = true)
{
    WindowInfo w;
    w.id = id;
    w.title = QStringLiteral("Window %1").arg(id);
    w.frame = frame;
    w.isOnScreen = onScreen;
    w.isNormalLevel = normal;
    return w;
}

} // namespace

TEST(WindowCaptureServiceTest, KeepsOrdinaryOnScreenWindowsOfAtLeast100InTheirOrder)
{
    // Windows 2 and 3 are one pixel short of 100 on one side, 4 is off screen and 5 is not at
    // normal level; 6 is kept although it starts above and left of the origin. The kept ones stay
    // in input order.
    FakeWindows windows({
        window(1, QRect(0, 0, 100, 100)),
        window(2, QRect(0, 0, 99, 500)),
        window(3, QRect(0, 0, 500, 99)),
        window(4, QRect(10, 10, 800, 600), false),
        window(5, QRect(10, 10, 800, 600), true, false),
        window(6, QRect(-50, -50, 300, 200)),
    });
    WindowCaptureService service(windows);
    QList<WindowID> kept;
    for (const WindowInfo &w : runTask(service.availableWindows()))
        kept.append(w.id);
    EXPECT_EQ(kept, (QList<WindowID> {1, 6}));

    // An empty answer after clearing shows the service asks the platform again on each call
    // instead of reusing the first list.
    windows.list.clear();
    EXPECT_TRUE(runTask(service.availableWindows()).isEmpty());
}

TEST(WindowCaptureServiceTest, GoneWindowIsNotFound)
{
    FakeWindows windows;
    WindowCaptureService service(windows);
    try {
        runTask(service.captureWindow(window(7, QRect(0, 0, 200, 200))));
        ADD_FAILURE() << "no error";
    } catch (const CaptureError &error) {
        EXPECT_EQ(error.kind(), CaptureError::Kind::windowNotFound);
    }
    // The service did ask for id 7 before reporting it missing.
    EXPECT_EQ(windows.captured, QList<WindowID> {7});
}

TEST(WindowCaptureServiceTest, PicksAndCapturesACoveredWindowOnTheDesktop)
{
    X11Screens screens;
    X11Windows platformWindows(screens);
    WindowCaptureService service(platformWindows);
    const QRect place(200, 200, 320, 240);
    PatternWindow target(place, patternImage(place.size(), 11), QStringLiteral("Target"));
    PatternWindow cover(QRect(260, 260, 150, 300), patternImage({150, 300}, 12), QStringLiteral("Cover"));
    PatternWindow tiny(QRect(900, 200, 60, 60), patternImage({60, 60}), QStringLiteral("Tiny"));
    for (PatternWindow *w : {&target, &cover, &tiny}) {
        w->show();
        ASSERT_TRUE(windowExposed(w));
    }
    // Raised after all three are exposed, the cover lies over the target's middle.
    cover.raise();

    // Other programs' windows may be listed too: look at ours.
    QStringList titles;
    QList<WindowInfo> list;
    // Retried because the raise may not be listed at once; the cover must come before the target.
    ASSERT_TRUE(waitUntil([&] {
        list = runTask(service.availableWindows());
        titles.clear();
        for (const WindowInfo &w : list)
            titles.append(w.title);
        return titles.indexOf(QStringLiteral("Cover")) >= 0
            && titles.indexOf(QStringLiteral("Cover")) < titles.indexOf(QStringLiteral("Target"));
    }));
    // Tiny is 60 by 60, under the 100 minimum.
    EXPECT_FALSE(titles.contains(QStringLiteral("Tiny")));
    const WindowInfo picked = list[titles.indexOf(QStringLiteral("Target"))];
    EXPECT_EQ(picked.frame, place);

    // Taken from the window itself, so the part under Cover still shows the target's own pattern.
    const QImage image = runTask(service.captureWindow(picked));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(place.size()));
    // Both sides are compared in one pixel format; a mismatching capture is saved to the temp
    // directory before the check fails.
    if (image.convertToFormat(QImage::Format_RGB32) != target.picture())
        image.save(testTempDir() + QStringLiteral("/covered-window.png"));
    EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32) == target.picture());
}
