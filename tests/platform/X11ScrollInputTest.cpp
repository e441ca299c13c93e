#include "platform/X11ScrollInput.h"

#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <X11/keysym.h>

using namespace framelark;

// Wheel clicks count while the pointer is over the area, down positive;
// Page Down and Up, and the arrow keys, where the keys go to the area (here,
// with the focus following the pointer, while it is over it); a click, Home
// or End only mark the input as one without a step. Each take starts
// counting afresh.
TEST(X11ScrollInput, countsTheWheelOverTheAreaAndTheKeysThatScroll)
{
    test::SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11ScrollInput watch;
    ASSERT_TRUE(watch.start(QRect(100, 100, 300, 200)));
    EXPECT_EQ(watch.take(), (ScrollInput {true, 0, 0, 0, false}));

    input.moveTo({150, 150});
    for (const int button : {5, 5, 5, 4}) {
        input.buttonDown(button);
        input.buttonUp(button);
    }
    input.tap(XK_Next);
    input.tap(XK_Next);
    input.tap(XK_Prior);
    input.tap(XK_Down);
    input.sync();
    // Outside the area the wheel scrolls another window.
    input.moveTo({600, 600});
    input.buttonDown(5);
    input.buttonUp(5);
    input.sync();
    ScrollInput seen;
    EXPECT_TRUE(test::waitUntil([&] {
        seen += watch.take();
        return seen == ScrollInput {true, 2, 1, 1, false};
    })) << seen.wheelClicks << " " << seen.pageKeys << " " << seen.lineKeys;

    input.moveTo({150, 150});
    input.tap(XK_End);
    input.sync();
    EXPECT_TRUE(test::waitUntil([&] { return watch.take().unsized; }));
    EXPECT_EQ(watch.take(), (ScrollInput {true, 0, 0, 0, false}));

    watch.stop();
    EXPECT_EQ(watch.take(), ScrollInput {});
}

namespace {

// Clicks the wheel once over the area, and expects it to be all the watch
// saw since its last take: what came before it has been read by then.
void expectOnlyAWheelClick(test::SyntheticInput &input, X11ScrollInput &watch)
{
    input.buttonDown(5);
    input.buttonUp(5);
    input.sync();
    ScrollInput seen;
    EXPECT_TRUE(test::waitUntil([&] {
        seen += watch.take();
        return seen.wheelClicks == 1;
    }));
    EXPECT_EQ(seen, (ScrollInput {true, 1, 0, 0, false}));
}

} // namespace

// Keys the watch has no step for may move the page by a step of the
// program's own (a pager's `f`, an editor's Ctrl+F or Ctrl+E, Ctrl+End):
// each marks the input as a scroll without a step. A modifier pressed
// alone moves nothing.
TEST(X11ScrollInput, aKeyOfAStepOfItsOwnIsAScrollOfUnknownSize)
{
    test::SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11ScrollInput watch;
    ASSERT_TRUE(watch.start(QRect(100, 100, 300, 200)));
    input.moveTo({150, 150});
    const struct {
        const char *name;
        QList<quint32> keys;
    } cases[] = {
        {"f", {XK_f}},
        {"Ctrl+F", {XK_Control_L, XK_f}},
        {"Ctrl+E", {XK_Control_L, XK_e}},
        {"Ctrl+End", {XK_Control_L, XK_End}},
        {"space", {XK_space}},
    };
    for (const auto &c : cases) {
        input.chord(c.keys);
        input.sync();
        EXPECT_TRUE(test::waitUntil([&] { return watch.take().unsized; })) << c.name;
    }
    // The modifiers alone, then a wheel click that tells they have been read.
    for (const quint32 key : {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Super_L})
        input.tap(key);
    expectOnlyAWheelClick(input, watch);
}

namespace {

// A plain window of the X server's own, mapped at `rect` (screen pixels).
xcb_window_t openWindow(xcb_connection_t *connection, xcb_window_t root, QRect rect)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, qint16(rect.x()), qint16(rect.y()),
        quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    return window;
}

} // namespace

// Keys count only when they go to a window over the area: the focus
// window's, wherever the pointer is; typed into another program, they
// scroll nothing there.
TEST(X11ScrollInput, countsTheKeysOnlyWhenTheyGoToAWindowOverTheArea)
{
    test::SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    xcb_connection_t *connection = input.connection();
    const xcb_window_t scrolled = openWindow(connection, input.root(), QRect(90, 90, 400, 300));
    const xcb_window_t other = openWindow(connection, input.root(), QRect(700, 500, 300, 200));
    X11ScrollInput watch;
    ASSERT_TRUE(watch.start(QRect(100, 100, 300, 200)));

    // The pointer over the area, the keys to the other window.
    input.moveTo({150, 150});
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, other, XCB_CURRENT_TIME);
    input.sync();
    input.tap(XK_Next);
    input.tap(XK_Down);
    input.tap(XK_End);
    // The pointer elsewhere, the keys to the window over the area.
    input.moveTo({800, 600});
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, scrolled, XCB_CURRENT_TIME);
    input.sync();
    input.tap(XK_Next);
    input.tap(XK_Next);
    input.sync();
    ScrollInput seen;
    EXPECT_TRUE(test::waitUntil([&] {
        seen += watch.take();
        return seen.pageKeys == 2;
    })) << seen.pageKeys;
    EXPECT_EQ(seen, (ScrollInput {true, 0, 2, 0, false}));
    xcb_destroy_window(connection, scrolled);
    xcb_destroy_window(connection, other);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    input.sync();
}

// A toolkit gives the focus to a window of its own inside the program's, a
// pixel wide and just above and left of its corner, outside an area over
// the whole window or over what it shows: its keys count all the same.
TEST(X11ScrollInput, countsTheKeysOfAProgramWhoseFocusIsAWindowOfItsToolkit)
{
    test::SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    xcb_connection_t *connection = input.connection();
    const xcb_window_t scrolled = openWindow(connection, input.root(), QRect(100, 100, 400, 300));
    const xcb_window_t focusWindow = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, focusWindow, scrolled, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, focusWindow);
    X11ScrollInput watch;
    for (const QRect area : {QRect(100, 100, 400, 300), QRect(120, 160, 360, 220)}) {
        ASSERT_TRUE(watch.start(area));
        input.moveTo({800, 600});
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, focusWindow, XCB_CURRENT_TIME);
        input.sync();
        input.tap(XK_Next);
        input.tap(XK_Down);
        input.sync();
        ScrollInput seen;
        EXPECT_TRUE(test::waitUntil([&] {
            seen += watch.take();
            return seen.pageKeys == 1 && seen.lineKeys == 1;
        })) << seen.pageKeys << " " << seen.lineKeys;
        EXPECT_EQ(seen, (ScrollInput {true, 0, 1, 1, false}));
        watch.stop();
    }
    xcb_destroy_window(connection, scrolled);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    input.sync();
}

// A scroll bar dragged moves the page all the while the button is held, also
// where the pointer leaves the area: every move then marks the input as one
// without a step, though the program under the pointer holds it from the
// press on (as any window that takes clicks does). Once the button is up,
// moving the pointer scrolls nothing.
TEST(X11ScrollInput, aDragMarksTheInputUntilTheButtonIsUp)
{
    test::SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    xcb_connection_t *connection = input.connection();
    const xcb_window_t scrollBar = xcb_generate_id(connection);
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, scrollBar, input.root(), 380, 100, 20, 200, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, scrollBar);
    input.sync();
    X11ScrollInput watch;
    ASSERT_TRUE(watch.start(QRect(100, 100, 300, 200)));

    input.moveTo({390, 120});
    input.buttonDown(1);
    input.sync();
    EXPECT_TRUE(test::waitUntil([&] { return watch.take().unsized; }));
    EXPECT_EQ(watch.take(), (ScrollInput {true, 0, 0, 0, false}));
    for (const QPoint point : {QPoint(390, 200), QPoint(392, 700)}) {
        input.moveTo(point);
        input.sync();
        EXPECT_TRUE(test::waitUntil([&] { return watch.take().unsized; })) << point.y();
    }

    input.buttonUp(1);
    input.moveTo({200, 150});
    input.moveTo({250, 180});
    // The wheel click after the moves tells they have all been read.
    expectOnlyAWheelClick(input, watch);
    xcb_destroy_window(connection, scrollBar);
    input.sync();
}
