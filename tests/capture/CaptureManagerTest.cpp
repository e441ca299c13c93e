/*
 * Tests for CaptureManager's capture flows (region, window, fullscreen and text) and its static
 * crop. Most tests build a fresh Fixture, set what its hooks will return (a selection, a window, a
 * pointer, permission state, injected failures or held gates), drive one flow to its end with
 * test::runTask, then compare what the fixture recorded: the ordered event names, sleeps, overlay
 * waits, display grabs, pixel reads and completed results. Some tests also read the log through
 * LogRecorder. Tests of concurrency and of quitting keep a task suspended on a gate, check what
 * happens meanwhile, then open the gate and let it finish.
 */
#include "capture/CaptureManager.h"
#include "capture/DetachedFlow.h"

#include "CaptureManagerFixture.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace framelark;
using namespace framelark::test::flows;
using namespace std::chrono_literals;
using framelark::test::LogRecorder;

// The selection result carries no frozen picture here, so the manager waits for the overlay to
// leave, grabs the display and reads only the selected pixels.
TEST(CaptureManager, regionCaptureHandsOverExactlyTheSelectedPixelsOfTheScreenItWasDrawnOn)
{
    // rect is the logical selection, pixels the part of the screen's picture it covers. For
    // screenB (ratio 2, logical origin x 1920), x 1930 gives offset 10, times 2 = 20, and y 20
    // gives 40. The native rectangle adds 1920 to that pixel x, giving 1940.
    const struct {
        ScreenInfo screen;
        Rect rect;
        QRect pixels;
        // The selection on the X screen, where the overlay must be gone.
        QRect native;
    } cases[] = {
        {screenA, {10, 20, 100, 50}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {screenB, {1930, 20, 100, 50}, {20, 40, 200, 100}, {1940, 40, 200, 100}},
    };
    // A new Fixture per case, so every recorded list starts empty.
    for (const auto &c : cases) {
        Fixture f;
        f.selection = RegionSelectionResult {c.rect, 0, c.screen.id};
        LogRecorder log;
        // runTask drives the coroutine to its end before the checks below.
        test::runTask(f.manager.captureRegion());

        EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "complete"}));
        // A delay of 0 in the selection means no timed wait.
        EXPECT_TRUE(f.sleeps.isEmpty());
        // One overlay wait of 500 ms on the selection's native rectangle comes before the grab, so
        // the overlay is not in the picture.
        EXPECT_EQ(f.overlayWaits, (QList<std::pair<std::chrono::milliseconds, QRect>>({{500ms, c.native}})));
        EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{c.screen.id, true}})));
        EXPECT_EQ(f.capturedParts, QList<std::optional<QRect>>({c.pixels})) << "only the selection is read";
        // expectedParts records the screen and pixel rectangle the capture is told to get ready
        // for. This is the "expect" event of the test below.
        EXPECT_EQ(f.expectedParts, (QList<std::pair<DisplayID, QRect>>({{c.screen.id, c.pixels}})));
        ASSERT_EQ(f.completed.size(), 1);
        const CaptureResult &result = f.completed.first();
        // The test builds the expected picture the same way the fixture does, then crops it to the
        // expected pixels.
        EXPECT_EQ(result.image, screenPicture(c.screen).copy(c.pixels));
        EXPECT_EQ(result.image.devicePixelRatio(), c.screen.devicePixelRatio);
        EXPECT_EQ(result.rect, c.rect);
        EXPECT_EQ(result.mode, CaptureMode::region(c.rect, c.screen.id));
        EXPECT_FALSE(result.fileURL.has_value());
        // lastResult keeps everything but the image, which the next test checks from the memory
        // side.
        EXPECT_EQ(f.manager.lastResult(), result.withImage(QImage()));
        // The flow has ended, so the manager no longer reports a capture under way.
        EXPECT_FALSE(f.manager.isCapturing());
        EXPECT_TRUE(log.containsPrefix("Region capture completed in "));
    }
}

// A picture is a screen's worth of memory: once the thumbnails have it, the
// manager keeps nothing of it, so it goes when they let it go.
TEST(CaptureManager, theManagerKeepsNoPictureOnceItIsHandedOver)
{
    // Counts how often a picture's pixel buffer is released.
    int freed = 0;
    Fixture f;
    // Each picture wraps a heap copy of the pattern in a QImage with a cleanup function. Qt calls
    // that function once the last QImage sharing the buffer is gone, so freed shows when every
    // holder has let go.
    f.picture = [&freed](const ScreenInfo &screen) {
        const QImage pattern = screenPicture(screen);
        auto *pixels = new uchar[size_t(pattern.sizeInBytes())];
        std::memcpy(pixels, pattern.constBits(), size_t(pattern.sizeInBytes()));
        // The cleanup function gets a single void pointer, so the buffer and the counter travel
        // together in one heap object.
        struct Release {
            uchar *pixels;
            int *freed;
        };
        return QImage(
            pixels, pattern.width(), pattern.height(), pattern.bytesPerLine(), pattern.format(),
            [](void *info) {
                // Frees the pixels, counts the release, then frees the bundle itself.
                auto *release = static_cast<Release *>(info);
                delete[] release->pixels;
                ++*release->freed;
                delete release;
            },
            new Release {pixels, &freed});
    };
    // This selection feeds the region flow. The fullscreen flow does not read it.
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    // Both flows run on the same fixture, one after the other.
    const std::function<QCoro::Task<void>()> flows[] = {
        [&] { return f.manager.captureFullscreen(); },
        [&] { return f.manager.captureRegion(); },
    };
    for (const auto &flow : flows) {
        // Resets per flow, since the fullscreen run already counted its own release.
        freed = 0;
        f.completed.clear();
        test::runTask(flow());
        ASSERT_EQ(f.completed.size(), 1);
        EXPECT_FALSE(f.completed.first().image.isNull());
        // Dropping the test's copy must be enough for the count to reach 1, meaning the manager
        // holds no copy.
        f.completed.clear();
        EXPECT_EQ(freed, 1);
        // lastResult is still there, only without its image.
        ASSERT_TRUE(f.manager.lastResult());
        EXPECT_TRUE(f.manager.lastResult()->image.isNull());
    }
}

// The capture readies its memory while the thumbnails go (a wait the user
// sits through anyway), not after.
TEST(CaptureManager, screenFlowsLetTheCaptureGetReadyBeforeTheThumbnailsGo)
{
    Fixture f;
    // With recordExpectations, the fixture logs an "expect" event when the manager announces the
    // part it will read.
    f.recordExpectations = true;
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    test::runTask(f.manager.captureRegion());
    // "expect" comes before "hide", so getting ready overlaps the thumbnails leaving.
    EXPECT_EQ(f.events, QStringList({"expect", "hide", "select", "restore", "complete"}));
    f.events.clear();
    test::runTask(f.manager.captureFullscreen());
    // Fullscreen has no selection step, so there is no "select" event.
    EXPECT_EQ(f.events, QStringList({"expect", "hide", "restore", "complete"}));
}

TEST(CaptureManager, cropKeepsThePartOfTheSelectionOnItsScreen)
{
    // Each case pairs a logical selection with the picture part and the result rectangle cropImage
    // must produce.
    struct Case {
        const char *name;
        ScreenInfo screen;
        Rect selection;
        QRect pixels; // expected part of the screen's picture
        Rect rect; // expected rectangle of the result
    };
    // Traced cases. Past the right edge, 1900 + 100 passes 1920, leaving width 20. Past left and
    // top on screenB, 1900,-10,100,60 clips to 1920,0,80,50, which doubles to pixels 0,0,160,100.
    // Fractional, offset 10.25 × 2 = 20.5 rounds down to 20, and the right edge 20.25 × 2 = 40.5
    // rounds up to 41, giving width 21. The result rect keeps the unrounded selection.
    const QList<Case> cases = {
        {"inside", screenA, {10, 20, 100, 50}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"ratio 2, top-left corner", screenB, {1920, 0, 100, 50}, {0, 0, 200, 100}, {1920, 0, 100, 50}},
        {"past the right edge", screenA, {1900, 100, 100, 50}, {1900, 100, 20, 50}, {1900, 100, 20, 50}},
        {"past the bottom edge", screenA, {0, 1060, 30, 40}, {0, 1060, 30, 20}, {0, 1060, 30, 20}},
        {"past left and top, ratio 2", screenB, {1900, -10, 100, 60}, {0, 0, 160, 100}, {1920, 0, 80, 50}},
        {"fractional, rounded outward", screenB, {1930.25, 0, 10, 10}, {20, 0, 21, 20}, {1930.25, 0, 10, 10}},
    };
    for (const auto &c : cases) {
        const QImage picture = screenPicture(c.screen);
        // cropImage is static and takes the picture, the selection and an optional logical screen
        // frame.
        const auto cropped = CaptureManager::cropImage(picture, c.selection, c.screen.logicalGeometry);
        EXPECT_EQ(cropped.image, picture.copy(c.pixels)) << c.name;
        // The crop keeps the source picture's device pixel ratio.
        EXPECT_EQ(cropped.image.devicePixelRatio(), c.screen.devicePixelRatio) << c.name;
        EXPECT_EQ(cropped.rect, c.rect) << c.name;
    }

    // Without a known screen the picture's own size is the frame.
    const QImage picture = pattern({200, 100}, 2);
    const auto cropped = CaptureManager::cropImage(picture, {50, 0, 100, 50}, std::nullopt);
    EXPECT_EQ(cropped.image, picture.copy(100, 0, 100, 100));
    EXPECT_EQ(cropped.rect, Rect({50, 0, 50, 50}));
}

TEST(CaptureManager, cropRefusesEmptySelectionsAndSelectionsOffTheScreen)
{
    const QImage picture = screenPicture(screenA);
    // Zero width and height, zero height alone, and a selection wholly off the frame each throw
    // the same CaptureError.
    for (Rect selection : {Rect {50, 50, 0, 0}, Rect {50, 50, 10, 0}, Rect {5000, 5000, 10, 10}}) {
        try {
            CaptureManager::cropImage(picture, selection, screenA.logicalGeometry);
            // Reached only if cropImage returned instead of throwing.
            ADD_FAILURE() << "no error for " << selection.x << "," << selection.y;
        } catch (const CaptureError &error) {
            EXPECT_EQ(error.description().toStdString(), "Capture failed: Failed to crop image");
        }
    }
}

TEST(CaptureManager, escapeRestoresTheThumbnailsOnceAndDoesNothingElse)
{
    Fixture f;
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    // A first, successful run leaves a result that the cancelled run must not touch.
    test::runTask(f.manager.captureRegion());
    const auto previous = f.manager.lastResult();
    f.events.clear();
    f.completed.clear();
    f.displayCaptures.clear();

    // An empty selection result stands for the user pressing Escape in the overlay.
    f.selection.reset();
    LogRecorder log;
    test::runTask(f.manager.captureRegion());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"}));
    // Nothing is logged, and the joined messages are printed if something was.
    EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(f.displayCaptures.isEmpty());
    EXPECT_TRUE(f.completed.isEmpty());
    // The earlier result survives the cancel unchanged.
    EXPECT_EQ(f.manager.lastResult(), previous);
}

// The menu and the hot keys each drive their own flows: while one flow has
// the thumbnails hidden and its overlay open, another must not start (it
// would show the thumbnails again under the overlay).
TEST(CaptureManager, aFlowRequestedWhileAnotherRunsIsIgnored)
{
    Fixture f;
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    // holdSelection keeps the selection step suspended until f.gate opens, so the first flow stays
    // under way.
    f.holdSelection = true;
    // QCoro tasks start eagerly, so the first flow runs up to its held selection before anything
    // awaits it.
    QCoro::Task<void> first = f.manager.captureRegion();
    // Waits until the first flow is inside its selection step.
    ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("select"); }));

    const std::function<QCoro::Task<void>()> others[] = {
        [&] { return f.manager.captureFullscreen(); },
        [&] { return f.manager.captureWindow(); },
        [&] { return f.manager.captureRegion(); },
    };
    for (const auto &other : others) {
        LogRecorder log;
        test::runTask(other());
        EXPECT_TRUE(log.messages().join('\n').contains("another capture is in progress"));
    }
    EXPECT_EQ(f.events, QStringList({"hide", "select"}));

    // Releasing the gate lets the held selection answer, so the first flow can finish.
    f.gate.open();
    // The task is moved into runTask because a task has a single owner.
    test::runTask(std::move(first));
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "complete"}));

    // Once it has ended, the next request runs.
    f.holdSelection = false;
    // With the first flow ended and nothing held, a new request runs and completes.
    test::runTask(f.manager.captureFullscreen());
    EXPECT_EQ(f.completed.size(), 2);
}

TEST(CaptureManager, aFailedRegionCaptureRestoresLogsAndHandsOverNothing)
{
    struct Case {
        const char *name;
        Rect selection;
        // An injected error the fixture's capture throws, if set.
        std::optional<CaptureError> failure;
        // The third case lets the gate's own access check pass and fails a later one. The other
        // cases leave this at -1.
        int accessChecksBeforeRevoking;
        std::string line;
    };
    // Each failure ends the flow with one critical log line whose text is the prefix plus the
    // error's description.
    const QList<Case> cases = {
        {"a click selects nothing", {300, 300, 0, 0}, {}, -1,
            "Region capture failed: Capture failed: Failed to crop image"},
        {"display gone", {10, 10, 50, 50}, CaptureError::displayNotFound(), -1,
            "Region capture failed: Display not found"},
        {"access revoked after the gate", {10, 10, 50, 50}, {}, 1,
            "Region capture failed: Screen recording permission required"},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.selection = RegionSelectionResult {c.selection, 0, screenA.id};
        f.captureFailure = c.failure;
        f.accessChecksBeforeRevoking = c.accessChecksBeforeRevoking;
        LogRecorder log;
        test::runTask(f.manager.captureRegion());
        // The thumbnails are restored even on failure, and no "complete" follows.
        EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"})) << c.name;
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        EXPECT_EQ(log.lines[0].type, QtCriticalMsg) << c.name;
        EXPECT_EQ(log.lines[0].message.toStdString(), c.line) << c.name;
        // No earlier result exists, so none must appear.
        EXPECT_FALSE(f.manager.lastResult().has_value()) << c.name;
        EXPECT_FALSE(f.manager.isCapturing()) << c.name;
    }
}

TEST(CaptureManager, thePermissionGateAsksOnceThenShowsTheAlert)
{
    struct Case {
        const char *name;
        // access is the current permission, requested whether it was asked for before, answer the
        // reply to a new request.
        bool access;
        bool requested;
        bool answer;
        int requests;
        int alerts;
        bool goesOn;
    };
    // With access, nothing is asked. Never asked before, one request is made and its answer
    // decides. Asked before and still without access, there is no request, one alert is shown, and
    // the flow stops.
    const QList<Case> cases = {
        {"access", true, false, false, 0, 0, true},
        {"first time, refused", false, false, false, 1, 0, false},
        {"first time, granted", false, false, true, 1, 0, true},
        {"asked before", false, true, true, 0, 1, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.access = c.access;
        f.requested = c.requested;
        f.requestAnswer = c.answer;
        LogRecorder log;
        // The gate is a coroutine returning whether the flow may go on.
        const bool goesOn = test::runTask(f.manager.ensureScreenRecordingPermission());
        EXPECT_EQ(goesOn, c.goesOn) << c.name;
        EXPECT_EQ(f.requests, c.requests) << c.name;
        EXPECT_EQ(f.alerts, c.alerts) << c.name;
        // The log line appears exactly in the case that shows the alert.
        EXPECT_EQ(log.contains("Screen recording permission denied, showing permission alert"), c.alerts == 1)
            << c.name;
    }

    // A refused gate ends the flow before anything is hidden.
    Fixture f;
    // Already asked and still without access, so each flow meets the alert.
    f.access = false;
    f.requested = true;
    test::runTask(f.manager.captureRegion());
    test::runTask(f.manager.captureWindow());
    test::runTask(f.manager.captureFullscreen());
    // No "hide" event, so each flow stopped at the gate before touching the thumbnails.
    EXPECT_TRUE(f.events.isEmpty());
    EXPECT_EQ(f.alerts, 3);
}

TEST(CaptureManager, aSecondSingleShotWhileOneRunsFailsAndLeavesTheFirstAlone)
{
    Fixture f;
    // holdCaptures suspends the display grab until f.gate opens.
    f.holdCaptures = true;
    // The overload with a rectangle and a display runs a single capture that returns a task of
    // CaptureResult.
    auto first = f.manager.captureRegion(Rect {0, 0, 10, 10}, 1);
    EXPECT_TRUE(f.manager.isCapturing());
    try {
        // run waits for the task and rethrows its error, so the second request must throw rather
        // than queue.
        run(f.manager.captureFullscreen(std::optional<DisplayID>(1)));
        ADD_FAILURE() << "the second capture ran";
    } catch (const CaptureError &error) {
        EXPECT_EQ(error.description().toStdString(), "Capture failed: Capture already in progress");
    }
    EXPECT_TRUE(f.manager.isCapturing());
    // Still one grab, the first one, so the refused request read nothing.
    EXPECT_EQ(f.displayCaptures.size(), 1);

    f.gate.open();
    // Once released, the first capture finishes and stores its rectangle as the last result.
    ASSERT_TRUE(test::waitUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(f.manager.isCapturing());
    EXPECT_EQ(f.manager.lastResult()->rect, Rect({0, 0, 10, 10}));
}

TEST(CaptureManager, windowFlow)
{
    // Window id 77 with frame 40,60,300,200, used for the mode and the result rect below.
    const WindowInfo window {77, "Notes", "notes", QRect(40, 60, 300, 200), true, true};
    {
        Fixture f;
        LogRecorder log;
        // No window is set, so the picker returns none and the flow only logs the cancel.
        test::runTask(f.manager.captureWindow());
        EXPECT_EQ(f.events, QStringList({"hide", "pick", "restore"}));
        EXPECT_EQ(log.messages(), QStringList({"Window capture cancelled"}));
    }
    {
        Fixture f;
        f.window = window;
        LogRecorder log;
        test::runTask(f.manager.captureWindow());
        EXPECT_EQ(f.events, QStringList({"hide", "pick", "restore", "complete"}));
        EXPECT_TRUE(f.sleeps.isEmpty());
        // A window capture waits 200 ms on the window's frame, shorter than the region flow's 500
        // ms.
        EXPECT_EQ(f.overlayWaits,
            (QList<std::pair<std::chrono::milliseconds, QRect>>({{200ms, QRect(40, 60, 300, 200)}})));
        ASSERT_EQ(f.completed.size(), 1);
        EXPECT_EQ(f.completed[0].mode, CaptureMode::window(77));
        EXPECT_EQ(f.completed[0].rect, Rect({40, 60, 300, 200}));
        // The fixture's window picture is a 300×200 pattern at ratio 1.
        EXPECT_EQ(f.completed[0].image, pattern({300, 200}, 1));
        EXPECT_TRUE(log.containsPrefix("Window capture completed in "));
    }
    {
        Fixture f;
        f.window = window;
        // The injected error fails the grab after the window was picked.
        f.captureFailure = CaptureError::windowNotFound();
        LogRecorder log;
        test::runTask(f.manager.captureWindow());
        EXPECT_EQ(f.events, QStringList({"hide", "pick", "restore"}));
        EXPECT_EQ(log.messages(), QStringList({"Window capture failed: Window not found"}));
    }
}

TEST(CaptureManager, fullscreenTakesTheScreenUnderThePointerWhenTheRequestCame)
{
    Fixture f;
    // x 2000 falls on screenB, whose frame starts at x 1920 (see the rect below), so display 2 is
    // chosen.
    f.pointer = {2000, 100};
    LogRecorder log;
    test::runTask(f.manager.captureFullscreen());
    EXPECT_EQ(f.events, QStringList({"hide", "restore", "complete"}));
    EXPECT_TRUE(f.sleeps.isEmpty());
    // Fullscreen has no overlay, so there is nothing to wait for.
    EXPECT_TRUE(f.overlayWaits.isEmpty());
    EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{2, false}})));
    // One start line naming the display and pointer, then one completion line with the time and
    // display.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(
        log.lines[0].message.toStdString(), "Starting fullscreen capture on display 2 (mouse at x:2000.0, y:100.0)");
    EXPECT_TRUE(log.lines[1].message.startsWith("Fullscreen capture completed in "));
    EXPECT_TRUE(log.lines[1].message.endsWith("ms (display: 2)"));
    ASSERT_EQ(f.completed.size(), 1);
    EXPECT_EQ(f.completed[0].mode, CaptureMode::fullscreen(2));
    EXPECT_EQ(f.completed[0].rect, Rect({1920, 0, 1280, 1024}));
    EXPECT_EQ(f.completed[0].image, screenPicture(screenB));

    // No display given: the primary one.
    const CaptureResult main = run(f.manager.captureFullscreen(std::nullopt));
    EXPECT_EQ(main.mode, CaptureMode::fullscreen(1));
    EXPECT_EQ(main.rect, Rect({0, 0, 1920, 1080}));
}

// What the user framed is what they get: the region and text captures cut
// the selection from the screen the overlay froze and showed, with no wait
// for the overlay to leave and no second grab.
TEST(CaptureManager, regionAndTextCapturesCutTheSelectionFromTheFrozenScreen)
{
    const struct {
        ScreenInfo screen;
        Rect rect;
        QRect pixels;
    } cases[] = {
        {screenA, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {screenB, {1930, 20, 100, 50}, {20, 40, 200, 100}},
        // Past the screen's edge: the part on it.
        {screenB, {3150, 1000, 100, 50}, {2460, 2000, 100, 48}},
    };
    for (const auto &c : cases) {
        // The selection result carries the frozen picture the overlay showed.
        const RegionSelectionResult selection {c.rect, 0, c.screen.id, frozenPicture(c.screen)};
        const QImage expected = frozenPicture(c.screen).copy(c.pixels);

        Fixture region;
        region.selection = selection;
        LogRecorder log;
        test::runTask(region.manager.captureRegion());
        EXPECT_EQ(region.events, QStringList({"hide", "select", "restore", "complete"}));
        // The frozen picture is used, so there is no grab, overlay wait or announced part.
        EXPECT_TRUE(region.displayCaptures.isEmpty());
        EXPECT_TRUE(region.overlayWaits.isEmpty());
        EXPECT_TRUE(region.sleeps.isEmpty());
        EXPECT_TRUE(region.expectedParts.isEmpty());
        ASSERT_EQ(region.completed.size(), 1);
        EXPECT_EQ(region.completed.first().image, expected);
        EXPECT_EQ(region.completed.first().image.devicePixelRatio(), c.screen.devicePixelRatio);
        // The mode carries the clipped result rectangle, not the raw selection.
        EXPECT_EQ(region.completed.first().mode, CaptureMode::region(region.completed.first().rect, c.screen.id));
        EXPECT_TRUE(log.containsPrefix("Region capture completed in "));

        // TextFixture adds a recognizer that records the pictures it gets and returns its text,
        // shown in a panel.
        TextFixture text;
        text.selection = selection;
        text.text.text = "Hello";
        test::runTask(text.manager.captureOCR());
        EXPECT_EQ(text.events, QStringList({"hide", "select", "restore", "recognize", "panel Hello"}));
        EXPECT_TRUE(text.displayCaptures.isEmpty());
        EXPECT_TRUE(text.overlayWaits.isEmpty());
        ASSERT_EQ(text.text.pictures.size(), 1);
        // The recognizer gets the same cut from the frozen picture as the region flow.
        EXPECT_EQ(text.text.pictures.first(), expected);
    }
}

// The frozen screen holds the screen as it was when the selection began:
// a timed capture wants it as it will be, and what a window of ours covered
// there (the last text capture's panel) a region or text capture leaves
// out. Those read the screen again.
TEST(CaptureManager, aTimedSelectionOrOneOfOurWindowsOverTheRegionReadsTheScreenAgain)
{
    // In each case the frozen picture must be skipped. A delay of 2 is set, one of our windows
    // (50,50,400,300) overlaps the region, the frozen picture is empty, or the picture comes from
    // screenB, so its size does not match screenA.
    const Rect rect {10, 20, 100, 50};
    const QRect pixels(10, 20, 100, 50);
    const struct {
        const char *name;
        double delay;
        std::optional<QRect> ownWindow;
        QImage frozen;
    } cases[] = {
        {"timed", 2, std::nullopt, frozenPicture(screenA)},
        {"our window over it", 0, QRect(50, 50, 400, 300), frozenPicture(screenA)},
        {"no frozen picture", 0, std::nullopt, QImage()},
        {"screen resized since", 0, std::nullopt, frozenPicture(screenB)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture region;
        region.selection = RegionSelectionResult {rect, c.delay, screenA.id, c.frozen};
        region.ownWindow = c.ownWindow;
        test::runTask(region.manager.captureRegion());
        EXPECT_EQ(region.displayCaptures, (QList<std::pair<DisplayID, bool>>({{screenA.id, true}})));
        // Exactly one wait before the grab, either a sleep or an overlay wait, without fixing
        // which.
        EXPECT_EQ(region.overlayWaits.size() + region.sleeps.size(), 1);
        ASSERT_EQ(region.completed.size(), 1);
        EXPECT_EQ(region.completed.first().image, screenPicture(screenA).copy(pixels));

        TextFixture text;
        text.selection = RegionSelectionResult {rect, c.delay, screenA.id, c.frozen};
        text.ownWindow = c.ownWindow;
        test::runTask(text.manager.captureOCR());
        ASSERT_EQ(text.text.pictures.size(), 1);
        EXPECT_EQ(text.displayCaptures, (QList<std::pair<DisplayID, bool>>({{screenA.id, true}})));
        EXPECT_EQ(text.text.pictures.first(), screenPicture(screenA).copy(pixels));
    }
}

// The quit ends every flow it finds under way, wherever the flow waits (the
// overlay is closed for it), and none hands anything over: no card, no
// text. A capture asked for afterwards does nothing.
TEST(CaptureManager, theQuitEndsTheFlowsUnderWayWithoutHandingAnythingOver)
{
    const struct {
        const char *name;
        std::function<QCoro::Task<void>(CaptureManager &)> flow;
        // Sets which step of the flow stays held until the quit.
        std::function<void(TextFixture &)> hold;
        // Expected events. "cancel selection" marks the overlay being closed by the quit, and no
        // "complete" or panel event appears.
        QStringList events;
    } cases[] = {
        {"text, while its region is chosen", [](CaptureManager &m) { return m.captureOCR(); },
            [](TextFixture &f) { f.holdSelection = true; }, {"hide", "select", "cancel selection", "restore"}},
        {"text, while it is read", [](CaptureManager &m) { return m.captureOCR(); },
            [](TextFixture &f) { f.text.holdRecognition = true; },
            {"hide", "select", "restore", "recognize", "cancel selection"}},
        {"region, while its region is chosen", [](CaptureManager &m) { return m.captureRegion(); },
            [](TextFixture &f) { f.holdSelection = true; }, {"hide", "select", "cancel selection", "restore"}},
        {"region, while the screen is read", [](CaptureManager &m) { return m.captureRegion(); },
            [](TextFixture &f) { f.holdCaptures = true; }, {"hide", "select", "cancel selection", "restore"}},
        {"fullscreen, while the screen is read", [](CaptureManager &m) { return m.captureFullscreen(); },
            [](TextFixture &f) { f.holdCaptures = true; }, {"hide", "cancel selection", "restore"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture f;
        f.text.text = "Hello";
        c.hold(f);
        // Started detached and registered in f.running, so the test can count the flow under way.
        DetachedFlow({}, &f.running).start(c.flow(f.manager), QStringLiteral("Capture"));
        ASSERT_TRUE(test::waitUntil([&] {
            // The held step has been reached: recognition started, the held selection is open, or
            // a grab has begun.
            return f.events.contains("recognize") || (f.events.contains("select") && f.holdSelection)
                || !f.displayCaptures.isEmpty();
        }));
        EXPECT_EQ(f.running.count(RunningWork::Kind::flow), 1);

        // endFlows ends every flow it finds under way, whichever step it is held in.
        f.manager.endFlows();
        // The overlay held open was closed by the quit; other work ends in
        // its own time.
        if (!f.holdSelection)
            f.gate.open();
        // Every flow has left the running set.
        ASSERT_TRUE(test::waitUntil([&] { return f.running.count(RunningWork::Kind::flow) == 0; }));
        EXPECT_EQ(f.events, c.events);
        EXPECT_TRUE(f.completed.isEmpty());

        f.events.clear();
        // After the quit a new request must do nothing at all, not even hide the thumbnails.
        test::runTask(f.manager.captureRegion());
        EXPECT_TRUE(f.events.isEmpty());
    }
}
