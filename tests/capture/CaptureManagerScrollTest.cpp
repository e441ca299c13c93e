#include "capture/CaptureManager.h"
#include "capture/DetachedFlow.h"

#include "CaptureManagerFixture.h"
#include "support/LogRecorder.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace framelark;
using namespace framelark::test::flows;
using namespace std::chrono_literals;
using framelark::test::Gate;
using framelark::test::LogRecorder;

namespace {

// The scrolling capture and its bar as the flow sees them: every call is an
// event of the fixture, and the bar's buttons are pressed by hand.
class FakeScrollCapture : public ScrollCapturing, public ScrollCaptureControls
{
public:
    explicit FakeScrollCapture(QStringList &events)
        : m_events(events)
    { }

    bool isCapturing() const override { return capturing; }
    QCoro::Task<void> startCapture(Rect rect, DisplayID display, QImage frozenScreen) override
    {
        m_events << QStringLiteral("start %1").arg(display);
        startedRect = rect;
        startedOn = frozenScreen;
        capturing = !startFails;
        if (holdStart)
            co_await qCoro(holdStart, &Gate::opened);
    }
    QCoro::Task<std::optional<CaptureResult>> stopCapture() override
    {
        m_events << "stop";
        if (holdStop)
            co_await qCoro(holdStop, &Gate::opened);
        capturing = false;
        co_return result;
    }
    void cancelCapture() override
    {
        m_events << "cancel";
        capturing = false;
    }
    QString failure() const override { return failureText; }
    QList<CaptureResult> takeFurtherParts() override { return std::exchange(furtherParts, {}); }
    double missingHeight() const override { return missing; }

    bool isShown() const override { return shown; }
    void show(Rect rect, std::function<void()> done, std::function<void()> cancel) override
    {
        m_events << "show bar";
        barRect = rect;
        shown = true;
        onDone = std::move(done);
        onCancel = std::move(cancel);
    }
    void hide() override
    {
        m_events << "hide bar";
        shown = false;
    }

    bool capturing = false;
    bool startFails = false;
    QString failureText;
    bool shown = false;
    Rect startedRect;
    QImage startedOn;
    Rect barRect;
    std::optional<CaptureResult> result;
    QList<CaptureResult> furtherParts;
    double missing = 0;
    std::function<void()> onDone;
    std::function<void()> onCancel;
    // Gates the first frame, or the picture put together after Done, wait
    // for; none lets them through at once.
    Gate *holdStart = nullptr;
    Gate *holdStop = nullptr;

private:
    QStringList &m_events;
};

struct ScrollFixture : Fixture {
    FakeScrollCapture scroll {events};
    CaptureResult stitched {pattern({100, 300}, 1), std::nullopt, QDateTime::currentDateTime(),
        CaptureMode::scroll({10, 20, 100, 50}, 1), {10, 20, 100, 300}};

    ScrollFixture()
    {
        manager.setScrollCapture(&scroll, &scroll);
        selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
        scroll.result = stitched;
    }
};

} // namespace

// The flow ends once the bar is up, with the thumbnails still hidden; Done
// hands the stitched picture over before the bar goes and the thumbnails
// come back.
TEST(CaptureManager, scrollDoneHandsTheStitchedCaptureOver)
{
    ScrollFixture f;
    test::runTask(f.manager.captureScroll());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "start 1", "show bar"}));
    EXPECT_TRUE(f.sleeps.isEmpty());
    EXPECT_EQ(f.overlayWaits, (QList<std::pair<std::chrono::milliseconds, QRect>>({{500ms, QRect(10, 20, 100, 50)}})));
    EXPECT_EQ(f.scroll.startedRect, Rect({10, 20, 100, 50}));
    EXPECT_TRUE(f.scroll.startedOn.isNull());
    EXPECT_EQ(f.scroll.barRect, Rect({10, 20, 100, 50}));

    f.scroll.onDone();
    ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("restore"); }));
    EXPECT_EQ(f.events.mid(4), QStringList({"stop", "complete", "hide bar", "restore"}));
    ASSERT_EQ(f.completed.size(), 1);
    EXPECT_EQ(f.completed.first(), f.stitched);
    EXPECT_EQ(f.manager.lastResult(), f.stitched.withImage(QImage()));
    EXPECT_FALSE(f.manager.isCapturing());
}

// The first frame of a scrolling capture is cut from the screen the overlay
// froze, as a region capture is: the windows under the overlay may not have
// painted again when it leaves.
TEST(CaptureManager, aScrollCaptureStartsFromTheFrozenScreen)
{
    ScrollFixture f;
    f.selection->frozenScreen = frozenPicture(screenA);
    test::runTask(f.manager.captureScroll());
    EXPECT_EQ(f.scroll.startedOn, frozenPicture(screenA));
}

TEST(CaptureManager, scrollCancelAndDoneWithoutAPictureEndWithoutAHandOver)
{
    struct Case {
        const char *name;
        bool cancel;
        QStringList ending;
    };
    const Case cases[] = {
        {"cancel", true, {"cancel", "hide bar", "restore"}},
        {"done, nothing stitched", false, {"stop", "hide bar", "restore"}},
    };
    for (const Case &c : cases) {
        ScrollFixture f;
        f.scroll.result.reset();
        test::runTask(f.manager.captureScroll());
        LogRecorder log(QStringLiteral("framelark.capture"));
        (c.cancel ? f.scroll.onCancel : f.scroll.onDone)();
        ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("restore"); })) << c.name;
        EXPECT_EQ(f.events.mid(4), c.ending) << c.name;
        EXPECT_TRUE(f.completed.isEmpty()) << c.name;
        EXPECT_FALSE(f.manager.lastResult().has_value()) << c.name;
        EXPECT_TRUE(log.lines.isEmpty()) << c.name;
    }
}

// A capture that fails is told, not just logged: a first frame that cannot
// be taken ends the flow without a bar to press, and a Done whose picture
// cannot be made says why once the bar is gone.
TEST(CaptureManager, aScrollCaptureThatFailsTellsTheUserWhy)
{
    {
        ScrollFixture f;
        f.scroll.startFails = true;
        f.scroll.failureText = "Capture failed: Display not found";
        LogRecorder log(QStringLiteral("framelark.capture"));
        test::runTask(f.manager.captureScroll());
        EXPECT_EQ(f.events, QStringList({"hide", "select", "start 1", "restore",
                                "tell Capture Scroll Failed: Capture failed: Display not found"}));
        EXPECT_FALSE(f.scroll.shown);
        EXPECT_EQ(log.messages(), QStringList({"Scroll capture failed: Capture failed: Display not found"}));
        // Nothing runs on: the next scrolling capture may start.
        f.scroll.startFails = false;
        f.events.clear();
        test::runTask(f.manager.captureScroll());
        EXPECT_EQ(f.events, QStringList({"hide", "select", "start 1", "show bar"}));
    }
    {
        ScrollFixture f;
        test::runTask(f.manager.captureScroll());
        f.scroll.result.reset();
        f.scroll.failureText = "Stitched image too large (90000px). Consider capturing in sections.";
        LogRecorder log(QStringLiteral("framelark.capture"));
        f.scroll.onDone();
        ASSERT_TRUE(test::waitUntil([&] { return f.events.size() == 8; })) << f.events.join(", ").toStdString();
        EXPECT_EQ(f.events.mid(4), QStringList({"stop", "hide bar", "restore",
                                       "tell Capture Scroll Failed: Stitched image too large (90000px). "
                                       "Consider capturing in sections."}));
        EXPECT_EQ(log.messages(),
            QStringList({"Scroll capture failed: Stitched image too large (90000px). Consider capturing in sections."}));
    }
}

// A press of Cancel (or Escape) right after Done, or Done twice, ends the
// capture once.
TEST(CaptureManager, onlyTheFirstOfDoneAndCancelCounts)
{
    ScrollFixture f;
    test::runTask(f.manager.captureScroll());
    f.scroll.onDone();
    f.scroll.onCancel();
    f.scroll.onDone();
    ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("restore"); }));
    EXPECT_EQ(f.events.mid(4), QStringList({"stop", "complete", "hide bar", "restore"}));
    EXPECT_EQ(f.completed.size(), 1);
}

// The quit ends a scrolling capture under way as Cancel does, wherever it
// is (its first frame being taken, or the user scrolling), and one whose
// Done came is let finish without a hand-over or a word; nothing runs on
// after it.
TEST(CaptureManager, theQuitEndsAScrollingCaptureUnderWay)
{
    const struct {
        const char *name;
        bool holdStart;
        bool done;
        QStringList ending;
    } cases[] = {
        {"while its first frame is taken", true, false, {"cancel selection", "cancel", "restore"}},
        {"while the user scrolls", false, false, {"show bar", "cancel selection", "cancel", "hide bar", "restore"}},
        {"after Done", false, true, {"show bar", "stop", "cancel selection", "hide bar", "restore"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScrollFixture f;
        if (c.holdStart)
            f.scroll.holdStart = &f.gate;
        else
            f.scroll.holdStop = &f.gate;
        DetachedFlow({}, &f.running).start(f.manager.captureScroll(), QStringLiteral("Capture Scroll"));
        ASSERT_TRUE(test::waitUntil([&] { return f.events.contains(c.holdStart ? "start 1" : "show bar"); }));
        if (c.done) {
            f.scroll.onDone();
            ASSERT_TRUE(f.events.contains("stop"));
        }
        // The scrolling itself is no flow; taking the first frame and
        // putting the picture together are.
        EXPECT_EQ(f.running.count(RunningWork::Kind::flow), c.holdStart || c.done ? 1 : 0);

        f.manager.endFlows();
        f.gate.open();
        ASSERT_TRUE(test::waitUntil([&] { return f.running.count(RunningWork::Kind::flow) == 0; }));
        EXPECT_EQ(f.events.mid(3), c.ending);
        EXPECT_TRUE(f.completed.isEmpty());
        EXPECT_FALSE(f.scroll.shown);
        EXPECT_FALSE(f.scroll.isCapturing());
        // Neither button does anything more.
        if (f.scroll.onDone) {
            const qsizetype events = f.events.size();
            f.scroll.onDone();
            f.scroll.onCancel();
            EXPECT_EQ(f.events.size(), events);
        }
    }
}

// A second scrolling capture is refused while the first runs or its bar is
// still up (a capture whose first frame failed keeps its bar until Done or
// Cancel).
TEST(CaptureManager, aSecondScrollCaptureIsRefusedWhileOneRuns)
{
    for (const bool capturing : {true, false}) {
        ScrollFixture f;
        test::runTask(f.manager.captureScroll());
        f.scroll.capturing = capturing;
        f.events.clear();
        LogRecorder log;
        test::runTask(f.manager.captureScroll());
        EXPECT_TRUE(f.events.isEmpty()) << f.events.join(", ").toStdString();
        EXPECT_EQ(log.messages(), QStringList({"Capture request ignored: a scrolling capture is in progress"}));

        // Once it ended, the next one runs.
        f.scroll.onCancel();
        f.events.clear();
        test::runTask(f.manager.captureScroll());
        EXPECT_EQ(f.events, QStringList({"hide", "select", "start 1", "show bar"}));
    }
}

// While a scrolling capture runs, another capture's overlay would be taken
// off the screen by every frame's grab: the capture asked for waits, and
// starts once the scrolling capture has ended (the last one asked for).
TEST(CaptureManager, otherCapturesWaitForAScrollCaptureToEnd)
{
    for (const bool done : {false, true}) {
        ScrollFixture f;
        FakeTextCapture text {f};
        f.manager.setTextCapture(&text);
        f.window = WindowInfo {7, "Editor", "app", QRect(10, 10, 300, 200)};
        test::runTask(f.manager.captureScroll());
        ASSERT_TRUE(f.scroll.shown);
        f.events.clear();
        using Flow = QCoro::Task<void> (CaptureManager::*)();
        const std::pair<const char *, Flow> flows[] = {
            {"text", &CaptureManager::captureOCR},
            {"window", qOverload<>(&CaptureManager::captureWindow)},
            {"fullscreen", qOverload<>(&CaptureManager::captureFullscreen)},
            {"region", qOverload<>(&CaptureManager::captureRegion)},
        };
        for (const auto &[name, flow] : flows) {
            LogRecorder log(QStringLiteral("framelark.capture"));
            test::runTask((f.manager.*flow)());
            EXPECT_TRUE(f.events.isEmpty()) << name << ": " << f.events.join(", ").toStdString();
            EXPECT_EQ(log.messages(), QStringList({"Capture request waits for the scrolling capture to end"})) << name;
        }

        // Once it ended, the region capture asked for last runs, once.
        (done ? f.scroll.onDone : f.scroll.onCancel)();
        ASSERT_TRUE(test::waitUntil([&] { return f.events.count("complete") == (done ? 2 : 1); }))
            << f.events.join(", ").toStdString();
        const QStringList ending = done ? QStringList({"stop", "complete", "hide bar", "restore"})
                                        : QStringList({"cancel", "hide bar", "restore"});
        EXPECT_EQ(f.events, ending + QStringList({"hide", "select", "restore", "complete"}));
    }
}

// A picture too large to make in one piece comes in parts: each is handed
// over as a capture, top first, and the user is told how it was kept, and
// what memory could not keep of it.
TEST(CaptureManager, aScrollCaptureKeptInPartsHandsEachOverAndSaysSo)
{
    const struct {
        int parts;
        double missing;
        const char *told;
    } cases[] = {
        {2, 0,
            "tell Capture Scroll Kept in Parts: The picture was too large to make in one piece: it is kept in 2 parts, "
            "top to bottom, 400 px in all."},
        {2, 250,
            "tell Capture Scroll Incomplete: The picture was too large to make in one piece: it is kept in 2 parts, "
            "top to bottom, 400 px in all. The last 250 px could not be kept."},
        {1, 250, "tell Capture Scroll Incomplete: Memory ran out: the top 300 px of the picture are kept. The last 250 "
                 "px could not be kept."},
    };
    for (const auto &c : cases) {
        ScrollFixture f;
        CaptureResult second = f.stitched;
        second.image = pattern({100, 200}, 2);
        second.rect = {10, 320, 100, 100};
        if (c.parts == 2)
            f.scroll.furtherParts = {second};
        f.scroll.missing = c.missing;
        test::runTask(f.manager.captureScroll());
        f.scroll.onDone();
        const QStringList ending = QStringList({"stop"}) + QStringList(c.parts, "complete")
            + QStringList({"hide bar", "restore", c.told});
        ASSERT_TRUE(test::waitUntil([&] { return f.events.size() == 4 + ending.size(); }))
            << f.events.join(", ").toStdString();
        EXPECT_EQ(f.events.mid(4), ending);
        ASSERT_EQ(f.completed.size(), c.parts);
        EXPECT_EQ(f.completed[0], f.stitched);
        if (c.parts == 2) {
            EXPECT_EQ(f.completed[1], second);
        }
    }
}

TEST(CaptureManager, scrollEscapeInTheSelectorRestoresTheThumbnailsAndStartsNothing)
{
    ScrollFixture f;
    f.selection.reset();
    LogRecorder log;
    test::runTask(f.manager.captureScroll());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"}));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(f.scroll.shown);
}

TEST(CaptureManager, scrollCaptureTakesTheScreenTheSelectionWasDrawnOn)
{
    ScrollFixture f;
    f.selection = RegionSelectionResult {{1950, 40, 300, 200}, 0, screenB.id};
    test::runTask(f.manager.captureScroll());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "start 2", "show bar"}));
}


TEST(CaptureManager, aDelayedSelectionWaitsItsOwnTimeBeforeTheScrollCaptureStarts)
{
    ScrollFixture f;
    f.selection = f.selection->withDelay(2);
    LogRecorder log;
    test::runTask(f.manager.captureScroll());
    EXPECT_EQ(f.sleeps, QList<std::chrono::milliseconds>({2000ms}));
    EXPECT_TRUE(f.overlayWaits.isEmpty());
    EXPECT_EQ(log.messages(), QStringList({"Scroll capture scheduled in 2.000000s"}));
    EXPECT_EQ(f.events, QStringList({"hide", "select", "start 1", "show bar"}));
}
