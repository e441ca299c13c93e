#pragma once

#include "capture/CaptureManager.h"
#include "core/Geometry.h"
#include "platform/ScrollInput.h"
#include "platform/Screens.h"
#include "scroll/ScrollCaptureServiceProtocol.h"
#include "scroll/ScrollOverlayDirection.h"
#include "scroll/ScrollStitchingManager.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace framelark {

class DesktopPlatform;

class ScrollCaptureControlPanel;
class ScrollCaptureOverlayManager;

// Runs one scrolling capture at a time: takes the selected region from its
// screen every 0.25 s while the user scrolls, has the frames stitched, shows
// the direction and progress on the overlay, the live preview and the bar,
// and on stop hands the stitched picture over as a CaptureResult. It never
// shows or hides the Done / Cancel bar itself.
class ScrollCaptureService : public QObject, public ScrollCaptureServiceProtocol
{
    Q_OBJECT
public:
    struct Dependencies {
        // A picture of the whole display in native pixels, its
        // devicePixelRatio that of the screen; this program's windows over
        // `keepClear` (global logical coordinates) are kept out of it. Throws
        // (CaptureError or PlatformError) when it cannot be had.
        std::function<QCoro::Task<QImage>(DisplayID display, QRect keepClear)> captureDisplay;
        const Screens *screens = nullptr;
        ScrollCaptureOverlayManager *overlay = nullptr;
        ScrollCaptureControlPanel *controlPanel = nullptr;
        std::chrono::milliseconds captureInterval {250};
        // The wheel clicks and keys that scroll; none watched when absent.
        ScrollInputWatch *input = nullptr;
        // How long a frame's window must show the same picture (but for a
        // spot, a caret that blinks) before the frame is taken: a program
        // moves its picture first and draws the rows that scrolled in after.
        std::chrono::milliseconds settleTime {40};
        // The largest stitched picture in bytes; 0: FrameStitcher's bound.
        qint64 byteLimit = 0;
        // Reads how the stitched picture stands after each frame; the
        // stitching manager's own reading when empty. It may throw, as a
        // stitcher that runs out of memory does.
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
    bool isTimerRunning() const { return m_captureTimer.isActive(); }
    // A tick's frame is still on its way (it may outlast a stop or cancel).
    bool isFrameInFlight() const { return m_tickSession != 0; }

    // The work of one timer tick.
    QCoro::Task<void> captureAndProcessFrame();

signals:
    void isCapturingChanged(bool isCapturing);
    void currentStateChanged();
    void scrollDirectionChanged(ScrollOverlayDirection direction);
    void currentTotalHeightChanged(double height);
    // A tick has handled its frame (taken in, skipped or failed).
    void frameProcessed();

private:
    // The region cut out of a fresh picture of its display.
    QCoro::Task<QImage> captureCurrentFrame();
    // The region cut out of a picture of its display.
    QImage cutFrame(const QImage &screenPicture) const;
    // Where the region lies in a picture of its display; throws
    // CaptureError as a region capture's crop does.
    CaptureManager::CropArea frameArea(const QImage &screenPicture) const;
    CaptureManager::CropArea frameArea(const QImage &screenPicture, Rect part) const;
    static QImage cut(const QImage &screenPicture, const CaptureManager::CropArea &area);
    // A frame the window has stopped drawing: two grabs a moment apart that
    // agree while no input came over the last three reads of it, and where
    // the user scrolled, a picture other than the frame before; or the last
    // of a few when the window never settles. What the input watch saw
    // meanwhile is added to `input`, which the frame shows; partly shown
    // when the window never settled. After scrolling, the grabs agree only
    // when nothing at all changed.
    QCoro::Task<QImage> captureSettledFrame(ScrollInput &input);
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
    QTimer m_captureTimer;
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
    // The session whose tick is in flight; ticks do not pile up.
    quint64 m_tickSession = 0;
    bool m_limitNoticeShown = false;
    // The parts below the first of a picture made in parts.
    QList<CaptureResult> m_furtherParts;
    // What memory could not keep of the last picture, in logical pixels.
    double m_missingHeight = 0;
    // The banner shown for frames that did not line up with the picture's
    // end; empty when they do.
    QString m_lostNotice;
    // The last frame taken: a scroll shows once the window no longer looks
    // like it.
    QImage m_lastFrame;
    // Input seen while a frame was taken that failed: the next frame shows
    // it.
    ScrollInput m_carriedInput;
};

} // namespace framelark
