#include "capture/CaptureManager.h"
#include "capture/DetachedFlow.h"

#include "capture/CaptureError.h"
#include "fakes/FakeScreens.h"
#include "platform/QtPrinters.h"
#include "support/Gate.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <QObject>

#include <qcorosignal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace framelark;
using namespace std::chrono_literals;
using framelark::test::Gate;
using framelark::test::LogRecorder;

namespace {

const ScreenInfo screenA {1, "A", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1, true};
// A second screen at ratio 2, to the right of the first.
const ScreenInfo screenB {2, "B", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 2560, 2048), 2, false};

// Every pixel tells where it is.
QImage pattern(QSize pixels, double ratio)
{
    QImage image(pixels, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            line[x] = qRgb(x & 0xff, y & 0xff, ((x >> 8) & 0xf) | (((y >> 8) & 0xf) << 4));
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage screenPicture(const ScreenInfo &screen)
{
    return pattern(screen.nativeGeometry.size(), screen.devicePixelRatio);
}

// Waits for a single-shot capture and rethrows its error. (Waiting needs a
// value with an empty state, and loses errors thrown on the way.)
CaptureResult run(QCoro::Task<CaptureResult> task)
{
    std::exception_ptr error;
    auto wrapped = [&error](QCoro::Task<CaptureResult> t) -> QCoro::Task<std::optional<CaptureResult>> {
        try {
            co_return co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
        co_return std::nullopt;
    };
    auto result = test::runTask(wrapped(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return *result;
}

struct Fixture {
    FakeScreens screens {{screenA, screenB}};
    Gate gate;
    bool access = true;
    int accessChecksBeforeRevoking = -1; // -1: never revoked
    bool requested = false;
    bool requestAnswer = false;
    int requests = 0;
    int alerts = 0;
    std::optional<RegionSelectionResult> selection;
    std::optional<WindowInfo> window;
    std::optional<CaptureError> captureFailure;
    bool holdCaptures = false;
    bool holdSelection = false;
    QPointF pointer {100, 100};
    bool recordExpectations = false;
    // The display pictures the capture hands out.
    std::function<QImage(const ScreenInfo &)> picture = screenPicture;
    QList<std::pair<DisplayID, bool>> displayCaptures;
    // The part of the display each capture read (none: all of it).
    QList<std::optional<QRect>> capturedParts;
    // The parts told to the capture ahead, as each selection was chosen.
    QList<std::pair<DisplayID, QRect>> expectedParts;
    QList<std::chrono::milliseconds> sleeps;
    // The waits for the selection overlay to leave the screen: their
    // longest length and the area (native pixels) that must show it gone.
    QList<std::pair<std::chrono::milliseconds, QRect>> overlayWaits;
    int windowCaptures = 0;
    // Where a window of ours shows (global logical), if anywhere.
    std::optional<QRect> ownWindow;
    // Captures made when the user last chose a region or a window.
    qsizetype capturesAtChoice = 0;
    qsizetype overlayWaitsAtChoice = 0;
    QStringList events;
    QList<CaptureResult> completed;
    // The flows under way, as the program's root counts them.
    RunningWork running;

    CaptureManager manager {dependencies()};

    Fixture()
    {
        manager.setThumbnails({[this]() -> QCoro::Task<void> {
                                   events << "hide";
                                   co_return;
                               },
            [this] { events << "restore"; }});
        manager.setOnCaptureComplete([this](const CaptureResult &result) {
            events << "complete";
            completed << result;
        });
    }

    CaptureManager::Dependencies dependencies()
    {
        CaptureManager::Dependencies d;
        d.hasScreenAccess = [this] {
            if (accessChecksBeforeRevoking == 0)
                return false;
            if (accessChecksBeforeRevoking > 0)
                --accessChecksBeforeRevoking;
            return access;
        };
        d.hasRequestedAccess = [this] { return requested; };
        d.requestAccess = [this]() -> QCoro::Task<bool> {
            ++requests;
            requested = true;
            co_return requestAnswer;
        };
        d.showPermissionAlert = [this] { ++alerts; };
        d.selectRegion = [this]() -> QCoro::Task<std::optional<RegionSelectionResult>> {
            events << "select";
            if (holdSelection)
                co_await qCoro(&gate, &Gate::opened);
            capturesAtChoice = displayCaptures.size() + windowCaptures;
            overlayWaitsAtChoice = overlayWaits.size();
            co_return selection;
        };
        d.tellFailure = [this](const QString &summary, const QString &body) {
            events << QStringLiteral("tell %1: %2").arg(summary, body);
        };
        d.running = &running;
        d.selectWindow = [this]() -> QCoro::Task<std::optional<WindowInfo>> {
            events << "pick";
            capturesAtChoice = displayCaptures.size() + windowCaptures;
            co_return window;
        };
        d.captureDisplay = [this](DisplayID display, bool excluding, std::optional<QRect> part) -> QCoro::Task<QImage> {
            displayCaptures.append({display, excluding});
            capturedParts.append(part);
            if (holdCaptures)
                co_await qCoro(&gate, &Gate::opened);
            if (captureFailure)
                throw *captureFailure;
            const auto screen = screens.screen(display);
            if (!screen)
                throw CaptureError::displayNotFound();
            if (!part)
                co_return picture(*screen);
            EXPECT_TRUE(QRect(QPoint(0, 0), screen->nativeGeometry.size()).contains(*part));
            const QImage whole = picture(*screen);
            // Ratio 1, as a grab of the part would have it before the manager
            // sets the screen's.
            QImage cut = whole.copy(*part);
            cut.setDevicePixelRatio(1);
            co_return cut;
        };
        d.captureWindow = [this](WindowInfo w) -> QCoro::Task<QImage> {
            ++windowCaptures;
            if (captureFailure)
                throw *captureFailure;
            co_return pattern(w.frame.size(), 1);
        };
        d.expectPart = [this](DisplayID display, QRect part) {
            EXPECT_EQ(overlayWaits.size(), overlayWaitsAtChoice) << "expected after the overlay had gone";
            expectedParts.append({display, part});
        };
        d.expectCapture = [this] {
            if (recordExpectations)
                events << "expect";
        };
        d.overlayGone = [this](std::chrono::milliseconds bound, QRect within) -> QCoro::Task<void> {
            EXPECT_EQ(displayCaptures.size() + windowCaptures, capturesAtChoice) << "the shot came before the overlay went";
            overlayWaits.append({bound, within});
            co_return;
        };
        d.ownWindowsOver = [this](QRect area) { return ownWindow && ownWindow->intersects(area); };
        d.screens = &screens;
        d.pointerPosition = [this] { return pointer; };
        d.sleep = [this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            sleeps << duration;
            co_return;
        };
        // As Escape in the overlay: a selection held open ends with none.
        d.cancelSelection = [this] {
            events << "cancel selection";
            if (holdSelection) {
                selection.reset();
                gate.open();
            }
        };
        return d;
    }
};

} // namespace

TEST(CaptureManager, regionCaptureHandsOverExactlyTheSelectedPixelsOfTheScreenItWasDrawnOn)
{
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
    for (const auto &c : cases) {
        Fixture f;
        f.selection = RegionSelectionResult {c.rect, 0, c.screen.id};
        LogRecorder log;
        test::runTask(f.manager.captureRegion());

        EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "complete"}));
        EXPECT_TRUE(f.sleeps.isEmpty());
        EXPECT_EQ(f.overlayWaits, (QList<std::pair<std::chrono::milliseconds, QRect>>({{500ms, c.native}})));
        EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{c.screen.id, true}})));
        EXPECT_EQ(f.capturedParts, QList<std::optional<QRect>>({c.pixels})) << "only the selection is read";
        EXPECT_EQ(f.expectedParts, (QList<std::pair<DisplayID, QRect>>({{c.screen.id, c.pixels}})));
        ASSERT_EQ(f.completed.size(), 1);
        const CaptureResult &result = f.completed.first();
        EXPECT_EQ(result.image, screenPicture(c.screen).copy(c.pixels));
        EXPECT_EQ(result.image.devicePixelRatio(), c.screen.devicePixelRatio);
        EXPECT_EQ(result.rect, c.rect);
        EXPECT_EQ(result.mode, CaptureMode::region(c.rect, c.screen.id));
        EXPECT_FALSE(result.fileURL.has_value());
        EXPECT_EQ(f.manager.lastResult(), result.withImage(QImage()));
        EXPECT_FALSE(f.manager.isCapturing());
        EXPECT_TRUE(log.containsPrefix("Region capture completed in "));
    }
}

// A picture is a screen's worth of memory: once the thumbnails have it, the
// manager keeps nothing of it, so it goes when they let it go.
TEST(CaptureManager, theManagerKeepsNoPictureOnceItIsHandedOver)
{
    int freed = 0;
    Fixture f;
    f.picture = [&freed](const ScreenInfo &screen) {
        const QImage pattern = screenPicture(screen);
        auto *pixels = new uchar[size_t(pattern.sizeInBytes())];
        std::memcpy(pixels, pattern.constBits(), size_t(pattern.sizeInBytes()));
        struct Release {
            uchar *pixels;
            int *freed;
        };
        return QImage(
            pixels, pattern.width(), pattern.height(), pattern.bytesPerLine(), pattern.format(),
            [](void *info) {
                auto *release = static_cast<Release *>(info);
                delete[] release->pixels;
                ++*release->freed;
                delete release;
            },
            new Release {pixels, &freed});
    };
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    const std::function<QCoro::Task<void>()> flows[] = {
        [&] { return f.manager.captureFullscreen(); },
        [&] { return f.manager.captureRegion(); },
    };
    for (const auto &flow : flows) {
        freed = 0;
        f.completed.clear();
        test::runTask(flow());
        ASSERT_EQ(f.completed.size(), 1);
        EXPECT_FALSE(f.completed.first().image.isNull());
        f.completed.clear();
        EXPECT_EQ(freed, 1);
        ASSERT_TRUE(f.manager.lastResult());
        EXPECT_TRUE(f.manager.lastResult()->image.isNull());
    }
}

// The capture readies its memory while the thumbnails go (a wait the user
// sits through anyway), not after.
TEST(CaptureManager, screenFlowsLetTheCaptureGetReadyBeforeTheThumbnailsGo)
{
    Fixture f;
    f.recordExpectations = true;
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    test::runTask(f.manager.captureRegion());
    EXPECT_EQ(f.events, QStringList({"expect", "hide", "select", "restore", "complete"}));
    f.events.clear();
    test::runTask(f.manager.captureFullscreen());
    EXPECT_EQ(f.events, QStringList({"expect", "hide", "restore", "complete"}));
}

TEST(CaptureManager, cropKeepsThePartOfTheSelectionOnItsScreen)
{
    struct Case {
        const char *name;
        ScreenInfo screen;
        Rect selection;
        QRect pixels; // expected part of the screen's picture
        Rect rect; // expected rectangle of the result
    };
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
        const auto cropped = CaptureManager::cropImage(picture, c.selection, c.screen.logicalGeometry);
        EXPECT_EQ(cropped.image, picture.copy(c.pixels)) << c.name;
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
    for (Rect selection : {Rect {50, 50, 0, 0}, Rect {50, 50, 10, 0}, Rect {5000, 5000, 10, 10}}) {
        try {
            CaptureManager::cropImage(picture, selection, screenA.logicalGeometry);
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
    test::runTask(f.manager.captureRegion());
    const auto previous = f.manager.lastResult();
    f.events.clear();
    f.completed.clear();
    f.displayCaptures.clear();

    f.selection.reset();
    LogRecorder log;
    test::runTask(f.manager.captureRegion());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"}));
    EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(f.displayCaptures.isEmpty());
    EXPECT_TRUE(f.completed.isEmpty());
    EXPECT_EQ(f.manager.lastResult(), previous);
}

// The menu and the hot keys each drive their own flows: while one flow has
// the thumbnails hidden and its overlay open, another must not start (it
// would show the thumbnails again under the overlay).
TEST(CaptureManager, aFlowRequestedWhileAnotherRunsIsIgnored)
{
    Fixture f;
    f.selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    f.holdSelection = true;
    QCoro::Task<void> first = f.manager.captureRegion();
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

    f.gate.open();
    test::runTask(std::move(first));
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "complete"}));

    // Once it has ended, the next request runs.
    f.holdSelection = false;
    test::runTask(f.manager.captureFullscreen());
    EXPECT_EQ(f.completed.size(), 2);
}

TEST(CaptureManager, aFailedRegionCaptureRestoresLogsAndHandsOverNothing)
{
    struct Case {
        const char *name;
        Rect selection;
        std::optional<CaptureError> failure;
        int accessChecksBeforeRevoking;
        std::string line;
    };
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
        EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"})) << c.name;
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        EXPECT_EQ(log.lines[0].type, QtCriticalMsg) << c.name;
        EXPECT_EQ(log.lines[0].message.toStdString(), c.line) << c.name;
        EXPECT_FALSE(f.manager.lastResult().has_value()) << c.name;
        EXPECT_FALSE(f.manager.isCapturing()) << c.name;
    }
}

TEST(CaptureManager, thePermissionGateAsksOnceThenShowsTheAlert)
{
    struct Case {
        const char *name;
        bool access;
        bool requested;
        bool answer;
        int requests;
        int alerts;
        bool goesOn;
    };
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
        const bool goesOn = test::runTask(f.manager.ensureScreenRecordingPermission());
        EXPECT_EQ(goesOn, c.goesOn) << c.name;
        EXPECT_EQ(f.requests, c.requests) << c.name;
        EXPECT_EQ(f.alerts, c.alerts) << c.name;
        EXPECT_EQ(log.contains("Screen recording permission denied, showing permission alert"), c.alerts == 1)
            << c.name;
    }

    // A refused gate ends the flow before anything is hidden.
    Fixture f;
    f.access = false;
    f.requested = true;
    test::runTask(f.manager.captureRegion());
    test::runTask(f.manager.captureWindow());
    test::runTask(f.manager.captureFullscreen());
    EXPECT_TRUE(f.events.isEmpty());
    EXPECT_EQ(f.alerts, 3);
}

TEST(CaptureManager, aSecondSingleShotWhileOneRunsFailsAndLeavesTheFirstAlone)
{
    Fixture f;
    f.holdCaptures = true;
    auto first = f.manager.captureRegion(Rect {0, 0, 10, 10}, 1);
    EXPECT_TRUE(f.manager.isCapturing());
    try {
        run(f.manager.captureFullscreen(std::optional<DisplayID>(1)));
        ADD_FAILURE() << "the second capture ran";
    } catch (const CaptureError &error) {
        EXPECT_EQ(error.description().toStdString(), "Capture failed: Capture already in progress");
    }
    EXPECT_TRUE(f.manager.isCapturing());
    EXPECT_EQ(f.displayCaptures.size(), 1);

    f.gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(f.manager.isCapturing());
    EXPECT_EQ(f.manager.lastResult()->rect, Rect({0, 0, 10, 10}));
}

TEST(CaptureManager, windowFlow)
{
    const WindowInfo window {77, "Notes", "notes", QRect(40, 60, 300, 200), true, true};
    {
        Fixture f;
        LogRecorder log;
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
        EXPECT_EQ(f.overlayWaits,
            (QList<std::pair<std::chrono::milliseconds, QRect>>({{200ms, QRect(40, 60, 300, 200)}})));
        ASSERT_EQ(f.completed.size(), 1);
        EXPECT_EQ(f.completed[0].mode, CaptureMode::window(77));
        EXPECT_EQ(f.completed[0].rect, Rect({40, 60, 300, 200}));
        EXPECT_EQ(f.completed[0].image, pattern({300, 200}, 1));
        EXPECT_TRUE(log.containsPrefix("Window capture completed in "));
    }
    {
        Fixture f;
        f.window = window;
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
    f.pointer = {2000, 100};
    LogRecorder log;
    test::runTask(f.manager.captureFullscreen());
    EXPECT_EQ(f.events, QStringList({"hide", "restore", "complete"}));
    EXPECT_TRUE(f.sleeps.isEmpty());
    EXPECT_TRUE(f.overlayWaits.isEmpty());
    EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{2, false}})));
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

namespace {

// Text recognition and its presentation as the text flow sees them; every
// call is recorded in the fixture's events.
class FakeTextCapture : public TextCaptureServices
{
public:
    explicit FakeTextCapture(Fixture &fixture)
        : m_fixture(fixture)
    { }

    QCoro::Task<QString> recognizeText(QImage picture) override
    {
        m_fixture.events << "recognize";
        pictures << picture;
        if (recognizing)
            throw std::runtime_error("Recognition already in progress");
        recognizing = true;
        if (holdRecognition)
            co_await qCoro(&m_fixture.gate, &Gate::opened);
        recognizing = false;
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return text;
    }
    Settings settings() const override { return choices; }
    bool copyToClipboard(const QString &copied) override
    {
        m_fixture.events << "copy " + copied;
        return !clipboardRefuses;
    }
    void showResult(const QString &shown) override { m_fixture.events << "panel " + shown; }
    void showTextCopiedNotification(const QString &copied, qsizetype characters) override
    {
        m_fixture.events << QStringLiteral("notify Text Copied %1 %2").arg(characters).arg(copied);
    }
    void showNoTextFoundNotification() override { m_fixture.events << "notify No Text Found"; }
    void showErrorNotification(const QString &message) override { m_fixture.events << "notify OCR Failed " + message; }

    Settings choices;
    QString text;
    std::optional<QString> failure;
    bool clipboardRefuses = false;
    bool holdRecognition = false;
    bool recognizing = false;
    QList<QImage> pictures;

private:
    Fixture &m_fixture;
};

struct TextFixture : Fixture {
    FakeTextCapture text {*this};

    TextFixture()
    {
        manager.setTextCapture(&text);
        selection = RegionSelectionResult {{10, 20, 100, 50}, 0, screenA.id};
    }
};

} // namespace

TEST(CaptureManager, textCaptureReadsTheSelectionWithoutTheProgramsOwnWindows)
{
    TextFixture f;
    f.text.text = "Hello";
    LogRecorder log;
    test::runTask(f.manager.captureOCR());

    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "recognize", "panel Hello"}));
    EXPECT_TRUE(f.sleeps.isEmpty());
    EXPECT_EQ(f.overlayWaits, (QList<std::pair<std::chrono::milliseconds, QRect>>({{300ms, QRect(10, 20, 100, 50)}})));
    EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{1, true}})));
    ASSERT_EQ(f.text.pictures.size(), 1);
    EXPECT_EQ(f.text.pictures.first(), screenPicture(screenA).copy(10, 20, 100, 50));
    // Never a thumbnail; the last result is a text result without a picture.
    EXPECT_TRUE(f.completed.isEmpty());
    ASSERT_TRUE(f.manager.lastResult().has_value());
    const CaptureResult result = *f.manager.lastResult();
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.mode, CaptureMode::ocr({10, 20, 100, 50}, 1));
    EXPECT_EQ(result.rect, Rect({10, 20, 100, 50}));
    EXPECT_FALSE(result.fileURL.has_value());
    EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join('\n').toStdString();
}

namespace {

// The screen as the overlay froze it: unlike what a grab gives now (the
// windows it covered have not all painted again).
QImage frozenPicture(const ScreenInfo &screen)
{
    QImage frozen = screenPicture(screen).mirrored(true, true);
    frozen.setDevicePixelRatio(screen.devicePixelRatio);
    return frozen;
}

} // namespace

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
        const RegionSelectionResult selection {c.rect, 0, c.screen.id, frozenPicture(c.screen)};
        const QImage expected = frozenPicture(c.screen).copy(c.pixels);

        Fixture region;
        region.selection = selection;
        LogRecorder log;
        test::runTask(region.manager.captureRegion());
        EXPECT_EQ(region.events, QStringList({"hide", "select", "restore", "complete"}));
        EXPECT_TRUE(region.displayCaptures.isEmpty());
        EXPECT_TRUE(region.overlayWaits.isEmpty());
        EXPECT_TRUE(region.sleeps.isEmpty());
        EXPECT_TRUE(region.expectedParts.isEmpty());
        ASSERT_EQ(region.completed.size(), 1);
        EXPECT_EQ(region.completed.first().image, expected);
        EXPECT_EQ(region.completed.first().image.devicePixelRatio(), c.screen.devicePixelRatio);
        EXPECT_EQ(region.completed.first().mode, CaptureMode::region(region.completed.first().rect, c.screen.id));
        EXPECT_TRUE(log.containsPrefix("Region capture completed in "));

        TextFixture text;
        text.selection = selection;
        text.text.text = "Hello";
        test::runTask(text.manager.captureOCR());
        EXPECT_EQ(text.events, QStringList({"hide", "select", "restore", "recognize", "panel Hello"}));
        EXPECT_TRUE(text.displayCaptures.isEmpty());
        EXPECT_TRUE(text.overlayWaits.isEmpty());
        ASSERT_EQ(text.text.pictures.size(), 1);
        EXPECT_EQ(text.text.pictures.first(), expected);
    }
}

// The frozen screen holds the screen as it was when the selection began:
// a timed capture wants it as it will be, and what a window of ours covered
// there (the last text capture's panel) a region or text capture leaves
// out. Those read the screen again.
TEST(CaptureManager, aTimedSelectionOrOneOfOurWindowsOverTheRegionReadsTheScreenAgain)
{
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

TEST(CaptureManager, textHandOverFollowsTheSettings)
{
    using Settings = TextCaptureServices::Settings;
    struct Case {
        const char *name;
        Settings settings; // auto-copy, result panel, notification
        QString text;
        bool clipboardRefuses;
        QStringList handOver; // what follows the recognition
        QStringList log;
        bool recorded; // a text result becomes the last result
    };
    // Five emoji of several code points each.
    const QString emoji = QString::fromUtf8("\U0001F1EF\U0001F1F5\U0001F44D\U0001F3FD"
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2764\uFE0F\U0001F600");
    const QList<Case> cases = {
        {"defaults: the panel, nothing copied", {true, true, true}, "Hello", false, {"panel Hello"}, {}, true},
        {"copied and announced", {true, false, true}, "Hello", false,
            {"copy Hello", "notify Text Copied 5 Hello"}, {"OCR text copied to clipboard (5 chars)"}, true},
        {"copied quietly", {true, false, false}, "Hello", false, {"copy Hello"},
            {"OCR text copied to clipboard (5 chars)"}, true},
        // Nothing was copied, so nothing says "Text Copied", and the text
        // goes to the panel: it always reaches the user.
        {"copy and panel off: the panel all the same", {false, false, true}, "Hello", false, {"panel Hello"}, {},
            true},
        {"copy, panel and notifications off: the panel", {false, false, false}, "Hello", false, {"panel Hello"},
            {}, true},
        {"the clipboard refuses: the panel", {true, false, true}, "Hello", true, {"copy Hello", "panel Hello"},
            {"Failed to copy OCR text to clipboard"}, true},
        {"characters as a reader counts them", {true, false, true}, emoji, false,
            {"copy " + emoji, "notify Text Copied 5 " + emoji}, {"OCR text copied to clipboard (5 chars)"}, true},
        {"no text, panel on: its alert", {true, true, true}, "", false, {"panel "}, {"OCR found no text in region"},
            false},
        {"no text, announced", {true, false, true}, "", false, {"notify No Text Found"},
            {"OCR found no text in region"}, false},
        // With nothing else on, the panel's no-text alert.
        {"no text, nothing else on: the alert", {true, false, false}, "", false, {"panel "},
            {"OCR found no text in region"}, false},
    };
    for (const auto &c : cases) {
        TextFixture f;
        f.text.choices = c.settings;
        f.text.text = c.text;
        f.text.clipboardRefuses = c.clipboardRefuses;
        LogRecorder log;
        test::runTask(f.manager.captureOCR());
        EXPECT_EQ(f.events.mid(0, 4), QStringList({"hide", "select", "restore", "recognize"})) << c.name;
        EXPECT_EQ(f.events.mid(4), c.handOver) << c.name;
        EXPECT_EQ(log.messages(), c.log) << c.name;
        EXPECT_EQ(f.manager.lastResult().has_value(), c.recorded) << c.name;
    }
}

TEST(CaptureManager, aFailedTextCaptureRestoresLogsAndReportsWhenNotificationsAreOn)
{
    struct Case {
        const char *name;
        std::optional<CaptureError> captureFailure;
        std::optional<QString> recognitionFailure;
        bool showNotification;
        QStringList events;
        QString line;
    };
    const QList<Case> cases = {
        {"display gone", CaptureError::displayNotFound(), {}, true,
            {"hide", "select", "restore", "notify OCR Failed Display not found"},
            "OCR capture failed: Display not found"},
        {"recognition failed", {}, QString("No text recognition data is installed"), true,
            {"hide", "select", "restore", "recognize", "notify OCR Failed No text recognition data is installed"},
            "OCR capture failed: No text recognition data is installed"},
        {"recognition failed, no notifications", {}, QString("broken"), false,
            {"hide", "select", "restore", "recognize"}, "OCR capture failed: broken"},
    };
    for (const auto &c : cases) {
        TextFixture f;
        f.captureFailure = c.captureFailure;
        f.text.failure = c.recognitionFailure;
        f.text.choices.showNotification = c.showNotification;
        LogRecorder log;
        test::runTask(f.manager.captureOCR());
        EXPECT_EQ(f.events, c.events) << c.name;
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        EXPECT_EQ(log.lines[0].type, QtCriticalMsg) << c.name;
        EXPECT_EQ(log.lines[0].message, c.line) << c.name;
        EXPECT_FALSE(f.manager.lastResult().has_value()) << c.name;
    }
}

TEST(CaptureManager, escapeInTheTextSelectionRestoresTheThumbnailsAndDoesNothingElse)
{
    TextFixture f;
    f.selection.reset();
    LogRecorder log;
    test::runTask(f.manager.captureOCR());
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"}));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(f.manager.lastResult().has_value());
}

// While the text of one capture is being read, the screen is back to normal:
// other captures run, and a second text capture meets the recogniser's busy
// error, which is reported like any failure.
TEST(CaptureManager, capturesRunWhileTextIsBeingRecognised)
{
    TextFixture f;
    f.text.text = "first";
    f.text.holdRecognition = true;
    QCoro::Task<void> first = f.manager.captureOCR();
    ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("recognize"); }));

    test::runTask(f.manager.captureRegion());
    EXPECT_EQ(f.completed.size(), 1);

    f.events.clear();
    LogRecorder log;
    test::runTask(f.manager.captureOCR());
    EXPECT_EQ(f.events,
        QStringList({"hide", "select", "restore", "recognize", "notify OCR Failed Recognition already in progress"}));
    EXPECT_TRUE(log.contains("OCR capture failed: Recognition already in progress"));

    f.events.clear();
    f.gate.open();
    test::runTask(std::move(first));
    EXPECT_EQ(f.events, QStringList({"panel first"}));
}

// The quit ends every flow it finds under way, wherever the flow waits (the
// overlay is closed for it), and none hands anything over: no card, no
// text. A capture asked for afterwards does nothing.
TEST(CaptureManager, theQuitEndsTheFlowsUnderWayWithoutHandingAnythingOver)
{
    const struct {
        const char *name;
        std::function<QCoro::Task<void>(CaptureManager &)> flow;
        std::function<void(TextFixture &)> hold;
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
        DetachedFlow({}, &f.running).start(c.flow(f.manager), QStringLiteral("Capture"));
        ASSERT_TRUE(test::waitUntil([&] {
            return f.events.contains("recognize") || (f.events.contains("select") && f.holdSelection)
                || !f.displayCaptures.isEmpty();
        }));
        EXPECT_EQ(f.running.count(RunningWork::Kind::flow), 1);

        f.manager.endFlows();
        // The overlay held open was closed by the quit; other work ends in
        // its own time.
        if (!f.holdSelection)
            f.gate.open();
        ASSERT_TRUE(test::waitUntil([&] { return f.running.count(RunningWork::Kind::flow) == 0; }));
        EXPECT_EQ(f.events, c.events);
        EXPECT_TRUE(f.completed.isEmpty());

        f.events.clear();
        test::runTask(f.manager.captureRegion());
        EXPECT_TRUE(f.events.isEmpty());
    }
}

TEST(CaptureManager, textCaptureWithoutRecognitionSaysSo)
{
    Fixture f;
    LogRecorder log;
    test::runTask(f.manager.captureOCR());
    EXPECT_EQ(log.messages(), QStringList({"Text capture is not available"}));
    EXPECT_TRUE(f.events.isEmpty());
}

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
