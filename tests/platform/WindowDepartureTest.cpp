#include "platform/X11WindowDeparture.h"

#include "support/SelfDrawingWindow.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;
using namespace std::chrono_literals;

namespace {

const QColor ours(255, 0, 255);
const QColor theirs(200, 30, 30);

// A window of this program in one colour, placed where asked (no window
// manager runs).
class OurWindow : public QRasterWindow
{
public:
    explicit OurWindow(const QRect &geometry)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(geometry);
    }
    bool showOnScreen()
    {
        show();
        return waitUntil([&] { return screenPixel(geometry().center()) == ours; });
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), ours); }
};

// The wait, run in the background: how it ended, once it has.
QCoro::Task<void> noteOutcome(WindowDeparture &departure, std::chrono::milliseconds bound,
    std::optional<QRect> within, std::optional<bool> &outcome)
{
    QCoro::Task<bool> going = departure.gone(bound, within);
    outcome = co_await going;
}

} // namespace

// Unmapped is not gone: over a window that draws itself, the screen keeps
// our pixels until that window has drawn again, and only then is the wait
// over. It never ends by the clock here.
TEST(WindowDeparture, aWindowOverOneThatDrawsItselfIsGoneOnceThatOneHasDrawn)
{
    SelfDrawingWindow beneath(QRect(100, 100, 400, 300), theirs);
    OurWindow window(QRect(150, 150, 120, 90));
    // Leaves later, over the bare desktop: once it is gone, everything the
    // server said about the first one has been heard.
    OurWindow later(QRect(900, 500, 120, 90));
    ASSERT_TRUE(window.showOnScreen());
    ASSERT_TRUE(later.showOnScreen());

    X11WindowDeparture departure({&window});
    EXPECT_FALSE(departure.isEmpty());
    window.hide();
    std::optional<bool> outcome;
    QCoro::Task<void> waiting = noteOutcome(departure, 1h, std::nullopt, outcome);
    X11WindowDeparture laterDeparture({&later});
    later.hide();
    std::optional<bool> laterOutcome;
    QCoro::Task<void> laterWaiting = noteOutcome(laterDeparture, 1h, std::nullopt, laterOutcome);

    ASSERT_TRUE(waitUntil([&] { return laterOutcome.has_value(); }));
    EXPECT_EQ(beneath.exposed(), QRegion(150, 150, 120, 90));
    EXPECT_EQ(screenPixel(QPoint(160, 160)), ours) << "the screen still shows the unmapped window";
    EXPECT_FALSE(outcome.has_value());

    beneath.drawExposed();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(screenPixel(QPoint(160, 160)), theirs);
}

// Where the server paints what is left (the root's background), nobody
// else has to draw: the window is gone as soon as it is unmapped.
TEST(WindowDeparture, overTheBareDesktopTheUnmappingIsEnough)
{
    OurWindow window(QRect(900, 500, 120, 90));
    ASSERT_TRUE(window.showOnScreen());
    X11WindowDeparture departure({&window});
    window.hide();
    std::optional<bool> outcome;
    QCoro::Task<void> waiting = noteOutcome(departure, 1h, std::nullopt, outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_NE(screenPixel(QPoint(910, 510)), ours);
}

// Only the area asked about counts: the part of the window over the bare
// desktop is gone at once, whatever the window beneath the rest does.
TEST(WindowDeparture, onlyTheAreaAskedAboutHasToBeClear)
{
    SelfDrawingWindow beneath(QRect(100, 100, 400, 300), theirs);
    OurWindow window(QRect(450, 150, 200, 90));
    ASSERT_TRUE(window.showOnScreen());
    X11WindowDeparture departure({&window});
    window.hide();
    std::optional<bool> outcome;
    QCoro::Task<void> waiting = noteOutcome(departure, 1h, QRect(520, 150, 130, 90), outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_FALSE(beneath.exposed().isEmpty()) << "the window beneath has not drawn yet";
}

// Nothing of ours on the screen, nothing to wait for: the wait is over
// before it starts.
TEST(WindowDeparture, nothingOnScreenMeansNoWait)
{
    OurWindow hidden(QRect(150, 150, 120, 90));
    OurWindow shown(QRect(300, 150, 120, 90));
    ASSERT_TRUE(shown.showOnScreen());
    shown.hide();
    ASSERT_TRUE(waitUntil([&] { return screenPixel(QPoint(310, 160)) != ours; }));
    for (const QList<QWindow *> &windows : {QList<QWindow *> {}, QList<QWindow *> {&hidden, &shown}}) {
        X11WindowDeparture departure(windows);
        EXPECT_TRUE(departure.isEmpty());
        std::optional<bool> outcome;
        QCoro::Task<void> waiting = noteOutcome(departure, 1h, std::nullopt, outcome);
        ASSERT_TRUE(outcome.has_value()) << "the wait started";
        EXPECT_TRUE(*outcome);
    }
}

// A window beneath that never draws again holds the wait up only for its
// longest length, and the wait says the screen never showed it gone.
TEST(WindowDeparture, theWaitEndsAtItsLongestLength)
{
    SelfDrawingWindow beneath(QRect(100, 100, 400, 300), theirs);
    OurWindow window(QRect(150, 150, 120, 90));
    ASSERT_TRUE(window.showOnScreen());
    X11WindowDeparture departure({&window});
    window.hide();
    EXPECT_FALSE(runTask(departure.gone(50ms)));
}
