#pragma once

#include "capture/CaptureManager.h"
#include "core/Geometry.h"
#include "platform/ScrollInput.h"
#include "platform/Screens.h"
#include "scroll/ScrollCaptureServiceProtocol.h"
#include "scroll/ScrollFrameTaker.h"
#include "scroll/ScrollOverlayDirection.h"
#include "scroll/ScrollStitchingManager.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QThread>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace framelark {

class DesktopPlatform;
class OwnWindowsHider;

class ScrollCaptureControlPanel;
class ScrollCaptureOverlayManager;

// Runs one scrolling capture at a time: has the selected region taken from
// its screen every 0.25 s while the user scrolls and the frames stitched, on
// threads of their own (ScrollFrameTaker), shows the direction and progress
// on the overlay, the live preview and the bar, and on stop hands the
// stitched picture over as a CaptureResult. It never shows or hides the
// Done / Cancel bar itself.
class ScrollCaptureService : public QObject, public ScrollCaptureServiceProtocol
{
    Q_OBJECT
public:
    struct Dependencies {
        // The pixels of `screen` in `pixels` (native, from the screen's
        // top-left corner), a picture of just that size. Called on the
        // frames' own thread. Throws (CaptureError or PlatformError) when it
        // cannot be had.
        std::function<QCoro::Task<QImage>(const ScreenInfo &screen, QRect pixels)> captureDisplay;
        // Takes this program's windows shown over `area` (global logical)
        // off the screen until the holder goes, and waits for the screen to
        // show what they covered; nothing is hidden when absent.
        std::function<QCoro::Task<std::unique_ptr<OwnWindowsHider>>(QRect area)> keepClear;
        const Screens *screens = nullptr;
        ScrollCaptureOverlayManager *overlay = nullptr;
        ScrollCaptureControlPanel *controlPanel = nullptr;
        std::chrono::milliseconds captureInterval {250};
        // The wheel clicks and keys that scroll; none watched when absent.
        // Started, read and stopped on the frames' thread.
        ScrollInputWatch *input = nullptr;
        // How long a frame's window must show the same picture (but for a
        // spot, a caret that blinks) before the frame is taken: a program
        // moves its picture first and draws the rows that scrolled in after.
        std::chrono::milliseconds settleTime {40};
        // The largest stitched picture in bytes; 0: FrameStitcher's bound.
        qint64 byteLimit = 0;
        // Reads how the stitched picture stands after each frame; the
        // stitching manager's own reading when empty. It may throw, as a
        // stitcher that runs out of memory does. Called on the frames'
        // thread.
        std::function<QCoro::Task<std::optional<StitchResult>>(ScrollStitchingManager &)> readStitch;
    };

    // What a service over `platform` works with: a grabber of its own over
    // the platform's screens, its input watch, and the overlay and bar given.
    static Dependencies desktopDependencies(
        DesktopPlatform &platform, ScrollCaptureOverlayManager &overlay, ScrollCaptureControlPanel &controlPanel);

    explicit ScrollCaptureService(Dependencies dependencies, QObject *parent = nullptr);
    ~ScrollCaptureService() override;

    bool isCapturing() const override { return m_isCapturing; }
    ScrollCaptureState currentState() const override { return m_currentState; }

    // Nothing happens while a capture runs (logged). A first frame that
    // fails leaves the state at an error and nothing shown.
    QCoro::Task<void> startCapture(Rect rect, DisplayID displayID, QImage frozenScreen = QImage()) override;
    QCoro::Task<std::optional<CaptureResult>> stopCapture() override;
    QList<CaptureResult> takeFurtherParts() override;
    double missingHeight() const override { return m_missingHeight; }
    void cancelCapture() override;
    QString failure() const override;

    Rect captureRect() const { return m_captureRect; }
    // The part of the region the frames are taken from.
    Rect grabbedRect() const { return m_grabbedRect; }
    DisplayID displayID() const { return m_displayID; }
    // The first frame's height, and the stitched height as last read back,
    // in logical pixels.
    double previousHeight() const { return m_previousHeight; }
    double currentTotalHeight() const { return m_currentTotalHeight; }
    ScrollOverlayDirection scrollDirection() const { return m_scrollDirection; }
    int framesWithoutNewContent() const { return m_framesWithoutNewContent; }
    double estimatedContentHeight() const { return m_estimatedContentHeight; }
    bool isTimerRunning() const { return m_timerRunning; }
    // A tick's frame is still on its way (it may outlast a stop or cancel).
    bool isFrameInFlight() const { return m_taker && m_taker->isFrameInFlight(); }

    // The work of one timer tick, at once.
    QCoro::Task<void> captureAndProcessFrame();

signals:
    void isCapturingChanged(bool isCapturing);
    void currentStateChanged();
    void scrollDirectionChanged(ScrollOverlayDirection direction);
    void currentTotalHeightChanged(double height);
    // A tick has handled its frame (taken in, skipped or failed).
    void frameProcessed();

private:
    // The frames' thread, started at the first capture.
    ScrollFrameTaker &taker();
    ScrollFrameTaker::Capture frames() const;
    // Shows what a tick made of its frame.
    void present(const ScrollFrameTaker::Tick &tick);
    // Our windows over `area` off the screen, when the dependencies can.
    QCoro::Task<std::unique_ptr<OwnWindowsHider>> keepClear(QRect area);
    void setCapturing(bool capturing);
    void setState(const ScrollCaptureState &state);
    void setDirection(ScrollOverlayDirection direction);
    void setTotalHeight(double height);
    void presentProgress(const StitchResult &stitched);
    // The banner's message: the size limit, or frames that no longer line
    // up with the picture, and why.
    void presentNotice(const StitchResult &stitched);
    // The input watch's area: the grabbed part of the region on its screen.
    QRect inputArea() const;
    void endPresentation();

    Dependencies m_dependencies;
    bool m_isCapturing = false;
    ScrollCaptureState m_currentState;
    ScrollStitchingManager m_stitchingManager;
    // Made with the service, living on m_frameThread from the first
    // capture on.
    QThread m_frameThread;
    std::unique_ptr<ScrollFrameTaker> m_taker;
    bool m_timerRunning = false;
    // Our windows over the part the frames are taken from, off the screen
    // while the capture runs.
    std::unique_ptr<OwnWindowsHider> m_hider;
    Rect m_captureRect;
    Rect m_grabbedRect;
    // Rows at the region's bottom that the bar stands over, left out of
    // every frame but a last one of the whole region.
    double m_underBar = 0;
    DisplayID m_displayID = 0;
    double m_previousHeight = 0;
    double m_currentTotalHeight = 0;
    ScrollOverlayDirection m_scrollDirection = ScrollOverlayDirection::down;
    int m_framesWithoutNewContent = 0;
    double m_estimatedContentHeight = 0;
    // Each capture's own number: a frame that comes back after its capture
    // ended (or another began) is dropped, never stitched into the next.
    quint64 m_session = 0;
    bool m_limitNoticeShown = false;
    // The parts below the first of a picture made in parts.
    QList<CaptureResult> m_furtherParts;
    // What memory could not keep of the last picture, in logical pixels.
    double m_missingHeight = 0;
    // The banner shown for frames that did not line up with the picture's
    // end; empty when they do.
    QString m_lostNotice;
};

} // namespace framelark
