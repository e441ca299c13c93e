/*
 * Checks X11Windows against a live X server with no window manager. It lists top-level windows
 * topmost first, with title, frame, on-screen and level flags. It captures a window's own pixels
 * even where another window covers it. It also checks when the composite redirections a listing
 * takes are let go: after a capture, after a failed one, or once a hold time runs out. Tests show
 * PatternWindows and poll with waitUntil, since the server and Qt catch up later, and run
 * X11Windows' coroutines through runTask.
 */
#include "platform/X11Windows.h"
#include "platform/PlatformError.h"
#include "platform/X11Screens.h"

#include "LogCapture.h"
#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace framelark;
using namespace framelark::test;

namespace {

// Returns a copy of the listed entry whose id is the Qt window's native id, or nullopt when the
// listing lacks it.
std::optional<WindowInfo> find(const QList<WindowInfo> &list, const QWindow &window)
{
    for (const auto &w : list)
        if (w.id == WindowID(window.winId()))
            return w;
    return std::nullopt;
}

// The listing runs topmost first, so a lower index means higher in the stacking; -1 when the
// window is not listed.
int indexOf(const QList<WindowInfo> &list, const QWindow &window)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == WindowID(window.winId()))
            return i;
    return -1;
}

bool show(QWindow &window)
{
    window.show();
    // True only once the window is exposed, so a later listing or capture meets it mapped and
    // drawn.
    return windowExposed(&window);
}

// Whether some client keeps the window redirected: only then does the server
// name a pixmap for it.
bool isRedirected(WindowID id)
{
    // A connection of its own, so the probe sends nothing on the one X11Windows uses; the
    // composite version query comes first, as the extension asks before its other requests.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The checked request waits for the server's answer: a pixmap is named only for a redirected
    // window, so an error means no client holds a redirection.
    xcb_generic_error_t *error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, id, pixmap));
    if (!error)
        xcb_free_pixmap(c, pixmap);
    std::free(error);
    xcb_disconnect(c);
    return !error;
}

} // namespace

// Members are built in order, so screens exists before windows takes it by reference and outlives
// it on teardown.
class X11WindowsTest : public ::testing::Test
{
protected:
    X11Screens screens;
    X11Windows windows {screens};
};

TEST_F(X11WindowsTest, ListsTopLevelWindowsTopmostFirst)
{
    PatternWindow lower(QRect(50, 50, 300, 200), patternImage({300, 200}), QStringLiteral("Lower window"));
    PatternWindow upper(QRect(100, 100, 300, 200), patternImage({300, 200}), QStringLiteral("Upper window ✓"));
    ASSERT_TRUE(show(lower));
    ASSERT_TRUE(show(upper));
    upper.raise();

    QList<WindowInfo> list;
    ASSERT_TRUE(waitUntil([&] {
        list = runTask(windows.listWindows());
        // The first half asks that upper be listed at all; with lower missing, its -1 makes the
        // second half false as well.
        return indexOf(list, upper) >= 0 && indexOf(list, upper) < indexOf(list, lower);
    }));
    const auto info = find(list, upper);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, QStringLiteral("Upper window ✓"));
    EXPECT_FALSE(info->applicationName.isEmpty());
    // With no window manager there is no decoration, so the frame is the very geometry asked for.
    EXPECT_EQ(info->frame, QRect(100, 100, 300, 200));
    EXPECT_TRUE(info->isOnScreen);
    EXPECT_TRUE(info->isNormalLevel);

    // Raising the lower one must flip the order, so the listing follows the stacking, not the
    // order the windows were made in.
    lower.raise();
    ASSERT_TRUE(waitUntil([&] {
        list = runTask(windows.listWindows());
        return indexOf(list, lower) < indexOf(list, upper);
    }));
}

TEST_F(X11WindowsTest, ReportsHiddenAndAboveNormalWindows)
{
    PatternWindow hidden(QRect(10, 10, 150, 150), patternImage({150, 150}));
    // Created but never shown: the native window exists unmapped, so it is listed but not on
    // screen.
    hidden.create();
    PatternWindow onTop(QRect(200, 10, 150, 150), patternImage({150, 150}));
    onTop.setFlags(onTop.flags() | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(show(onTop));

    // A single listing, with no wait: the stays-on-top window was already exposed by show.
    const QList<WindowInfo> list = runTask(windows.listWindows());
    const auto hiddenInfo = find(list, hidden);
    ASSERT_TRUE(hiddenInfo);
    EXPECT_FALSE(hiddenInfo->isOnScreen);
    const auto onTopInfo = find(list, onTop);
    ASSERT_TRUE(onTopInfo);
    EXPECT_TRUE(onTopInfo->isOnScreen);
    EXPECT_FALSE(onTopInfo->isNormalLevel);
}

TEST_F(X11WindowsTest, CoveredWindowsPictureIsItsOwnContent)
{
    // Listed first (as the window picker does) or captured straight away.
    for (const bool listedFirst : {true, false}) {
        SCOPED_TRACE(listedFirst ? "listed first" : "captured straight away");
        const QRect place(300, 250, 240, 160);
        PatternWindow window(place, patternImage(place.size(), 5));
        // The cover overlaps the window and has another pattern, so any covered pixel taken from
        // the screen would break the comparison.
        PatternWindow cover(QRect(350, 280, 120, 200), patternImage({120, 200}, 9));
        ASSERT_TRUE(show(window));
        ASSERT_TRUE(show(cover));
        cover.raise();
        QTest::qWait(50);
        if (listedFirst)
            runTask(windows.listWindows());

        const std::optional<QImage> image = runTask(windows.captureWindow(WindowID(window.winId())));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), place.size());
        // The capture is in screen pixels, at ratio 1, the same size as the window.
        EXPECT_EQ(image->devicePixelRatio(), 1.0);
        // Saves the capture to the temporary directory only when it differs, for inspection.
        if (image->convertToFormat(QImage::Format_RGB32) != window.picture())
            image->save(testTempDir() + QStringLiteral("/window-capture.png"));
        EXPECT_TRUE(image->convertToFormat(QImage::Format_RGB32) == window.picture());
    }
}

TEST_F(X11WindowsTest, GoneWindowGivesNothing)
{
    WindowID id = 0;
    {
        PatternWindow window(QRect(10, 10, 150, 150), patternImage({150, 150}));
        ASSERT_TRUE(show(window));
        id = WindowID(window.winId());
    }
    // Gives the destruction at the end of the scope time to reach the server before the capture
    // asks for the window.
    QTest::qWait(20);
    EXPECT_EQ(runTask(windows.captureWindow(id)), std::nullopt);
}

TEST_F(X11WindowsTest, FailedCaptureLeavesNoWindowRedirected)
{
    PatternWindow listed(QRect(10, 10, 150, 150), patternImage({150, 150}));
    ASSERT_TRUE(show(listed));
    PatternWindow hidden(QRect(200, 10, 150, 150), patternImage({150, 150}));
    hidden.create();
    WindowID gone = 0;
    {
        PatternWindow window(QRect(400, 10, 150, 150), patternImage({150, 150}));
        ASSERT_TRUE(show(window));
        gone = WindowID(window.winId());
    }
    QTest::qWait(20);

    // Two ways to fail: a window destroyed, and one never mapped.
    for (const WindowID failing : {gone, WindowID(hidden.winId())}) {
        SCOPED_TRACE(failing == gone ? "gone window" : "hidden window");
        // The window picker lists first, which redirects what can be picked.
        runTask(windows.listWindows());
        // The precondition: the listing has redirected the window that stays, so the check after
        // the capture means something.
        ASSERT_TRUE(isRedirected(WindowID(listed.winId())));

        // A failed capture may give nullopt or throw PlatformError; either is accepted, since what
        // counts is that no redirection is left behind.
        try {
            EXPECT_EQ(runTask(windows.captureWindow(failing)), std::nullopt);
        } catch (const PlatformError &) { }
        EXPECT_FALSE(isRedirected(WindowID(listed.winId())));
    }
}

TEST_F(X11WindowsTest, ListingWithoutCaptureLetsGoOfRedirectionsLater)
{
    // A short hold time, so a listing's redirection is let go soon after, with no capture to end
    // it.
    windows.setRedirectionHoldTime(std::chrono::milliseconds(50));
    PatternWindow listed(QRect(10, 10, 150, 150), patternImage({150, 150}));
    ASSERT_TRUE(show(listed));

    runTask(windows.listWindows());
    ASSERT_TRUE(isRedirected(WindowID(listed.winId())));
    EXPECT_TRUE(waitUntil([&] { return !isRedirected(WindowID(listed.winId())); }));
}

TEST_F(X11WindowsTest, ErrorsOfWindowsGoneWhileRedirectedAreCollected)
{
    test::LogCapture log;
    {
        PatternWindow window(QRect(10, 10, 150, 150), patternImage({150, 150}));
        ASSERT_TRUE(show(window));
        // Listed inside the scope, so the window is redirected when it is destroyed.
        runTask(windows.listWindows());
    }
    QTest::qWait(20);
    // The next listing lets go of the gone window's redirection, which the
    // server refuses; a later use of the connection takes the refusal off
    // its queue.
    EXPECT_TRUE(waitUntil([&] {
        // Each round lists again and then searches the captured lines of the platform category for
        // the collected refusal.
        runTask(windows.listWindows());
        for (const auto &line : log.linesIn(QStringLiteral("framelark.platform")))
            if (line.message.contains(QStringLiteral("sent unchecked")))
                return true;
        return false;
    }));
}
