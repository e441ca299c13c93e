/*
 * Runs the user's capture requests. Each interactive flow opens through openFlow, which refuses
 * while another flow or a scrolling capture runs, checks screen access, primes the grab and hides
 * the thumbnails before a selector or picker is shown. The chosen area is then cut from the screen
 * frozen at selection time or grabbed anew once the overlay has gone, and handOver restores the
 * thumbnails and passes the result to the completion callback. Every outside service comes through
 * the Dependencies callbacks; endFlows sets m_ending, which each step checks after a suspension so
 * nothing is delivered while the program quits.
 */
#include "capture/CaptureManager.h"

#include "capture/CaptureError.h"
#include "capture/CaptureLogging.h"
#include "capture/DeliberateWait.h"
#include "capture/DesktopCapture.h"
#include "capture/DetachedFlow.h"
#include "capture/PermissionService.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/ScreenCaptureService.h"
#include "capture/WindowCaptureService.h"
#include "capture/WindowPickerCoordinator.h"
#include "core/Characters.h"
#include "platform/Notifications.h"
#include "platform/OwnWindows.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>

#include <cmath>

using namespace std::chrono_literals;

namespace framelark {

namespace {

// The longest the overlay may take to leave the screen before the shot.
constexpr auto afterRegionSelection = 500ms;
// Bounds for the window picker and the text selection; with no overlay check among the
// dependencies, overlayGone sleeps the whole bound.
constexpr auto afterWindowPick = 200ms;
constexpr auto afterTextSelection = 300ms;

// nsecsElapsed counts nanoseconds; dividing by 1e6 keeps the fraction for the %.2fms logs, e.g.
// 1234567 ns gives 1.23 ms.
double millisecondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Coroutines of their own, holding the desktop's capture and the window
// until they end.
QCoro::Task<QImage> captureWindowOf(std::shared_ptr<DesktopCapture> desktop, WindowInfo window)
{
    co_return co_await desktop->windowService->captureWindow(window);
}

// One overlay is open at a time: the one that closed last is leaving.
QCoro::Task<void> overlaysGone(std::shared_ptr<DesktopCapture> desktop, std::chrono::milliseconds bound, QRect within)
{
    // The two waits run one after the other, the selector's first, each with the same bound and
    // area.
    QCoro::Task<void> selector = desktop->regionSelector->overlayGone(bound, within);
    co_await selector;
    QCoro::Task<void> picker = desktop->windowPicker->overlayGone(bound, within);
    co_await picker;
}

} // namespace

// Every lambda copies the shared DesktopCapture, so it lives as long as the manager keeps these
// callbacks; permission and running are taken by reference and so must outlive the manager.
CaptureManager::Dependencies CaptureManager::desktopDependencies(
    std::shared_ptr<DesktopCapture> desktop, PermissionService &permission, RunningWork &running)
{
    // The window picker gets its own way to tell the user, through the same desktop notifications
    // as the failures.
    desktop->windowPicker->setTellUser([notifications = &desktop->notifications](const QString &summary,
                                           const QString &body) { notifications->post(summary, body); });
    Dependencies d;
    d.hasScreenAccess = [&permission] { return permission.hasScreenAccess(); };
    d.hasRequestedAccess = [&permission] { return permission.hasRequestedAccess(); };
    d.requestAccess = [&permission] { return permission.requestPermission(); };
    d.showPermissionAlert = [&permission] { permission.showPermissionAlert(); };
    d.selectRegion = [desktop] { return desktop->regionSelector->selectRegion(); };
    d.selectWindow = [desktop] { return desktop->windowPicker->selectWindow(); };
    d.captureDisplay = [desktop](DisplayID display, bool excludingOwnWindows, std::optional<QRect> part) {
        return desktop->screenService->captureDisplay(display, excludingOwnWindows, part);
    };
    // Both are called from openFlow, after access is known and before the thumbnails are hidden.
    d.expectCapture = [desktop] { desktop->displayCapture.expectGrab(); };
    d.expectSelection = [desktop] { desktop->regionSelector->prepare(); };
    d.expectPart = [desktop](DisplayID display, QRect part) { desktop->displayCapture.expectGrabOfPart(display, part); };
    d.ownWindowsOver = [desktop](QRect area) { return desktop->ownWindows.shownOver(area); };
    d.captureWindow = [desktop](WindowInfo window) { return captureWindowOf(desktop, window); };
    d.overlayGone = [desktop](std::chrono::milliseconds bound, QRect within) {
        return overlaysGone(desktop, bound, within);
    };
    d.screens = &desktop->screens;
    // Read in the fullscreen flow's claimed step, fixing the screen at the moment of the request.
    d.pointerPosition = [] { return QPointF(QCursor::pos()); };
    d.sleep = [](std::chrono::milliseconds duration) { return waitDeliberately(duration); };
    d.tellFailure = [desktop](const QString &summary, const QString &body) {
        desktop->notifications.post(summary, body);
    };
    // Used by endFlows to close whichever overlay is open when the program quits.
    d.cancelSelection = [desktop] {
        desktop->regionSelector->cancel();
        desktop->windowPicker->cancel();
    };
    d.running = &running;
    return d;
}

CaptureManager::CaptureManager(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{ }

// Emits onCaptureCompleteChanged on every call, even when the same callback is set again.
void CaptureManager::setOnCaptureComplete(CompletionCallback callback)
{
    m_onCaptureComplete = std::move(callback);
    emit onCaptureCompleteChanged();
}

// Three outcomes: access already given returns true; never asked asks now and returns the answer;
// asked before and refused shows the alert and returns false without asking again.
QCoro::Task<bool> CaptureManager::ensureScreenRecordingPermission()
{
    if (m_dependencies.hasScreenAccess())
        co_return true;
    if (!m_dependencies.hasRequestedAccess())
        co_return co_await m_dependencies.requestAccess();
    qCDebug(lcCapture, "Screen recording permission denied, showing permission alert");
    m_dependencies.showPermissionAlert();
    co_return false;
}

// Takes a request through its checks in order; an empty pointer means the request ends there. The
// Flow is made before claimed is called and before the first suspension, so what claimed records
// belongs to the moment of the request.
QCoro::Task<std::unique_ptr<CaptureManager::Flow>> CaptureManager::openFlow(FlowStart start)
{
    // Parking comes before mayStartFlow: with no flow running but a scrolling capture on, the
    // request waits instead of being ignored; with a flow running, waitForScrollCapture declines
    // and mayStartFlow refuses.
    if (start.waitingRequest && waitForScrollCapture(start.waitingRequest))
        co_return std::unique_ptr<Flow>();
    if (m_ending || !mayStartFlow())
        co_return std::unique_ptr<Flow>();
    auto flow = std::make_unique<Flow>(*this);
    if (start.claimed)
        start.claimed();
    if (!co_await ensureScreenRecordingPermission())
        co_return std::unique_ptr<Flow>();
    if (start.capture)
        expectCapture();
    if (start.selection)
        expectSelection();
    co_await hideThumbnails();
    flow->thumbnailsHidden();
    // Checked again because endFlows may have run while hideThumbnails was suspended.
    if (m_ending)
        co_return std::unique_ptr<Flow>();
    co_return flow;
}

// Interactive region capture: the shot is cut from the screen frozen when the selection was made,
// and only when framedScreen cannot use it is the screen grabbed again after a pause.
QCoro::Task<void> CaptureManager::captureRegion()
{
    const std::unique_ptr<Flow> flow
        = co_await openFlow({.waitingRequest = &CaptureManager::captureRegion, .capture = true, .selection = true});
    if (!flow)
        co_return;

    std::optional<RegionSelectionResult> selection = co_await m_dependencies.selectRegion();
    if (!selection || m_ending) {
        flow->restoreThumbnails();
        co_return;
    }
    QImage framed = framedScreen(*selection, true);
    if (framed.isNull()) {
        // Primes the display capture for just the selected pixels before the pause.
        expectSelectionCapture(*selection);
        co_await pauseAfterSelection(*selection, "Timer", afterRegionSelection);
    }

    QCoro::Task<CaptureResult> capture = captureRegion(selection->rect, selection->display, std::move(framed));
    QCoro::Task<void> handing = handOver(std::move(capture), *flow, "Region capture");
    co_await handing;
}

QCoro::Task<void> CaptureManager::captureWindow()
{
    const std::unique_ptr<Flow> flow
        = co_await openFlow({.waitingRequest = &CaptureManager::captureWindow, .capture = true});
    if (!flow)
        co_return;

    const std::optional<WindowInfo> window = co_await m_dependencies.selectWindow();
    if (!window || m_ending) {
        flow->restoreThumbnails();
        qCDebug(lcCapture, "Window capture cancelled");
        co_return;
    }
    // The pause looks for the picker's overlay over the window's frame, on the screen under the
    // frame's centre; a frame off every screen gets no screen, and overlayGone then looks
    // everywhere.
    const QRectF frame(window->frame);
    co_await overlayGone(afterWindowPick, frame, screenAt(frame.center()));

    QCoro::Task<CaptureResult> capture = captureWindow(*window);
    QCoro::Task<void> handing = handOver(std::move(capture), *flow, "Window capture");
    co_await handing;
}

QCoro::Task<void> CaptureManager::captureFullscreen()
{
    // The screen under the pointer when the request came, even if the
    // pointer moves while the thumbnails go away.
    QPointF pointer;
    // Named first: g++ 12 destroys the captures of a lambda written inside a
    // co_await expression twice.
    QCoro::Task<std::unique_ptr<Flow>> opening = openFlow({.waitingRequest = &CaptureManager::captureFullscreen,
        .capture = true,
        .claimed = [&] { pointer = m_dependencies.pointerPosition(); }});
    const std::unique_ptr<Flow> flow = co_await opening;
    if (!flow)
        co_return;
    // With no screen under the pointer, display 0 is passed on; as that is a set optional,
    // captureFullscreen does not fall back to the primary screen.
    const auto screen = screenAt(pointer);
    const DisplayID display = screen ? screen->id : 0;
    qCDebug(lcCapture, "Starting fullscreen capture on display %u (mouse at x:%.1f, y:%.1f)", display, pointer.x(),
        pointer.y());

    QCoro::Task<CaptureResult> capture = captureFullscreen(display);
    QCoro::Task<void> handing = handOver(std::move(capture), *flow, "Fullscreen capture");
    co_await handing;
}

// No waitingRequest here: a scrolling request during another scrolling capture is refused by
// mayStartFlow rather than parked.
QCoro::Task<void> CaptureManager::captureScroll()
{
    if (!m_scrollCaptureService || !m_scrollControls) {
        qCDebug(lcCapture, "Scrolling capture is not available");
        co_return;
    }
    const std::unique_ptr<Flow> flow = co_await openFlow({.capture = true, .selection = true});
    if (!flow)
        co_return;

    const std::optional<RegionSelectionResult> selection = co_await m_dependencies.selectRegion();
    if (!selection || m_ending) {
        flow->restoreThumbnails();
        co_return;
    }
    // The pause is taken in every case; a usable frozen screen is handed to the service below as
    // its first frame.
    co_await pauseAfterSelection(*selection, "Scroll", afterRegionSelection);

    // A copy, because framedScreen empties the frozen screen of the selection it is given, while
    // selection is const and still needed for rect and display.
    RegionSelectionResult framed = *selection;
    QCoro::Task<void> starting
        = m_scrollCaptureService->startCapture(selection->rect, selection->display, framedScreen(framed, true));
    co_await starting;
    if (m_ending) {
        // The quit came while the first frame was taken.
        m_scrollCaptureService->cancelCapture();
        flow->restoreThumbnails();
        co_return;
    }
    if (!m_scrollCaptureService->isCapturing()) {
        // No first frame: there is nothing to scroll, and no bar to press.
        flow->restoreThumbnails();
        tellScrollCaptureFailed();
        co_return;
    }
    // The user scrolls now; Done or Cancel (or the quit) end the capture,
    // and only then do the thumbnails come back. The first to come wins.
    flow->keepThumbnailsHidden();
    // The flag is shared by both buttons and, through m_scrollEnded, by endFlows; std::exchange
    // sets it and returns the old value, so every caller after the first finds it true and does
    // nothing.
    auto ended = std::make_shared<bool>(false);
    m_scrollEnded = ended;
    // The controls may call back after the manager is destroyed; the QPointer is null then and the
    // callbacks do nothing.
    QPointer<CaptureManager> self(this);
    m_scrollControls->show(
        selection->rect,
        [self, ended] {
            // A flow of its own, which the quit lets end: the picture is
            // put together on a worker meanwhile.
            if (self && !std::exchange(*ended, true))
                DetachedFlow(self->m_dependencies.tellFailure, self->m_dependencies.running)
                    .start(self->finishScrollCapture(), QStringLiteral("Capture Scroll"));
        },
        [self, ended] {
            if (self && !std::exchange(*ended, true))
                self->cancelScrollCapture();
        });
}

// Delivers the stitched picture and any further parts, each as a capture of its own, then hides
// the bar and brings the thumbnails back. During a quit, complete drops what it is given.
QCoro::Task<void> CaptureManager::finishScrollCapture()
{
    QPointer<CaptureManager> self(this);
    QCoro::Task<std::optional<CaptureResult>> stopping = m_scrollCaptureService->stopCapture();
    const std::optional<CaptureResult> result = co_await stopping;
    // The manager may be gone once the stop finishes; nothing of it is touched then.
    if (!self)
        co_return;
    if (result) {
        setLastResult(*result);
        complete(*result);
    }
    // A picture too large for one piece comes in parts: each is a capture
    // of its own, and the user is told.
    const QList<CaptureResult> parts = m_scrollCaptureService->takeFurtherParts();
    // Parts are delivered even when the stop gave no main result; the last one delivered becomes
    // lastResult.
    for (const CaptureResult &part : parts) {
        setLastResult(part);
        complete(part);
    }
    m_scrollControls->hide();
    restoreThumbnails();
    // Quitting, nothing was handed over, and nothing is told.
    if (m_ending)
        co_return;
    if (!result)
        tellScrollCaptureFailed();
    else
        tellScrollCaptureKept(*result, parts);
    // A request that came during the scroll starts only after the notices.
    startWaitingCapture();
}

// Example: a top of 8000 px with parts of 8000 and 3000 px below and nothing missing gives "kept
// in 3 parts, top to bottom, 19000 px in all" under Kept in Parts; no parts and 500 px missing
// gives the top height kept and "The last 500 px could not be kept." under Incomplete.
void CaptureManager::tellScrollCaptureKept(const CaptureResult &top, const QList<CaptureResult> &below)
{
    const int missing = qRound(m_scrollCaptureService->missingHeight());
    // Nothing to tell for a whole picture in one piece, or with no way to tell the user.
    if ((below.isEmpty() && missing <= 0) || !m_dependencies.tellFailure)
        return;
    double kept = top.rect.height;
    for (const CaptureResult &part : below)
        kept += part.rect.height;
    QString body = below.isEmpty()
        ? QStringLiteral("Memory ran out: the top %1 px of the picture are kept.").arg(qRound(kept))
        : QStringLiteral("The picture was too large to make in one piece: it is kept in %1 parts, top to bottom, "
                         "%2 px in all.")
              .arg(below.size() + 1)
              .arg(qRound(kept));
    if (missing > 0)
        body += QStringLiteral(" The last %1 px could not be kept.").arg(missing);
    m_dependencies.tellFailure(
        missing > 0 ? QStringLiteral("Capture Scroll Incomplete") : QStringLiteral("Capture Scroll Kept in Parts"), body);
}

void CaptureManager::tellScrollCaptureFailed()
{
    // An empty failure text means the service has nothing to report: no log and no notice.
    const QString failure = m_scrollCaptureService->failure();
    if (failure.isEmpty())
        return;
    qCCritical(lcCapture, "Scroll capture failed: %s", qUtf8Printable(failure));
    if (m_dependencies.tellFailure)
        m_dependencies.tellFailure(QStringLiteral("Capture Scroll Failed"), failure);
}

// Also run by endFlows, where startWaitingCapture finds the waiting request already cleared.
void CaptureManager::cancelScrollCapture()
{
    m_scrollCaptureService->cancelCapture();
    m_scrollControls->hide();
    restoreThumbnails();
    startWaitingCapture();
}

// Holds at most one request: a later one replaces an earlier one. Declines while a flow runs, so
// that mayStartFlow refuses it instead.
bool CaptureManager::waitForScrollCapture(QCoro::Task<void> (CaptureManager::*capture)())
{
    if (m_flowRunning || !scrollCaptureRunning())
        return false;
    qCDebug(lcCapture, "Capture request waits for the scrolling capture to end");
    m_waitingCapture = capture;
    return true;
}

void CaptureManager::startWaitingCapture()
{
    // exchange empties the slot before the call, so the started capture may park a new request
    // without this one running twice.
    if (const auto capture = std::exchange(m_waitingCapture, nullptr))
        (this->*capture)();
}

QCoro::Task<void> CaptureManager::captureOCR()
{
    if (!m_textCapture) {
        qCDebug(lcCapture, "Text capture is not available");
        co_return;
    }
    // claimed lets recognition get ready while the flow is still opening.
    QCoro::Task<std::unique_ptr<Flow>> opening = openFlow({.waitingRequest = &CaptureManager::captureOCR,
        .selection = true,
        .claimed = [this] { m_textCapture->prepareRecognition(); }});
    const std::unique_ptr<Flow> flow = co_await opening;
    if (!flow)
        co_return;

    std::optional<RegionSelectionResult> selection = co_await m_dependencies.selectRegion();
    if (!selection || m_ending) {
        flow->restoreThumbnails();
        co_return;
    }
    const DisplayID display = selection->display;
    QImage framed = framedScreen(*selection, true);
    if (framed.isNull()) {
        expectSelectionCapture(*selection);
        co_await pauseAfterSelection(*selection, "OCR", afterTextSelection);
    }

    std::optional<QString> text;
    QString failure;
    try {
        QImage picture;
        if (!framed.isNull()) {
            // Cut here without SingleShot: text capture never marks the manager capturing.
            picture = cropImage(std::exchange(framed, QImage()), selection->rect, screenFrame(display)).image;
        } else {
            QCoro::Task<QImage> capturing = captureImageForOCR(selection->rect, display);
            picture = co_await capturing;
        }
        // Recognition runs with the screen back to normal, and another
        // capture may start meanwhile.
        flow->restoreThumbnails();
        // restoreThumbnails is called again after the try, on the failure path as well.
        flow->release();
        if (m_ending)
            co_return;
        QCoro::Task<QString> recognizing = m_textCapture->recognizeText(std::move(picture));
        text = co_await recognizing;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    flow->restoreThumbnails();
    // Shown now, the text would go with the program.
    if (m_ending)
        co_return;
    if (!text) {
        qCCritical(lcCapture, "OCR capture failed: %s", qUtf8Printable(failure));
        if (m_textCapture->settings().showNotification)
            m_textCapture->showErrorNotification(failure);
        co_return;
    }
    handleOCRResult(*text, selection->rect, display);
}

QCoro::Task<QImage> CaptureManager::captureImageForOCR(Rect rect, DisplayID displayID)
{
    QCoro::Task<Cropped> capturing = captureSelection(rect, displayID, true);
    const Cropped cropped = co_await capturing;
    co_return cropped.image;
}

// Grabs only the selection's pixels when the screen is known; for an unknown display the whole
// display is grabbed and cropped against the picture's own size, framed from 0,0.
QCoro::Task<CaptureManager::Cropped> CaptureManager::captureSelection(
    Rect rect, DisplayID displayID, bool excludingOwnWindows)
{
    const auto screen = screenOf(displayID);
    if (!screen) {
        QCoro::Task<QImage> capturing = m_dependencies.captureDisplay(displayID, excludingOwnWindows, std::nullopt);
        const QImage picture = co_await capturing;
        if (picture.isNull())
            throw CaptureError::captureFailed(CaptureError::noBitmap());
        co_return cropImage(picture, rect, std::nullopt);
    }
    const CropArea area = selectedArea(rect, *screen);
    QCoro::Task<QImage> capturing = m_dependencies.captureDisplay(displayID, excludingOwnWindows, area.pixels);
    QImage picture = co_await capturing;
    if (picture.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    // The ratio makes the logical size match the selection, e.g. 200 px read for a 100-point
    // selection at scale 2.
    picture.setDevicePixelRatio(area.scale);
    co_return Cropped {picture, area.rect};
}

CaptureManager::CropArea CaptureManager::selectedArea(Rect rect, const ScreenInfo &screen)
{
    // Only the selected pixels are read from the screen: a small selection
    // is a small grab in little memory.
    return cropArea(screen.nativeGeometry.size(), screen.logicalGeometry.size(), rect, screen.logicalGeometry);
}

QImage CaptureManager::framedScreen(RegionSelectionResult &selection, bool excludingOwnWindows) const
{
    // Takes the frozen screen out of the selection in every case, leaving it null there.
    QImage frozen = std::exchange(selection.frozenScreen, QImage());
    const auto screen = screenOf(selection.display);
    // A timed capture is of the screen as it will be; a screen that changed
    // its size since is another picture.
    if (frozen.isNull() || selection.delay > 0 || !screen || frozen.size() != screen->nativeGeometry.size())
        return QImage();
    // What a window of ours covers is not on the frozen screen: that part
    // is read again with our windows out of the way.
    if (excludingOwnWindows && m_dependencies.ownWindowsOver
        && m_dependencies.ownWindowsOver(selection.rect.toQRectF().toAlignedRect()))
        return QImage();
    return frozen;
}

void CaptureManager::expectSelectionCapture(const RegionSelectionResult &selection)
{
    const auto screen = screenOf(selection.display);
    if (!m_dependencies.expectPart || !screen)
        return;
    try {
        m_dependencies.expectPart(selection.display, selectedArea(selection.rect, *screen).pixels);
    } catch (const CaptureError &) {
        // Nothing to read: the capture says so itself.
    }
}

// Empty text shows the panel unless notifications are on and the panel off, when the notification
// says no text was found. Otherwise the copy is tried only with auto-copy on and the panel off.
void CaptureManager::handleOCRResult(const QString &text, Rect rect, DisplayID displayID)
{
    const TextCaptureServices::Settings settings = m_textCapture->settings();
    if (text.isEmpty()) {
        qCDebug(lcCapture, "OCR found no text in region");
        // With the panel and notifications both off, the panel's alert still
        // says so: the hot key never passes without a word.
        if (settings.showNotification && !settings.showResultAlert)
            m_textCapture->showNoTextFoundNotification();
        else
            m_textCapture->showResult(text);
        return;
    }

    const qsizetype characters = characterCount(text);
    bool copied = false;
    if (settings.autoCopyToClipboard && !settings.showResultAlert) {
        copied = m_textCapture->copyToClipboard(text);
        if (copied)
            qCDebug(lcCapture, "OCR text copied to clipboard (%lld chars)", static_cast<long long>(characters));
        else
            qCCritical(lcCapture, "Failed to copy OCR text to clipboard");
    }
    // The text always reaches the user: the panel shows it when it is not on
    // the clipboard (automatic copy off, or the clipboard refused it).
    if (settings.showResultAlert || !copied)
        m_textCapture->showResult(text);
    else if (settings.showNotification)
        m_textCapture->showTextCopiedNotification(text, characters);

    // Recorded without a picture, with the selection as its rect.
    setLastResult({QImage(), std::nullopt, QDateTime::currentDateTime(), CaptureMode::ocr(rect, displayID), rect});
}

// Guards the single captures: one started while another runs throws captureAlreadyInProgress, and
// missing access throws permissionDenied before anything is grabbed.
CaptureManager::SingleShot::SingleShot(CaptureManager &manager)
    : m_manager(manager)
{
    if (manager.m_isCapturing)
        throw CaptureError::captureFailed(CaptureError::captureAlreadyInProgress());
    if (!manager.m_dependencies.hasScreenAccess())
        throw CaptureError::permissionDenied();
    manager.setCapturing(true);
}

QCoro::Task<CaptureResult> CaptureManager::captureRegion(Rect rect, DisplayID displayID)
{
    return captureRegion(rect, displayID, QImage());
}

QCoro::Task<CaptureResult> CaptureManager::captureRegion(Rect rect, DisplayID displayID, QImage frozenScreen)
{
    const SingleShot shot(*this);
    QElapsedTimer timer;
    timer.start();

    Cropped cropped;
    if (!frozenScreen.isNull()) {
        // A given frozen picture is cut against the screen's logical frame; otherwise a fresh grab
        // leaves our own windows out.
        cropped = cropImage(std::exchange(frozenScreen, QImage()), rect, screenFrame(displayID));
    } else {
        QCoro::Task<Cropped> capturing = captureSelection(rect, displayID, true);
        cropped = co_await capturing;
    }
    qCDebug(lcCapture, "Region capture completed in %.2fms", millisecondsSince(timer));

    const CaptureResult result {cropped.image, std::nullopt, QDateTime::currentDateTime(),
        CaptureMode::region(cropped.rect, displayID), cropped.rect};
    setLastResult(result);
    co_return result;
}

QCoro::Task<CaptureResult> CaptureManager::captureWindow(WindowInfo window)
{
    const SingleShot shot(*this);
    QElapsedTimer timer;
    timer.start();

    const QImage picture = co_await m_dependencies.captureWindow(window);
    qCDebug(lcCapture, "Window capture completed in %.2fms", millisecondsSince(timer));

    const Rect frame = Rect::fromQRectF(QRectF(window.frame));
    const CaptureResult result {
        picture, std::nullopt, QDateTime::currentDateTime(), CaptureMode::window(window.id), frame};
    setLastResult(result);
    co_return result;
}

QCoro::Task<CaptureResult> CaptureManager::captureFullscreen(std::optional<DisplayID> displayID)
{
    const SingleShot shot(*this);
    QElapsedTimer timer;
    timer.start();

    // Without a display asked for, the primary screen's is used; with neither, 0.
    DisplayID display = 0;
    if (displayID) {
        display = *displayID;
    } else if (const auto primary = m_dependencies.screens->primary()) {
        display = primary->id;
    }
    // Fullscreen grabs keep our own windows (false), unlike region grabs.
    const QImage picture = co_await m_dependencies.captureDisplay(display, false, std::nullopt);
    qCDebug(lcCapture, "Fullscreen capture completed in %.2fms (display: %u)", millisecondsSince(timer), display);

    // An unknown display frames the picture at the origin in its logical size.
    const QRectF bounds = screenFrame(display).value_or(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()));
    const CaptureResult result {picture, std::nullopt, QDateTime::currentDateTime(), CaptureMode::fullscreen(display),
        Rect::fromQRectF(bounds)};
    setLastResult(result);
    co_return result;
}

// A null picture and a crop outside the picture both throw captureFailed wrapping cropFailed or
// noBitmap.
CaptureManager::Cropped CaptureManager::cropImage(
    const QImage &picture, Rect selection, std::optional<QRect> screenFrame)
{
    if (picture.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    const CropArea area = cropArea(picture.size(), picture.deviceIndependentSize(), selection, screenFrame);
    QImage image = picture.copy(area.pixels);
    image.setDevicePixelRatio(area.scale);
    return {image, area.rect};
}

// Example: a 2880 px picture of a screen framed at x 1440, 1440 points wide, gives scale 2; a
// selection from x 1400 to 1500 keeps 1440 to 1500, which maps to pixels 0 to 120, so columns 0 to
// 119.
CaptureManager::CropArea CaptureManager::cropArea(
    QSize pixelSize, QSizeF pointSize, Rect selection, std::optional<QRect> screenFrame)
{
    const QRectF frame = screenFrame ? QRectF(*screenFrame) : QRectF(QPointF(0, 0), pointSize);
    const QRectF wanted = selection.toQRectF();
    // A selection that runs past the screen's edge keeps the part on the
    // screen; nothing selected (a click) is nothing to capture.
    const QRectF kept = wanted.intersected(frame);
    if (selection.isEmpty() || kept.isEmpty() || frame.isEmpty())
        throw CaptureError::captureFailed(CaptureError::cropFailed());

    // One scale from the widths serves both axes; the heights are not compared.
    const double scale = pixelSize.width() / frame.width();
    const double left = (kept.left() - frame.left()) * scale;
    const double top = (kept.top() - frame.top()) * scale;
    const double right = (kept.right() - frame.left()) * scale;
    const double bottom = (kept.bottom() - frame.top()) * scale;
    // Whole pixels, rounded outward, within the picture.
    const QRect pixels = QRect(QPoint(int(std::floor(left)), int(std::floor(top))),
        QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1))
                             .intersected(QRect(QPoint(0, 0), pixelSize));
    if (pixels.isEmpty())
        throw CaptureError::captureFailed(CaptureError::cropFailed());
    return {pixels, Rect::fromQRectF(kept), scale};
}

// Catches every exception of the capture, restores the thumbnails either way, logs a failure and
// passes a result to complete; no notice goes to the user here.
QCoro::Task<void> CaptureManager::handOver(
    QCoro::Task<CaptureResult> capture, Flow &flow, const char *flowName)
{
    std::optional<CaptureResult> result;
    QString failure;
    try {
        result = co_await capture;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    flow.restoreThumbnails();
    if (!result) {
        qCCritical(lcCapture, "%s failed: %s", flowName, qUtf8Printable(failure));
        co_return;
    }
    complete(*result);
}

void CaptureManager::setScrollCapture(ScrollCapturing *service, ScrollCaptureControls *controls)
{
    m_scrollCaptureService = service;
    m_scrollControls = controls;
}

// Running means the service is still capturing or the bar is still on screen; the bar stays until
// Done or Cancel is handled.
bool CaptureManager::scrollCaptureRunning() const
{
    return (m_scrollCaptureService && m_scrollCaptureService->isCapturing())
        || (m_scrollControls && m_scrollControls->isShown());
}

QCoro::Task<void> CaptureManager::pauseAfterSelection(
    const RegionSelectionResult &selection, const char *captureName, std::chrono::milliseconds overlayGoneBound)
{
    // A timed capture sleeps its delay instead of waiting for the overlay, e.g. 2.5 s becomes 2500
    // ms.
    if (selection.delay > 0) {
        qCDebug(lcCapture, "%s capture scheduled in %fs", captureName, selection.delay);
        co_await m_dependencies.sleep(std::chrono::milliseconds(std::llround(selection.delay * 1000)));
    } else {
        const auto screen = screenOf(selection.display);
        co_await overlayGone(overlayGoneBound, selection.rect.toQRectF(), screen);
    }
}

QCoro::Task<void> CaptureManager::overlayGone(
    std::chrono::milliseconds bound, const QRectF &area, std::optional<ScreenInfo> screen)
{
    if (!m_dependencies.overlayGone) {
        co_await m_dependencies.sleep(bound);
        co_return;
    }
    // Off every screen (a window beyond the desktop's edge): wherever the
    // overlay was.
    const QRect within = screen ? screen->nativeArea(area) : QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
    co_await m_dependencies.overlayGone(bound, within);
}

bool CaptureManager::mayStartFlow() const
{
    if (m_flowRunning) {
        qCDebug(lcCapture, "Capture request ignored: another capture is in progress");
        return false;
    }
    // A scrolling capture runs on after its flow has ended. A second one
    // would put a bar over the first, still holding Escape; any other
    // selection overlay would be taken off the screen by the frames' grabs
    // and lose its keyboard grab with it.
    if (scrollCaptureRunning()) {
        qCDebug(lcCapture, "Capture request ignored: a scrolling capture is in progress");
        return false;
    }
    return true;
}

// Each optional dependency is called only when set, so a manager built without it still runs.
void CaptureManager::expectCapture()
{
    if (m_dependencies.expectCapture)
        m_dependencies.expectCapture();
}

void CaptureManager::expectSelection()
{
    if (m_dependencies.expectSelection)
        m_dependencies.expectSelection();
}

QCoro::Task<void> CaptureManager::hideThumbnails()
{
    // Without a hide callback the flow goes on at once.
    if (m_thumbnails.hideAllTemporarily)
        co_await m_thumbnails.hideAllTemporarily();
}

void CaptureManager::restoreThumbnails()
{
    if (m_thumbnails.restoreHidden)
        m_thumbnails.restoreHidden();
}

void CaptureManager::endFlows()
{
    m_ending = true;
    // Cleared before cancelScrollCapture, whose startWaitingCapture would otherwise start the
    // parked request during the quit.
    m_waitingCapture = nullptr;
    if (m_dependencies.cancelSelection)
        m_dependencies.cancelSelection();
    // A scrolling capture the user has not ended goes as with Cancel; one
    // whose Done came is finished, and its picture handed to no one.
    if (m_scrollEnded && !std::exchange(*m_scrollEnded, true))
        cancelScrollCapture();
}

void CaptureManager::complete(const CaptureResult &result)
{
    // A card made now would go with the program, its recording half done.
    if (m_ending)
        return;
    if (m_onCaptureComplete)
        m_onCaptureComplete(result);
}

void CaptureManager::setCapturing(bool value)
{
    // Emits only on a change.
    if (m_isCapturing == value)
        return;
    m_isCapturing = value;
    emit isCapturingChanged(value);
}

void CaptureManager::setLastResult(const CaptureResult &result)
{
    // Without its picture: the thumbnails and the editor own pictures, and one
    // kept here would hold a screen's worth of memory for as long as the
    // program runs.
    m_lastResult = result.withImage(QImage());
    emit lastResultChanged();
}

std::optional<ScreenInfo> CaptureManager::screenAt(const QPointF &point) const
{
    // Without a screen list every lookup yields none, and callers fall back to display 0 or the
    // whole picture's frame.
    return m_dependencies.screens ? m_dependencies.screens->screenAt(point) : std::nullopt;
}

std::optional<ScreenInfo> CaptureManager::screenOf(DisplayID display) const
{
    return m_dependencies.screens ? m_dependencies.screens->screen(display) : std::nullopt;
}

std::optional<QRect> CaptureManager::screenFrame(DisplayID display) const
{
    const auto screen = screenOf(display);
    if (!screen)
        return std::nullopt;
    return screen->logicalGeometry;
}

} // namespace framelark
