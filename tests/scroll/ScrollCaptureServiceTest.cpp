#include "scroll/ScrollCaptureService.h"
#include "platform/X11Compositor.h"

#include "capture/CaptureError.h"
#include "fakes/FakeScreens.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCapturePlacement.h"
#include "platform/OwnWindowsHider.h"
#include "platform/QtPrinters.h"
#include "support/DocumentPicture.h"
#include "support/ScrollCorpus.h"
#include "support/TextPage.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QPainter>

#include <qcorotimer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace framelark;
using namespace std::chrono_literals;
using framelark::test::documentPicture;
using framelark::test::LogRecorder;
using framelark::test::ScrollingView;
using framelark::test::textPagePicture;

namespace {

const ScreenInfo screen {7, "S", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), 1, true};

// The user's wheel clicks and keys, as the test hands them out: each read
// gives the next of `comes`, and nothing once they are all read.
struct FakeInput : ScrollInputWatch {
    QList<ScrollInput> comes;

    bool start(QRect) override { return true; }
    void stop() override { }
    ScrollInput take() override { return comes.isEmpty() ? ScrollInput {true} : comes.takeFirst(); }
};

// A screen with a scrolling view where the region is; the test scrolls it
// and the service takes its frames from it.
struct Fixture {
    FakeScreens screens {{screen}};
    ScrollingView view {documentPicture({600, 8000}, 11), {600, 400}};
    Rect region {100, 120, 600, 400};
    // Read by the grabs, on the service's thread for frames.
    std::atomic<int> scroll = 0;
    std::optional<CaptureError> failure;
    // Grabs wait while held, until the gate opens.
    std::atomic<bool> holdFrames = false;
    std::atomic<bool> gateOpen = false;
    std::atomic<int> grabs = 0;
    // The screen's pixels each grab read.
    std::mutex reading;
    QList<QRect> read;
    // Pictures the next grabs give before the view's own (a window caught
    // drawing).
    QList<QImage> drawing;
    // Where the next grabs show the view before where it is scrolled to (a
    // window that shows a scroll late).
    QList<int> shows;
    FakeInput input;
    // How many of the next readings of the stitched picture fail, as a
    // stitcher out of memory fails them.
    int failingReadings = 0;
    // Readings of the stitched picture wait while held (a stitcher busy
    // joining), on the service's thread for frames.
    std::atomic<bool> holdReadings = false;
    std::atomic<int> readingsHeld = 0;
    // The grabs made when the first reading was held.
    std::atomic<int> grabsWhenHeld = 0;
    // The areas our windows were kept off.
    QList<QRect> keptClear;
    X11Compositor compositor;
    ScrollCaptureOverlayManager overlay {screens, compositor};
    std::unique_ptr<ScrollCaptureService> service;

    // With `watched`, the service reads the user's scrolling from `input`;
    // its timer takes a frame each `interval`.
    explicit Fixture(qint64 byteLimit = 0, bool watched = false, std::chrono::milliseconds interval = 24h)
    {
        ScrollCaptureService::Dependencies d;
        // Called on the service's own thread for frames.
        d.captureDisplay = [this](const ScreenInfo &shown, QRect pixels) -> QCoro::Task<QImage> {
            ++grabs;
            {
                std::lock_guard lock(reading);
                read << pixels;
            }
            const int at = shows.isEmpty() ? scroll.load() : shows.takeFirst();
            if (holdFrames)
                while (!gateOpen)
                    co_await QCoro::sleepFor(1ms);
            if (failure)
                throw *failure;
            if (shown.id != screen.id)
                throw CaptureError::displayNotFound();
            if (!drawing.isEmpty())
                co_return screenShowing(drawing.takeFirst()).copy(pixels);
            co_return picture(at).copy(pixels);
        };
        d.keepClear = [this](QRect area) -> QCoro::Task<std::unique_ptr<OwnWindowsHider>> {
            keptClear << area;
            co_return std::unique_ptr<OwnWindowsHider>();
        };
        d.readStitch = [this](ScrollStitchingManager &stitching) -> QCoro::Task<std::optional<StitchResult>> {
            if (failingReadings > 0) {
                --failingReadings;
                throw std::bad_alloc();
            }
            if (holdReadings) {
                if (readingsHeld++ == 0)
                    grabsWhenHeld = grabs.load();
                while (holdReadings)
                    co_await QCoro::sleepFor(1ms);
            }
            QCoro::Task<std::optional<StitchResult>> reading = stitching.getCurrentState();
            co_return co_await reading;
        };
        d.screens = &screens;
        d.overlay = &overlay;
        // Ticks come from the test, never from the clock, unless asked.
        d.captureInterval = interval;
        d.byteLimit = byteLimit;
        if (watched)
            d.input = &input;
        service = std::make_unique<ScrollCaptureService>(d);
    }

    QImage picture(int at) const { return screenShowing(view.frame(at)); }
    // The screen with `frame` in the region.
    QImage screenShowing(const QImage &frame) const
    {
        QImage whole(screen.nativeGeometry.size(), QImage::Format_RGB32);
        whole.fill(qRgb(90, 90, 90));
        QPainter painter(&whole);
        const QRectF r = region.toQRectF();
        painter.drawImage(r.topLeft(), frame, QRectF(0, 0, r.width(), std::min(r.height(), 1024 - r.top())));
        return whole;
    }

    void start() { test::runTask(service->startCapture(region, screen.id)); }
    void tick(int to)
    {
        scroll = to;
        test::runTask(service->captureAndProcessFrame());
    }
    std::optional<CaptureResult> stop() { return test::runTask(service->stopCapture()); }
    ScrollCaptureOverlayView *overlayView() const
    {
        return overlay.panels().isEmpty() ? nullptr : overlay.panels().first()->overlayView();
    }
};

} // namespace

// The direction and progress follow the stitched height: growth is down, a
// cut is up (with the warning), four unchanged frames in a row are paused,
// and the estimate of the content's height only ever grows.
TEST(ScrollCaptureService, directionAndProgressFollowTheStitchedHeight)
{
    Fixture f;
    f.start();
    ASSERT_EQ(f.service->currentState(), ScrollCaptureState::capturing(1));
    ASSERT_TRUE(f.service->isCapturing());
    ASSERT_TRUE(f.service->isTimerRunning());
    ASSERT_NE(f.overlayView(), nullptr);
    EXPECT_TRUE(f.overlayView()->isCapturing());
    EXPECT_TRUE(f.overlayView()->isPulsing());

    struct Step {
        int scroll;
        double total;
        ScrollOverlayDirection direction;
        int unchanged;
        double progress;
    };
    using D = ScrollOverlayDirection;
    const Step steps[] = {
        {0, 400, D::down, 1, 400.0 / 1200},
        {150, 550, D::down, 0, 550.0 / 1200},
        {450, 850, D::down, 0, 850.0 / 1200},
        {700, 1100, D::down, 0, 1100.0 / 1320},
        {600, 1000, D::up, 0, 1000.0 / 1320},
        {600, 1000, D::up, 1, 1000.0 / 1320},
        {600, 1000, D::up, 2, 1000.0 / 1320},
        {600, 1000, D::up, 3, 1000.0 / 1320},
        {600, 1000, D::paused, 4, 1000.0 / 1320},
        {600, 1000, D::paused, 5, 1000.0 / 1320},
        {650, 1050, D::down, 0, 1050.0 / 1320},
    };
    int frames = 1;
    for (const Step &step : steps) {
        f.tick(step.scroll);
        ++frames;
        const std::string at = "at scroll " + std::to_string(step.scroll) + ", frame " + std::to_string(frames);
        EXPECT_EQ(f.service->currentTotalHeight(), step.total) << at;
        EXPECT_EQ(f.service->scrollDirection(), step.direction) << at;
        EXPECT_EQ(f.service->framesWithoutNewContent(), step.unchanged) << at;
        EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(frames)) << at;
        EXPECT_NEAR(f.overlayView()->scrollProgress(), step.progress, 1e-9) << at;
        EXPECT_EQ(f.overlayView()->scrollDirection(), step.direction) << at;
        EXPECT_EQ(f.overlayView()->showWarning(), step.direction == D::up) << at;
    }
}

// Frames are taken and joined away from the main thread: one held busy (a
// window drawing, a wait for a core) holds none of them back, and once it
// answers again it shows what they made.
TEST(ScrollCaptureService, framesAreTakenWhileTheMainThreadIsBusy)
{
    Fixture f(0, false, 10ms);
    f.start();
    f.scroll = 150;
    const int before = f.grabs;
    // Busy, answering nothing, until two ticks' grabs (at least two each)
    // have come, or for long enough to tell that none will.
    QElapsedTimer busy;
    busy.start();
    while (f.grabs < before + 4 && busy.elapsed() < 10000) { }
    EXPECT_GE(f.grabs, before + 4);
    EXPECT_TRUE(test::waitUntil([&] { return f.service->currentTotalHeight() == 550; }));
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 150));
}

// On a busy machine joining a frame takes as long as taking it: the next
// frame is taken while the stitcher joins the one before, and handed over
// once that one is joined.
TEST(ScrollCaptureService, theNextFrameIsTakenWhileTheOneBeforeIsJoined)
{
    Fixture f(0, false, 10ms);
    f.holdReadings = true;
    f.start();
    f.scroll = 150;
    ASSERT_TRUE(test::waitUntil([&] { return f.readingsHeld >= 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return f.grabs >= f.grabsWhenHeld + 2; }));
    // Nothing is handed over before the frame before is joined.
    EXPECT_EQ(f.readingsHeld, 1);
    f.scroll = 300;
    f.holdReadings = false;
    EXPECT_TRUE(test::waitUntil([&] { return f.service->currentTotalHeight() == 700; }));
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 300));
}

TEST(ScrollCaptureService, doneGivesTheStitchedCaptureOnce)
{
    Fixture f;
    f.start();
    for (int to : {120, 300, 260, 500})
        f.tick(to);
    LogRecorder log;
    const std::optional<CaptureResult> result = f.stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image, f.view.stitched(0, 500));
    EXPECT_EQ(result->rect, Rect({100, 120, 600, 900}));
    EXPECT_EQ(result->mode, CaptureMode::scroll(f.region, screen.id));
    EXPECT_FALSE(result->fileURL.has_value());
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::completed());
    EXPECT_FALSE(f.service->isCapturing());
    EXPECT_FALSE(f.service->isTimerRunning());
    EXPECT_FALSE(f.overlay.isShown());
    EXPECT_TRUE(log.contains("Stopping scroll capture, finalizing stitch..."));
    EXPECT_TRUE(log.contains("Scroll capture complete: 5 frames, ready for save"));

    log.lines.clear();
    EXPECT_FALSE(f.stop().has_value());
    EXPECT_EQ(log.messages("framelark.scrollcapture"), QStringList({"No scroll capture in progress"}));
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::completed());
}

TEST(ScrollCaptureService, cancelDiscardsAndTheNextCaptureStartsAfresh)
{
    Fixture f;
    f.start();
    f.tick(200);
    LogRecorder log;
    f.service->cancelCapture();
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::idle());
    EXPECT_FALSE(f.service->isCapturing());
    EXPECT_FALSE(f.service->isTimerRunning());
    EXPECT_FALSE(f.overlay.isShown());
    EXPECT_TRUE(log.contains("Scroll capture cancelled"));

    f.scroll = 1000;
    f.start();
    f.tick(1100);
    EXPECT_EQ(f.service->currentTotalHeight(), 500);
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(2));
    EXPECT_EQ(f.stop()->image, f.view.stitched(1000, 1100));

    // Cancelling with nothing running still says so.
    log.lines.clear();
    f.service->cancelCapture();
    EXPECT_EQ(log.messages("framelark.scrollcapture"), QStringList({"Scroll capture cancelled"}));
}

// A frame whose capture was still on its way when Cancel came is dropped: it
// never shows up in the capture started next.
TEST(ScrollCaptureService, aFrameThatComesAfterCancelNeverReachesTheNextCapture)
{
    for (const bool viaStop : {false, true}) {
        Fixture f;
        f.start();
        const int started = f.grabs;
        f.holdFrames = true;
        f.scroll = 150;
        QCoro::Task<void> late = f.service->captureAndProcessFrame();
        ASSERT_TRUE(test::waitUntil([&] { return f.grabs == started + 1; }));
        if (viaStop)
            EXPECT_EQ(f.stop()->image, f.view.stitched(0, 0));
        else
            f.service->cancelCapture();

        // The next capture starts while the old frame is still held.
        f.holdFrames = false;
        f.scroll = 0;
        f.start();
        f.gateOpen = true;
        test::runTask(std::move(late));
        EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(1)) << viaStop;
        EXPECT_EQ(f.service->currentTotalHeight(), 400) << viaStop;
        EXPECT_EQ(f.stop()->image, f.view.stitched(0, 0)) << viaStop;
    }
}

// A reading of the stitched picture that fails is logged, and the capture
// goes on: the next tick takes its frame, and the picture holds every frame.
TEST(ScrollCaptureService, aStitchReadingThatFailsLeavesTheCaptureTakingFrames)
{
    Fixture f;
    f.start();
    LogRecorder log;
    f.failingReadings = 1;
    f.tick(150);
    EXPECT_FALSE(f.service->isFrameInFlight());
    EXPECT_TRUE(log.containsPrefix("Reading the stitched picture failed"));

    f.tick(300);
    EXPECT_EQ(f.service->currentTotalHeight(), 700);
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(2));
    f.tick(450);
    EXPECT_EQ(f.service->currentTotalHeight(), 850);
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 450));
}

TEST(ScrollCaptureService, aFirstFrameThatFailsEndsTheCaptureWithAnError)
{
    Fixture f;
    f.failure = CaptureError::captureFailed(QStringLiteral("the X server said no"));
    LogRecorder log;
    f.start();
    EXPECT_EQ(f.service->currentState(),
        ScrollCaptureState::error(ScrollCaptureError::captureFailed("Capture failed: the X server said no")));
    EXPECT_FALSE(f.service->isCapturing());
    EXPECT_FALSE(f.service->isTimerRunning());
    EXPECT_FALSE(f.overlay.isShown());
    EXPECT_TRUE(log.contains("Failed to capture initial frame: Capture failed: the X server said no"));
    // Told once, not "Capture failed: Capture failed: ...".
    EXPECT_EQ(f.service->failure(), "Capture failed: the X server said no");
    EXPECT_FALSE(f.stop().has_value());
}

TEST(ScrollCaptureService, aLaterFrameThatFailsIsLostAndTheNextOneCounts)
{
    Fixture f;
    f.start();
    f.failure = CaptureError::displayNotFound();
    LogRecorder log;
    f.tick(100);
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(1));
    EXPECT_TRUE(log.containsPrefix("Frame capture failed: "));
    f.failure.reset();
    f.tick(100);
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(2));
    EXPECT_EQ(f.service->currentTotalHeight(), 500);
}

TEST(ScrollCaptureService, aStartWhileCapturingChangesNothing)
{
    Fixture f;
    f.start();
    LogRecorder log;
    test::runTask(f.service->startCapture({0, 0, 50, 50}, 99));
    EXPECT_EQ(log.messages("framelark.scrollcapture"), QStringList({"Scroll capture already in progress"}));
    EXPECT_EQ(f.service->captureRect(), f.region);
    EXPECT_EQ(f.service->displayID(), screen.id);
    EXPECT_EQ(f.service->currentState(), ScrollCaptureState::capturing(1));
    EXPECT_TRUE(f.service->isTimerRunning());
}

// A region that runs past the screen's bottom gives shorter frames; the first
// tick without scrolling is not a move up and raises no warning.
TEST(ScrollCaptureService, aRegionPastTheScreensEdgeStartsFromItsFirstFrame)
{
    Fixture f;
    f.region = {100, 900, 600, 400};
    f.start();
    EXPECT_EQ(f.service->previousHeight(), 124);
    EXPECT_EQ(f.service->currentTotalHeight(), 124);
    f.tick(0);
    EXPECT_EQ(f.service->scrollDirection(), ScrollOverlayDirection::down);
    EXPECT_FALSE(f.overlayView()->showWarning());
    // Only the screen's part of the region is taken, and nothing of ours
    // may cover it.
    EXPECT_EQ(f.keptClear.first(), QRect(100, 900, 600, 124));
    EXPECT_EQ(f.stop()->rect, Rect({100, 900, 600, 124}));
}

// Each grab reads the screen's pixels under the part the frames are taken
// from and no others (at 3840x2160 the whole screen is several times a
// region's pixels, read many times a second); Done's frame of a region that
// fills the screen reads the whole region.
TEST(ScrollCaptureService, eachGrabReadsThePixelsOfTheRegionAlone)
{
    const struct {
        const char *name;
        Rect region;
        QRect frames;
        QRect atDone;
    } cases[] = {
        {"inside the screen", {100, 120, 600, 400}, QRect(100, 120, 600, 400), QRect(100, 120, 600, 400)},
        {"past the screen's edge", {100, 900, 600, 400}, QRect(100, 900, 600, 124), QRect(100, 900, 600, 124)},
        {"filling the screen", {0, 0, 1280, 1024}, QRect(), QRect(0, 0, 1280, 1024)},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.view = ScrollingView {documentPicture({int(c.region.width), 8000}, 11), c.region.toQRectF().toAlignedRect().size()};
        f.region = c.region;
        f.start();
        const QRect frames = c.frames.isNull() ? f.service->grabbedRect().toQRectF().toAlignedRect() : c.frames;
        f.tick(150);
        f.tick(300);
        ASSERT_TRUE(f.stop()) << c.name;
        std::lock_guard lock(f.reading);
        ASSERT_GE(f.read.size(), 3) << c.name;
        for (qsizetype i = 0; i + 1 < f.read.size(); ++i)
            EXPECT_EQ(f.read[i], frames) << c.name << ", grab " << i;
        EXPECT_EQ(f.read.last(), c.frames.isNull() ? c.atDone : frames) << c.name;
    }
}

// Past its size limit the picture takes no more frames, and the overlay and
// the log say so once.
TEST(ScrollCaptureService, thePictureStopsGrowingAtItsLimitAndSaysSo)
{
    Fixture f(qint64(600) * 4 * 1000);
    f.start();
    LogRecorder log;
    for (int to = 200; to <= 1400; to += 200)
        f.tick(to);
    EXPECT_EQ(f.service->currentTotalHeight(), 1000);
    const QString notice = "Stitched image too large (1000px). Consider capturing in sections.";
    EXPECT_EQ(f.overlayView()->notice(), notice);
    EXPECT_EQ(log.messages("framelark.scrollcapture").count(notice), 1);
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 600));
}


// Pages scrolled past between two frames leave the picture where it was, and
// the overlay says at once that the scroll was too fast (logged once, as a
// warning); scrolling back to where the picture ends takes the capture on.
TEST(ScrollCaptureService, aScrollTooFastIsToldAndTheCaptureWaitsForTheUserToScrollBack)
{
    Fixture f;
    f.view = ScrollingView {textPagePicture({600, 8000}), {600, 400}};
    f.start();
    f.tick(150);
    LogRecorder log;
    f.tick(1400);
    EXPECT_EQ(f.service->currentTotalHeight(), 550);
    EXPECT_EQ(f.overlayView()->notice(), "Scrolled too fast");
    EXPECT_EQ(f.overlayView()->noticeDetail(), "Scroll back to continue");
    f.tick(2100);
    EXPECT_EQ(f.service->currentTotalHeight(), 550);
    EXPECT_EQ(log.messages("framelark.scrollcapture").count("Scrolled too fast"), 1);

    f.tick(420);
    EXPECT_TRUE(f.overlayView()->notice().isEmpty());
    EXPECT_EQ(f.service->currentTotalHeight(), 820);
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 420));
}

// Done while the frames no longer fit the picture's end keeps the picture as
// it is, and its card says that it is the top of what was scrolled through;
// a picture that ends where the user ended has no such note.
TEST(ScrollCaptureService, aCaptureThatEndsShortSaysSoOnItsCard)
{
    Fixture f;
    f.view = ScrollingView {textPagePicture({600, 8000}), {600, 400}};
    f.start();
    f.tick(150);
    f.tick(1400);
    LogRecorder log;
    const std::optional<CaptureResult> shortened = f.stop();
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->image, f.view.stitched(0, 150));
    EXPECT_EQ(shortened->note, "Kept the first 550 px; the rest could not be joined");
    EXPECT_EQ(log.messages("framelark.scrollcapture").count("The last frames could not be joined: kept the first 550 px"), 1);

    f.scroll = 0;
    f.start();
    f.tick(150);
    f.tick(1400);
    f.tick(420);
    const std::optional<CaptureResult> whole = f.stop();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->image, f.view.stitched(0, 420));
    EXPECT_TRUE(whole->note.isEmpty());
}

// A region that fills the screen leaves the bar no room around it: the bar
// goes over its bottom edge, and the frames are taken above the bar, so
// that none shows it and it never has to leave the screen while the user
// scrolls. When the capture stops, one frame of the whole region, with the
// bar off it, brings the rows under the page's end: the picture keeps every
// row the user framed. Where the frames no longer fitted, the card says
// which rows it left out.
TEST(ScrollCaptureService, aRegionThatFillsTheScreenKeepsTheRowsUnderTheBar)
{
    const QRect whole = screen.logicalGeometry;
    const struct {
        const char *name;
        QList<int> scrolls;
        bool joined;
    } cases[] = {
        {"scrolled down", {150, 420}, true},
        {"not scrolled", {}, true},
        {"frames stopped fitting", {150, 5000}, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.view = ScrollingView {documentPicture({whole.width(), 8000}, 11), whole.size()};
        f.region = Rect::fromQRectF(QRectF(whole));
        f.start();
        const ScrollCapturePlacement placement = ScrollCapturePlacement::of(f.screens, f.region);
        const int taken = 1024 - 10 - placement.bar.height() - 20;
        EXPECT_EQ(f.service->grabbedRect(), Rect({0, 0, 1280, double(taken)})) << c.name;
        EXPECT_EQ(placement.bar.top(), 1024 - 10 - placement.bar.height()) << c.name;
        EXPECT_EQ(f.keptClear.first(), f.service->grabbedRect().toQRectF().toAlignedRect()) << c.name;
        EXPECT_EQ(f.service->previousHeight(), f.service->grabbedRect().height) << c.name;
        for (const int scroll : c.scrolls)
            f.tick(scroll);
        const std::optional<CaptureResult> result = f.stop();
        ASSERT_TRUE(result) << c.name;
        // The last grab was of the whole region, with our windows off it.
        EXPECT_EQ(f.keptClear.last(), whole) << c.name;
        if (c.joined) {
            EXPECT_EQ(result->image, f.view.stitched(0, c.scrolls.isEmpty() ? 0 : c.scrolls.last())) << c.name;
            EXPECT_TRUE(result->note.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(result->image, f.view.stitched(0, 150).copy(0, 0, 1280, 150 + taken)) << c.name;
            EXPECT_EQ(result->note, QStringLiteral("Kept the first %1 px; the rest could not be joined; The bottom %2 "
                                                   "px of the region stood under the bar and were left out")
                                        .arg(150 + taken)
                                        .arg(1024 - taken))
                << c.name;
        }
    }
}

// The capture ends with Return or the bar's button, which the input watch
// counts as a move of no known size though it went to the bar: where the
// page never moved and a caret blinked in the last frame of the whole
// region, the picture is that frame and its card says nothing was lost.
TEST(ScrollCaptureService, theKeyThatEndsTheCaptureMovesNothing)
{
    const QRect whole = screen.logicalGeometry;
    Fixture f(0, true);
    f.view = ScrollingView {documentPicture({whole.width(), 8000}, 11), whole.size()};
    f.region = Rect::fromQRectF(QRectF(whole));
    f.start();
    f.tick(0);
    QImage withCaret = f.view.frame(0);
    QPainter(&withCaret).fillRect(QRect(300, 200, 2, 16), Qt::black);
    f.drawing = {withCaret};
    f.input.comes = {ScrollInput {true, 0, 0, 0, true}};
    const std::optional<CaptureResult> result = f.stop();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->image, f.view.stitched(0, 0));
    EXPECT_TRUE(result->note.isEmpty()) << result->note.toStdString();
}

// A window moves its picture first and draws the rows that scrolled in
// after: a frame is taken once two grabs a moment apart agree (but for a
// blinking caret), so a grab between the two is never joined. The first
// frame is cut from the screen the selection overlay froze, when there is
// one.
TEST(ScrollCaptureService, framesAreTakenOnceTheWindowHasDrawnThem)
{
    Fixture f;
    test::runTask(f.service->startCapture(f.region, screen.id, f.picture(100)));
    f.drawing = {test::halfDrawnFrame(f.view, 100, 250), f.view.frame(250)};
    f.tick(250);
    EXPECT_TRUE(f.drawing.isEmpty());
    // A caret that blinks between grabs is no drawing under way: the second
    // grab is taken.
    auto withCaret = [&](bool on) {
        QImage frame = f.view.frame(400);
        if (on)
            QPainter(&frame).fillRect(QRect(120, 50, 2, 16), Qt::black);
        return frame;
    };
    f.drawing = {withCaret(true), withCaret(false), withCaret(true), withCaret(false)};
    f.tick(400);
    EXPECT_EQ(f.drawing.size(), 2);
    EXPECT_EQ(f.stop()->image, f.view.stitched(100, 400));
}

// While the wheel keeps turning the page never holds still: a frame is
// taken after a few grabs with input between each of them, not after all
// the grabs a slow window gets to finish drawing, and is joined by the
// pictures alone as it may not show all of the clicks.
TEST(ScrollCaptureService, whileTheWheelKeepsTurningAFrameIsTakenWithoutWaitingForThePageToStop)
{
    const ScrollInput click {true, 1, 0, 0, false};
    Fixture f(0, true);
    f.start();
    int grabs = f.grabs;
    f.input.comes = QList<ScrollInput>(20, click);
    f.tick(150);
    EXPECT_LE(f.grabs - grabs, 2);
    // Input that stopped before the frame's last grab leaves it the grabs to
    // settle, as before.
    grabs = f.grabs;
    f.input.comes = {click, click};
    f.drawing = {f.view.frame(200), f.view.frame(250), f.view.frame(280), f.view.frame(290)};
    f.tick(300);
    EXPECT_GE(f.grabs - grabs, 6);
    EXPECT_EQ(f.stop()->image, f.view.stitched(0, 300));
}

// Over a blank stretch only the wheel clicks place the frames, and a frame
// must go with the clicks it shows: a browser starts its glide only once its
// renderer has the click, so a click read before a frame may not show in its
// first grabs, and a click read while the frame is taken shows in its later
// grabs. Either way the frame is taken once the window shows the clicks read
// up to its last grab, and the picture keeps every row of the stretch.
TEST(ScrollCaptureService, aFrameGoesWithTheClicksItShows)
{
    const ScrollInput click {true, 1, 0, 0, false};
    const ScrollInput none {true};
    const struct {
        const char *name;
        // The reads of the input at a tick, and the grabs that still show
        // the view where it was.
        QList<ScrollInput> reads;
        int lateGrabs;
    } cases[] = {
        {"shown late", {click}, 3},
        {"read while the frame is taken", {none, click}, 1},
    };
    for (const auto &c : cases) {
        Fixture f(0, true);
        f.view = test::corpusView(test::PageKind::blankStretchInWindow);
        f.region = {100, 120, double(f.view.size.width()), double(f.view.size.height())};
        f.scroll = 1000;
        f.start();
        // Down through the text, the blank stretch and the text below.
        for (int scroll = 1120; scroll <= 2800; scroll += 120) {
            f.input.comes = c.reads;
            f.shows = QList<int>(c.lateGrabs, scroll - 120);
            f.tick(scroll);
        }
        const std::optional<CaptureResult> result = f.stop();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(test::judge(f.view, result->image, 1000, 2800, false), test::CorpusVerdict::exact) << c.name;
        EXPECT_TRUE(result->note.isEmpty()) << c.name;
    }
}
