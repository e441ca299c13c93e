#pragma once

#include "capture/CaptureResult.h"
#include "capture/CaptureServiceProtocol.h"
#include "capture/RegionSelectionResult.h"
#include "capture/ScrollCaptureControls.h"
#include "capture/ScrollCapturing.h"
#include "capture/TextCaptureServices.h"
#include "core/RunningWork.h"
#include "platform/Screens.h"
#include "platform/Windows.h"

#include <QImage>
#include <QObject>
#include <QPointF>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace framelark {

struct DesktopCapture;
class PermissionService;

// Turns a capture request into a CaptureResult and hands it on. Each flow
// runs the same frame: the screen access gate, hiding the floating
// thumbnails, the user's choice (region or window), a pause until the
// overlay is gone from the screen, one capture, restoring the thumbnails and
// the hand-over. The pauses last only as long as the screen still shows
// windows of ours, never longer than 0.15 s for the thumbnails and 0.5 s
// (region, scrolling), 0.3 s (text) or 0.2 s (window) for the overlay.
// A region or text capture cuts its pixels from the screen the overlay
// froze and showed (see RegionSelectionResult::frozenScreen), with neither
// pause nor second grab, unless the selection asks for a later picture or
// one of our windows covered the region.
// Flows never throw; the single-shot captures throw CaptureError and guard
// against running twice at once.
class CaptureManager : public QObject, public CaptureServiceProtocol
{
    Q_OBJECT
public:
    // What the manager works with. The picture functions throw CaptureError.
    struct Dependencies {
        std::function<bool()> hasScreenAccess;
        // Whether access was asked for before (then the alert shows instead).
        std::function<bool()> hasRequestedAccess;
        std::function<QCoro::Task<bool>()> requestAccess;
        std::function<void()> showPermissionAlert;

        std::function<QCoro::Task<std::optional<RegionSelectionResult>>()> selectRegion;
        std::function<QCoro::Task<std::optional<WindowInfo>>()> selectWindow;

        // The display's picture; with `part`, only that part of it (native
        // pixels from the display's top-left corner, within the display).
        std::function<QCoro::Task<QImage>(DisplayID display, bool excludingOwnWindows, std::optional<QRect> part)>
            captureDisplay;
        // Called as a flow starts: the capture readies what it needs while
        // the flow waits for the thumbnails to go. Optional.
        std::function<void()> expectCapture;
        // Called once a region is chosen, with the part of its display the
        // capture will read: the capture readies it while the overlay leaves
        // the screen. Optional.
        std::function<void(DisplayID display, QRect part)> expectPart;
        // Called as a flow that selects a region starts, beside
        // expectCapture: the overlay readies what its first showing needs.
        // Optional.
        std::function<void()> expectSelection;
        std::function<QCoro::Task<QImage>(WindowInfo window)> captureWindow;
        // Whether a window of ours that a region capture leaves out shows
        // over `area` (global logical coordinates). Optional: none does.
        std::function<bool(QRect area)> ownWindowsOver;

        // Finishes once the selection overlay the user just chose with is
        // gone from the screen within `within` (native pixels of the X
        // screen), or `bound` after it started to go. Optional: without it
        // the flows wait `bound`.
        std::function<QCoro::Task<void>(std::chrono::milliseconds bound, QRect within)> overlayGone;

        const Screens *screens = nullptr;
        std::function<QPointF()> pointerPosition;
        // The delay a selection asks for before its capture.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        // Tells the user that a capture failed when nothing on the screen
        // shows it (a desktop notification). Optional.
        std::function<void(const QString &summary, const QString &body)> tellFailure;
        // Closes an open selection overlay (region or window) as Escape
        // would. Optional.
        std::function<void()> cancelSelection;
        // Counts the flows the manager starts by itself (a scrolling
        // capture's end, once Done is chosen), which the quit lets end.
        // Optional: they are not counted.
        RunningWork *running = nullptr;
    };

    // What the floating thumbnails offer the flows; set by the application.
    struct Thumbnails {
        // Takes every thumbnail off the screen and returns once the screen
        // shows none (0.15 s at most).
        std::function<QCoro::Task<void>()> hideAllTemporarily;
        std::function<void()> restoreHidden;
    };

    using CompletionCallback = std::function<void(const CaptureResult &)>;

    // What a manager over the desktop works with: the capture services and
    // overlays of `desktop`, `permission`'s screen access, and the program's
    // count of work under way.
    static Dependencies desktopDependencies(
        std::shared_ptr<DesktopCapture> desktop, PermissionService &permission, RunningWork &running);

    explicit CaptureManager(Dependencies dependencies, QObject *parent = nullptr);

    bool isCapturing() const override { return m_isCapturing; }
    // The last capture, its picture left out (a null image).
    std::optional<CaptureResult> lastResult() const override { return m_lastResult; }

    void setThumbnails(Thumbnails thumbnails) { m_thumbnails = std::move(thumbnails); }
    // The scrolling capture and its Done / Cancel bar; set by the
    // application. Without them the scrolling flow does nothing.
    void setScrollCapture(ScrollCapturing *service, ScrollCaptureControls *controls);
    // The recogniser and result presentation of the text capture; without
    // them the text capture does nothing.
    void setTextCapture(TextCaptureServices *services) { m_textCapture = services; }
    const CompletionCallback &onCaptureComplete() const { return m_onCaptureComplete; }
    void setOnCaptureComplete(CompletionCallback callback);

    // True when capturing may go on: access is there, or was granted when
    // asked for the first time.
    QCoro::Task<bool> ensureScreenRecordingPermission();

    QCoro::Task<void> captureRegion() override;
    QCoro::Task<void> captureWindow() override;
    QCoro::Task<void> captureFullscreen() override;
    QCoro::Task<void> captureScroll() override;
    QCoro::Task<void> captureOCR() override;

    // The program is quitting: an overlay a flow waits on closes as if
    // cancelled, a scrolling capture under way ends as with Cancel, and
    // every flow under way ends at its next step without handing anything
    // over (no card, no text), so that none is left suspended when the
    // program ends. Captures asked for later do nothing.
    void endFlows();

    // Single-shot captures. A region result holds the part of the selection
    // that lies on its screen, and that part is its rectangle.
    QCoro::Task<CaptureResult> captureRegion(Rect rect, DisplayID displayID);
    QCoro::Task<CaptureResult> captureWindow(WindowInfo window);
    QCoro::Task<CaptureResult> captureFullscreen(std::optional<DisplayID> displayID);
    // The picture under a selection for text recognition: no busy guard, no
    // access check, and the program's own windows left out, as in a region
    // capture (the result panel of the last text capture is never read with
    // the page). Throws CaptureError.
    QCoro::Task<QImage> captureImageForOCR(Rect rect, DisplayID displayID);
    // Hands recognised text to the user as the text capture settings say,
    // and records a text result as the last result.
    void handleOCRResult(const QString &text, Rect rect, DisplayID displayID);

    struct Cropped {
        QImage image;
        Rect rect;
    };
    // Cuts the selection out of a display picture whose screen has the
    // frame `screenFrame` (global logical coordinates; none: the picture's
    // own size at the origin). Only the selection's intersection with the
    // screen is kept; an empty selection or intersection is a crop failure.
    static Cropped cropImage(const QImage &picture, Rect selection, std::optional<QRect> screenFrame);
    // What cropImage cuts from a picture of `pixelSize` pixels and
    // `pointSize` points: its pixels, the selection's rectangle it keeps, and
    // the pixels per point. Throws as cropImage does.
    struct CropArea {
        QRect pixels;
        Rect rect;
        double scale = 1;
    };
    static CropArea cropArea(QSize pixelSize, QSizeF pointSize, Rect selection, std::optional<QRect> screenFrame);

signals:
    void isCapturingChanged(bool isCapturing);
    void lastResultChanged();
    void onCaptureCompleteChanged();

private:
    // An interactive flow from its start to its end: it holds the claim
    // that keeps a second flow from starting (the menu and the hot keys drive
    // flows of their own, and a second flow would show the thumbnails again
    // under the first one's overlay), and the thumbnails it hid come back
    // once, when the flow says so or, whatever happens, when it ends.
    class Flow
    {
    public:
        explicit Flow(CaptureManager &manager)
            : m_manager(manager)
        {
            m_manager.m_flowRunning = true;
        }
        ~Flow()
        {
            restoreThumbnails();
            release();
        }
        Flow(const Flow &) = delete;
        Flow &operator=(const Flow &) = delete;

        void thumbnailsHidden() { m_hidden = true; }
        void restoreThumbnails()
        {
            if (std::exchange(m_hidden, false))
                m_manager.restoreThumbnails();
        }
        // The thumbnails stay hidden past the flow's end; whatever ends what
        // the flow started shows them again.
        void keepThumbnailsHidden() { m_hidden = false; }
        // Another flow may start from now on, while this one goes on.
        void release()
        {
            if (std::exchange(m_claimed, false))
                m_manager.m_flowRunning = false;
        }

    private:
        CaptureManager &m_manager;
        bool m_claimed = true;
        bool m_hidden = false;
    };

    // How a flow starts.
    struct FlowStart {
        // The request to run once a running scrolling capture ends; none:
        // the request is ignored meanwhile.
        QCoro::Task<void> (CaptureManager::*waitingRequest)() = nullptr;
        // Whether the flow captures a picture and whether it selects a
        // region: the capture and the overlay ready themselves meanwhile.
        bool capture = false;
        bool selection = false;
        // Called once the flow holds its claim, before the access check.
        std::function<void()> claimed;
    };
    // The opening every flow shares: waits for or refuses a scrolling capture
    // that runs, claims the flow, checks screen access and hides the
    // thumbnails. None when the flow is not to go on.
    QCoro::Task<std::unique_ptr<Flow>> openFlow(FlowStart start);

    // Held by a single-shot capture from its start to its end: refuses to
    // start a second one or one without screen access (throwing CaptureError),
    // and isCapturing() holds until it ends, however it ends.
    class SingleShot
    {
    public:
        explicit SingleShot(CaptureManager &manager);
        ~SingleShot() { m_manager.setCapturing(false); }
        SingleShot(const SingleShot &) = delete;
        SingleShot &operator=(const SingleShot &) = delete;

    private:
        CaptureManager &m_manager;
    };

    // The selection's screen as the user framed it, taken out of the
    // selection: null when the capture must read the screen again instead
    // (a timed capture, no frozen picture, a screen of another size now, or,
    // `excludingOwnWindows`, a window of ours over the selection).
    QImage framedScreen(RegionSelectionResult &selection, bool excludingOwnWindows) const;
    // The single-shot region capture, cut from `frozenScreen` when it is not
    // null (a picture of the whole display) instead of read from the screen.
    QCoro::Task<CaptureResult> captureRegion(Rect rect, DisplayID displayID, QImage frozenScreen);
    // The picture under a selection on its display, as cropImage would cut
    // it from the display's picture.
    QCoro::Task<Cropped> captureSelection(Rect rect, DisplayID displayID, bool excludingOwnWindows);
    // What captureSelection reads of a known screen; throws as cropImage.
    static CropArea selectedArea(Rect rect, const ScreenInfo &screen);
    // Tells the capture which part a chosen selection will read.
    void expectSelectionCapture(const RegionSelectionResult &selection);
    // The end of every flow: awaits its capture, shows the thumbnails again,
    // then hands the result over or logs "<flowName> failed: <reason>".
    QCoro::Task<void> handOver(QCoro::Task<CaptureResult> capture, Flow &flow, const char *flowName);
    // The pause between a region selection and the shot: the selection's
    // own delay (logged as "<captureName> capture scheduled in ..."), or
    // until the overlay is gone from the screen within the selection, for
    // `overlayGoneBound` at most.
    QCoro::Task<void> pauseAfterSelection(
        const RegionSelectionResult &selection, const char *captureName, std::chrono::milliseconds overlayGoneBound);
    // Until the overlay is gone from the screen within `area` (global
    // logical coordinates on `screen`), for `bound` at most.
    QCoro::Task<void> overlayGone(std::chrono::milliseconds bound, const QRectF &area, std::optional<ScreenInfo> screen);
    // False (and logged) when another interactive flow or a scrolling
    // capture is running.
    bool mayStartFlow() const;
    // A scrolling capture runs, or its bar is still up.
    bool scrollCaptureRunning() const;
    // While a scrolling capture runs, keeps `capture` to start when it
    // ends (the last one asked for wins) and says true.
    bool waitForScrollCapture(QCoro::Task<void> (CaptureManager::*capture)());
    // Starts the capture that waited for the scrolling capture, if any.
    void startWaitingCapture();
    // What the scrolling capture's Done and Cancel do.
    QCoro::Task<void> finishScrollCapture();
    // Tells the user how a stopped capture was kept, when it came in parts
    // or memory cut it short.
    void tellScrollCaptureKept(const CaptureResult &top, const QList<CaptureResult> &below);
    void cancelScrollCapture();
    // Logs and tells the user why the scrolling capture failed.
    void tellScrollCaptureFailed();
    void expectCapture();
    void expectSelection();
    QCoro::Task<void> hideThumbnails();
    void restoreThumbnails();
    void complete(const CaptureResult &result);
    void setCapturing(bool value);
    void setLastResult(const CaptureResult &result);
    std::optional<ScreenInfo> screenAt(const QPointF &point) const;
    std::optional<ScreenInfo> screenOf(DisplayID display) const;
    std::optional<QRect> screenFrame(DisplayID display) const;

    Dependencies m_dependencies;
    Thumbnails m_thumbnails;
    ScrollCapturing *m_scrollCaptureService = nullptr;
    ScrollCaptureControls *m_scrollControls = nullptr;
    TextCaptureServices *m_textCapture = nullptr;
    CompletionCallback m_onCaptureComplete;
    bool m_isCapturing = false;
    bool m_flowRunning = false;
    // The program is quitting.
    bool m_ending = false;
    // Whether the last scrolling capture was ended (Done, Cancel or the
    // quit); none before the first.
    std::shared_ptr<bool> m_scrollEnded;
    QCoro::Task<void> (CaptureManager::*m_waitingCapture)() = nullptr;
    std::optional<CaptureResult> m_lastResult;
};

} // namespace framelark
