#include "platform/X11OwnWindowsHider.h"

#include "platform/QtPrinters.h"
#include "platform/QtX11Connection.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/WindowWaits.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace framelark;
using namespace framelark::test;

namespace {

// Moves a window as the user does, through the window manager.
bool moveAsTheUserDoes(QWindow &window, QPoint to)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               {QStringLiteral("windowmove"), QString::number(window.winId()), QString::number(to.x()),
                   QString::number(to.y())})
        == 0;
}

// Where the X server has the window, on the root: what the screen shows,
// whatever Qt has heard of yet. None while the server cannot say (the
// window manager is taking the window into its frame).
std::optional<QPoint> serverPosition(const QWindow &window)
{
    xcb_connection_t *c = qtX11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    std::optional<QPoint> position;
    if (reply && reply->same_screen)
        position = QPoint(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

// Whether the window shows on the screen: mapped, and so are its frame and
// every window above it up to the root.
bool isViewable(const QWindow &window)
{
    xcb_connection_t *c = qtX11Connection();
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window.winId())), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace

// A window the program never placed itself (the window manager did, then
// the user moved it) comes back where the user left it after a grab took it
// off the screen, not wherever the window manager places new windows.
TEST(OwnWindowsHiderUnderWindowManagerTest, aWindowComesBackWhereTheUserLeftIt)
{
    WindowManager wm;
    if (!WindowManager::isInstalled() || !wm.start())
        GTEST_SKIP() << "no window manager";
    QRasterWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(windowExposed(&window));
    ASSERT_TRUE(waitUntil([&] { return window.frameGeometry() != window.geometry(); }));
    const QPoint start = window.position();
    ASSERT_TRUE(moveAsTheUserDoes(window, start + QPoint(317, 211)));
    ASSERT_TRUE(waitUntil([&] { return window.position() != start && serverPosition(window) == window.position(); }));
    const QRect placed = window.geometry();

    {
        X11OwnWindowsHider hider(QGuiApplication::primaryScreen()->geometry());
        ASSERT_EQ(hider.hiddenCount(), 1);
        EXPECT_FALSE(window.isVisible());
    }
    // Shown again, the window goes into a new frame, which the window
    // manager makes at the screen's corner and moves to its place before it
    // shows it; Qt, handling a late event from the old frame then, may say
    // the window is at the corner too. Where it is once shown is what counts.
    ASSERT_TRUE(waitUntil([&] { return isViewable(window) && serverPosition(window) == window.position(); }));
    EXPECT_EQ(serverPosition(window), placed.topLeft());
    EXPECT_EQ(window.geometry(), placed);
}

// The window the user was working in gets the keys back once the grab is
// over, as it had them before.
TEST(OwnWindowsHiderUnderWindowManagerTest, theActiveWindowIsActiveAgainAfterTheGrab)
{
    WindowManager wm;
    if (!WindowManager::isInstalled() || !wm.start())
        GTEST_SKIP() << "no window manager";
    QRasterWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(windowActive(&window));
    {
        X11OwnWindowsHider hider(QGuiApplication::primaryScreen()->geometry());
        ASSERT_EQ(hider.hiddenCount(), 1);
        ASSERT_TRUE(waitUntil([&] { return !window.isActive(); }));
    }
    EXPECT_TRUE(windowActive(&window));
}
