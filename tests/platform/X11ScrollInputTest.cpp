#include "platform/X11ScrollInput.h"

#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace framelark;

// Wheel clicks count while the pointer is over the area, down positive;
// Page Down and Up, and the arrow keys, wherever the focus is; a click, Home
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

    input.tap(XK_End);
    input.sync();
    EXPECT_TRUE(test::waitUntil([&] { return watch.take().unsized; }));
    EXPECT_EQ(watch.take(), (ScrollInput {true, 0, 0, 0, false}));

    watch.stop();
    EXPECT_EQ(watch.take(), ScrollInput {});
}
