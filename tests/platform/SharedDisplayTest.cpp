// The tests of one program share one X server. Each must find it as a test
// run alone does: the pointer where the server put it (the screen's middle),
// no key or button held and the lock keys off, whatever the test before it
// left behind.

#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace framelark::test;

namespace {

// These two run in this order: the first leaves behind all it can, the
// second finds none of it.
TEST(SharedDisplay, aTestEndsHoldingAKeyAndAButtonWithCapsLockOnAndThePointerMoved)
{
    SyntheticInput input;
    input.tap(SyntheticInput::capsLock);
    input.moveTo({17, 23});
    input.keyDown(SyntheticInput::shiftL);
    input.buttonDown(1);
    const SyntheticInput::State left = input.state();
    EXPECT_EQ(left.pointer, QPoint(17, 23));
    EXPECT_EQ(left.buttonsHeld, QList<int>({1}));
    EXPECT_NE(left.locks, 0);
}

TEST(SharedDisplay, theNextTestStartsWithTheInputAsTheServerStarted)
{
    SyntheticInput input;
    const SyntheticInput::State found = input.state();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(found.pointer, QPoint(screen.width() / 2, screen.height() / 2));
    EXPECT_EQ(found.buttonsHeld, QList<int>());
    EXPECT_EQ(found.locks, 0);
    auto *keymap = xcb_query_keymap_reply(input.connection(), xcb_query_keymap(input.connection()), nullptr);
    ASSERT_NE(keymap, nullptr);
    for (int code = 0; code < 256; ++code)
        EXPECT_FALSE(keymap->keys[code / 8] & (1 << (code % 8))) << "key " << code << " held";
    std::free(keymap);
}

// Counts the Space presses and releases that reach it.
class KeyCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space)
            ++presses;
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
            ++releases;
    }
};

// A tap is one press, however long the test takes to come back to its
// event loop: a slow turn of it (a sanitized build on a busy machine) must
// not leave the key down long enough for the server to repeat it.
TEST(SharedDisplay, aTapIsOnePressHoweverSlowTheTestIsMeanwhile)
{
    KeyCounter window;
    window.setGeometry(40, 40, 200, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(windowActive(&window));
    SyntheticInput input;
    for (int round = 0; round < 2; ++round) {
        // The next turn of the event loop takes longer than the server's
        // repeat delay (660 ms).
        QTimer::singleShot(0, [] { QThread::msleep(1000); });
        input.tap(SyntheticInput::space);
        ASSERT_TRUE(waitUntil([&] { return window.releases == round + 1; }));
        EXPECT_EQ(window.presses, round + 1);
    }
}

} // namespace
