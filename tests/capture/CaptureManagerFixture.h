#pragma once

#include "capture/CaptureManager.h"

#include "capture/CaptureError.h"
#include "fakes/FakeScreens.h"
#include "platform/QtPrinters.h"
#include "support/Gate.h"
#include "support/TestSupport.h"

#include <qcorosignal.h>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>

// The capture manager with every service it calls faked: what it asks for
// is recorded, and what the services answer is set by the test.
namespace framelark::test::flows {

inline const ScreenInfo screenA {1, "A", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1, true};
// A second screen at ratio 2, to the right of the first.
inline const ScreenInfo screenB {2, "B", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 2560, 2048), 2, false};

// Every pixel tells where it is.
inline QImage pattern(QSize pixels, double ratio)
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

inline QImage screenPicture(const ScreenInfo &screen)
{
    return pattern(screen.nativeGeometry.size(), screen.devicePixelRatio);
}

// Waits for a single-shot capture and rethrows its error. (Waiting needs a
// value with an empty state, and loses errors thrown on the way.)
inline CaptureResult run(QCoro::Task<CaptureResult> task)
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


// The screen as the overlay froze it: unlike what a grab gives now (the
// windows it covered have not all painted again).
inline QImage frozenPicture(const ScreenInfo &screen)
{
    QImage frozen = screenPicture(screen).mirrored(true, true);
    frozen.setDevicePixelRatio(screen.devicePixelRatio);
    return frozen;
}

} // namespace framelark::test::flows
