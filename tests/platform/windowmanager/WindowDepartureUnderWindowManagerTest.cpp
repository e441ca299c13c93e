#include "platform/X11WindowDeparture.h"

#include "platform/windowmanager/UnderWindowManager.h"
#include "support/PatternWindow.h"
#include "support/SelfDrawingWindow.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> noteOutcome(WindowDeparture &departure, std::optional<bool> &outcome)
{
    QCoro::Task<bool> going = departure.gone(1h);
    outcome = co_await going;
}

} // namespace

class WindowDepartureUnderWindowManagerTest : public UnderWindowManager {};

// The window manager takes the frame (the title bar) away only after it
// heard of the window's going: until then, and until what the frame
// covered has been drawn again, the window is not gone.
TEST_F(WindowDepartureUnderWindowManagerTest, aFramedWindowIsGoneOnceItsFrameIsGoneToo)
{
    SelfDrawingWindow beneath(QRect(50, 50, 900, 700), QColor(200, 30, 30));
    PatternWindow window(QRect(200, 200, 300, 200), patternImage({300, 200}, 1), QStringLiteral("Ours"));
    PatternWindow later(QRect(1200, 300, 300, 200), patternImage({300, 200}, 2), QStringLiteral("Later"));
    ASSERT_TRUE(showFramed(window));
    ASSERT_TRUE(showFramed(later));
    const QRect frame = window.frameGeometry();
    ASSERT_LT(frame.top(), 200) << "no title bar";
    const QPoint titleBar(frame.center().x(), frame.top() + 2);

    X11WindowDeparture departure({&window});
    window.hide();
    std::optional<bool> outcome;
    QCoro::Task<void> waiting = noteOutcome(departure, outcome);
    // Leaves later, over the bare desktop: once it is gone, the frame of the
    // first one has gone too, and everything said about it has been heard.
    X11WindowDeparture laterDeparture({&later});
    later.hide();
    std::optional<bool> laterOutcome;
    QCoro::Task<void> laterWaiting = noteOutcome(laterDeparture, laterOutcome);
    ASSERT_TRUE(waitUntil([&] { return laterOutcome.has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return beneath.exposed().contains(frame); }));
    // The manager may draw the title bar as inactive on its way out (the
    // focus goes elsewhere): whatever it shows, the window beneath has not
    // drawn there yet.
    EXPECT_NE(screenPixel(titleBar), beneath.colour()) << "the title bar's place was drawn over";
    EXPECT_FALSE(outcome.has_value());

    beneath.drawExposed();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(screenPixel(titleBar), beneath.colour());
}
