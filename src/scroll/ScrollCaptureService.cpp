#include "scroll/ScrollCaptureService.h"

#include "capture/CaptureError.h"
#include "capture/CaptureManager.h"
#include "platform/DesktopPlatform.h"
#include "platform/DisplayCapture.h"
#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"
#include "scroll/FrameStitcher.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCapturePlacement.h"
#include "scroll/ScrollLogging.h"

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace framelark {

namespace {

// Unchanged heights in a row before the capture counts as paused.
constexpr int pauseAfterFrames = 4;
// How long the windows our hidden ones uncovered get to repaint.
constexpr auto repaintTime = 100ms;

QString rectNotation(Rect rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x).arg(rect.y).arg(rect.width).arg(rect.height);
}

// The screen the frames are taken of, as the grabber looks it up on the
// frames' thread, where the desktop's own screens are not to be read.
class FramedScreen : public Screens
{
public:
    QList<ScreenInfo> screens() const override { return {m_screen}; }
    std::optional<ScreenInfo> primary() const override { return m_screen; }
    std::optional<ScreenInfo> screen(DisplayID id) const override
    {
        return id == m_screen.id ? std::optional(m_screen) : std::nullopt;
    }
    void set(const ScreenInfo &screen) { m_screen = screen; }

private:
    ScreenInfo m_screen;
};

// The scrolling capture's own grabber, made at the first scrolling capture,
// not when the program starts: the grabber's worker and X connection cost
// nothing until then. Made, used and destroyed on the frames' thread.
struct FrameGrabber {
    explicit FrameGrabber(DesktopPlatform &platform)
        : platform(platform)
    { }

    DesktopPlatform &platform;
    FramedScreen screen;
    std::unique_ptr<DisplayCapture> displayCapture;
};

QCoro::Task<QImage> grabFrame(std::shared_ptr<FrameGrabber> grabber, ScreenInfo screen, QRect pixels)
{
    grabber->screen.set(screen);
    if (!grabber->displayCapture) {
        grabber->displayCapture = grabber->platform.makeDisplayCapture(grabber->screen);
        // The page scrolls all the while: a frame read in bands would show
        // one band from before a move and the next from after it.
        grabber->displayCapture->setPartsInOneMoment(true);
    }
    QCoro::Task<std::optional<QImage>> grabbing = grabber->displayCapture->captureDisplayPart(screen.id, pixels);
    const std::optional<QImage> picture = co_await grabbing;
    if (!picture)
        throw CaptureError::displayNotFound();
    co_return *picture;
}

QCoro::Task<std::unique_ptr<OwnWindowsHider>> hideOwnWindows(OwnWindows &ownWindows, QRect area)
{
    std::unique_ptr<OwnWindowsHider> hider = ownWindows.hide(area);
    if (hider->hiddenCount() > 0)
        co_await QCoro::sleepFor(repaintTime);
    co_return hider;
}

} // namespace

ScrollCaptureService::Dependencies ScrollCaptureService::desktopDependencies(
    DesktopPlatform &platform, ScrollCaptureOverlayManager &overlay, ScrollCaptureControlPanel &controlPanel)
{
    Dependencies d;
    d.captureDisplay = [grabber = std::make_shared<FrameGrabber>(platform)](const ScreenInfo &screen, QRect pixels) {
        return grabFrame(grabber, screen, pixels);
    };
    // Only windows of ours over the region itself are taken away (an editor
    // left open there): the overlay, the preview and the bar stand outside
    // it and keep showing.
    d.keepClear = [&ownWindows = platform.ownWindows()](QRect area) { return hideOwnWindows(ownWindows, area); };
    d.screens = &platform.screens();
    d.input = &platform.scrollInput();
    d.overlay = &overlay;
    d.controlPanel = &controlPanel;
    return d;
}

ScrollCaptureService::ScrollCaptureService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_stitchingManager(m_dependencies.byteLimit > 0 ? m_dependencies.byteLimit : FrameStitcher::memoryBound())
{
    m_frameThread.setObjectName(QStringLiteral("Scroll frames"));
    ScrollFrameTaker::Setup setup;
    // The grabber lives on the frames' thread alone.
    setup.captureDisplay = std::exchange(m_dependencies.captureDisplay, {});
    setup.input = m_dependencies.input;
    setup.captureInterval = m_dependencies.captureInterval;
    setup.settleTime = m_dependencies.settleTime;
    setup.readStitch = m_dependencies.readStitch;
    setup.stitching = &m_stitchingManager;
    m_taker = std::make_unique<ScrollFrameTaker>(
        std::move(setup), this, [this](const ScrollFrameTaker::Tick &tick) { present(tick); });
}

ScrollCaptureService::~ScrollCaptureService()
{
    ++m_session;
    // A frame on its way is finished first: left suspended, its work would
    // never be freed.
    if (m_frameThread.isRunning()) {
        m_taker->close();
        m_frameThread.wait();
    }
    m_taker.reset();
    endPresentation();
}

ScrollFrameTaker &ScrollCaptureService::taker()
{
    if (!m_frameThread.isRunning() && !m_frameThread.isFinished()) {
        m_taker->moveToThread(&m_frameThread);
        m_frameThread.start();
    }
    return *m_taker;
}

ScrollFrameTaker::Capture ScrollCaptureService::frames() const
{
    ScrollFrameTaker::Capture capture;
    capture.session = m_session;
    capture.grabbed = m_grabbedRect;
    if (m_dependencies.screens)
        capture.screen = m_dependencies.screens->screen(m_displayID);
    return capture;
}

QCoro::Task<std::unique_ptr<OwnWindowsHider>> ScrollCaptureService::keepClear(QRect area)
{
    if (!m_dependencies.keepClear)
        co_return std::unique_ptr<OwnWindowsHider>();
    QCoro::Task<std::unique_ptr<OwnWindowsHider>> hiding = m_dependencies.keepClear(area);
    co_return co_await hiding;
}

QCoro::Task<void> ScrollCaptureService::startCapture(Rect rect, DisplayID displayID, QImage frozenScreen)
{
    if (m_isCapturing) {
        qCCritical(lcScrollCapture, "Scroll capture already in progress");
        co_return;
    }
    const quint64 session = ++m_session;
    m_captureRect = rect;
    // The bar and the decorations stand outside the part the frames are
    // taken from; a region that fills the screen gives up a band at its
    // bottom to the bar.
    m_grabbedRect = rect;
    m_underBar = 0;
    if (m_dependencies.screens) {
        const ScrollCapturePlacement placement = ScrollCapturePlacement::of(*m_dependencies.screens, rect);
        m_grabbedRect = placement.grabbed;
        m_underBar = placement.underBar;
    }
    m_displayID = displayID;
    m_limitNoticeShown = false;
    m_lostNotice.clear();
    setCapturing(true);
    setState(ScrollCaptureState::capturing(0));
    qCDebug(lcScrollCapture, "Starting scroll capture for rect: %s", qUtf8Printable(rectNotation(rect)));
    m_previousHeight = 0;
    setTotalHeight(rect.height);
    setDirection(ScrollOverlayDirection::down);
    m_framesWithoutNewContent = 0;
    m_estimatedContentHeight = 3.0 * rect.height;

    QImage first;
    try {
        // Only windows of ours over the region itself are taken away, for
        // as long as the capture runs.
        QCoro::Task<std::unique_ptr<OwnWindowsHider>> hiding = keepClear(m_grabbedRect.toQRectF().toAlignedRect());
        std::unique_ptr<OwnWindowsHider> hider = co_await hiding;
        if (session != m_session)
            co_return;
        m_hider = std::move(hider);
        QFuture<QImage> beginning = taker().begin(frames(), frozenScreen);
        first = co_await beginning;
    } catch (const std::exception &error) {
        if (session != m_session)
            co_return;
        qCCritical(lcScrollCapture, "Failed to capture initial frame: %s", error.what());
        m_hider.reset();
        setState(ScrollCaptureState::error(ScrollCaptureError::captureFailed(QString::fromUtf8(error.what()))));
        setCapturing(false);
        co_return;
    }
    if (session != m_session)
        co_return;
    setState(ScrollCaptureState::capturing(1));
    // The totals start from the first frame itself: a region that runs past
    // the screen's edge gives shorter frames, and the first tick must not
    // take that for scrolling up.
    m_previousHeight = first.deviceIndependentSize().height();
    setTotalHeight(m_previousHeight);
    m_estimatedContentHeight = 3.0 * m_previousHeight;
    if (m_dependencies.overlay)
        m_dependencies.overlay->showOverlay(m_captureRect);
    taker().resume(session, inputArea());
    m_timerRunning = true;
}

QRect ScrollCaptureService::inputArea() const
{
    if (m_dependencies.screens)
        if (const std::optional<ScreenInfo> screen = m_dependencies.screens->screen(m_displayID))
            return screen->nativeArea(m_grabbedRect.toQRectF());
    return m_grabbedRect.toQRectF().toAlignedRect();
}

QCoro::Task<void> ScrollCaptureService::captureAndProcessFrame()
{
    if (!m_isCapturing)
        co_return;
    QFuture<ScrollFrameTaker::Tick> ticking = taker().tickNow();
    const ScrollFrameTaker::Tick tick = co_await ticking;
    present(tick);
}

void ScrollCaptureService::present(const ScrollFrameTaker::Tick &tick)
{
    using Outcome = ScrollFrameTaker::Tick::Outcome;
    const bool current = m_isCapturing && tick.session == m_session;
    switch (tick.outcome) {
    case Outcome::skipped:
    case Outcome::joining:
        return;
    case Outcome::failed:
        if (current)
            qCCritical(lcScrollCapture, "Frame capture failed: %s", qUtf8Printable(tick.error));
        emit frameProcessed();
        return;
    case Outcome::dropped:
        qCDebug(lcScrollCapture, "A frame that came after its capture ended was dropped");
        emit frameProcessed();
        return;
    case Outcome::unread:
        if (current)
            qCCritical(lcScrollCapture, "Reading the stitched picture failed: %s", qUtf8Printable(tick.error));
        emit frameProcessed();
        return;
    case Outcome::read:
        break;
    }
    if (!current) {
        emit frameProcessed();
        return;
    }
    const double oldTotal = m_currentTotalHeight;
    if (const std::optional<StitchResult> &stitched = tick.stitched) {
        setTotalHeight(stitched->totalHeight);
        if (m_currentTotalHeight > oldTotal) {
            setDirection(ScrollOverlayDirection::down);
            m_framesWithoutNewContent = 0;
            m_estimatedContentHeight = std::max(m_estimatedContentHeight, 1.2 * m_currentTotalHeight);
        } else if (m_currentTotalHeight < oldTotal) {
            setDirection(ScrollOverlayDirection::up);
            m_framesWithoutNewContent = 0;
        } else if (++m_framesWithoutNewContent >= pauseAfterFrames) {
            setDirection(ScrollOverlayDirection::paused);
        }
        presentProgress(*stitched);
    }
    if (const auto *capturing = m_currentState.as<ScrollCaptureState::Capturing>())
        setState(ScrollCaptureState::capturing(capturing->frameCount + 1));
    emit frameProcessed();
}

void ScrollCaptureService::presentProgress(const StitchResult &stitched)
{
    const double progress = std::min(m_currentTotalHeight / m_estimatedContentHeight, 1.0);
    if (ScrollCaptureOverlayManager *overlay = m_dependencies.overlay) {
        overlay->updateProgress(progress);
        overlay->updateDirection(m_scrollDirection);
    }
    if (m_dependencies.controlPanel)
        m_dependencies.controlPanel->setCurrentScrollDirection(m_scrollDirection);
    if (ScrollCaptureOverlayManager *overlay = m_dependencies.overlay) {
        overlay->updateLivePreview(stitched.preview, progress, m_currentTotalHeight);
        overlay->updateWarning(m_scrollDirection == ScrollOverlayDirection::up);
    }
    presentNotice(stitched);
}

void ScrollCaptureService::presentNotice(const StitchResult &stitched)
{
    ScrollCaptureOverlayManager *overlay = m_dependencies.overlay;
    if (stitched.limitReached) {
        // The picture keeps what it has; the user is told on the overlay.
        if (!std::exchange(m_limitNoticeShown, true)) {
            const QString notice = ScrollCaptureError::memoryPressure(int(m_currentTotalHeight)).description();
            qCWarning(lcScrollCapture, "%s", qUtf8Printable(notice));
            if (overlay)
                overlay->updateNotice(notice);
        }
        return;
    }
    // The frames stopped lining up with the picture's end: the picture
    // waits there, and the user is told at once what happened and how to
    // go on.
    QString notice;
    QString detail;
    if (stitched.ambiguous) {
        notice = QStringLiteral("Rows repeat here: can't tell how far it scrolled");
        detail = QStringLiteral("Scroll back to where the picture ends, then scroll with the wheel");
    } else if (stitched.tooFast) {
        notice = QStringLiteral("Scrolled too fast");
        detail = QStringLiteral("Scroll back to continue");
    } else if (stitched.lost) {
        // Scrolled slowly, and still nothing fits: the content itself
        // changed (an animation, a page that redrew itself).
        notice = QStringLiteral("The content changed while it scrolled");
        detail = QStringLiteral("Scroll back to where the picture ends to continue");
    }
    if (notice == m_lostNotice)
        return;
    m_lostNotice = notice;
    if (!notice.isEmpty())
        qCWarning(lcScrollCapture, "%s", qUtf8Printable(notice));
    else
        qCInfo(lcScrollCapture, "Frames line up again, stitching goes on");
    if (overlay)
        overlay->updateNotice(notice, detail);
}

QCoro::Task<std::optional<CaptureResult>> ScrollCaptureService::stopCapture()
{
    if (!m_isCapturing) {
        qCCritical(lcScrollCapture, "No scroll capture in progress");
        co_return std::nullopt;
    }
    // Frames still on their way belong to no capture from here on.
    const quint64 session = ++m_session;
    m_timerRunning = false;
    const ScrollFrameTaker::Capture capture = frames();
    QFuture<ScrollInput> ending = taker().end(session);
    ScrollInput input = co_await ending;
    if (session != m_session)
        co_return std::nullopt;
    // The frames left out the region's bottom rows, where the bar stands:
    // one last frame of the whole region, taken with our windows off it for
    // the moment, brings the rows under the page's end.
    if (m_underBar >= 1) {
        QImage whole;
        try {
            QCoro::Task<std::unique_ptr<OwnWindowsHider>> hiding = keepClear(m_captureRect.toQRectF().toAlignedRect());
            const std::unique_ptr<OwnWindowsHider> hider = co_await hiding;
            QFuture<QImage> grabbing = taker().grabPart(capture, m_captureRect);
            whole = co_await grabbing;
        } catch (const std::exception &error) {
            qCWarning(lcScrollCapture, "The region's bottom rows could not be taken: %s", error.what());
        }
        if (session != m_session)
            co_return std::nullopt;
        // The key or the click that ended the capture (Return, the bar's
        // button) went to our bar, yet the watch counts it as a move of no
        // known size: it moved nothing, and must not make the last frame
        // fit nowhere where a caret blinked or rows repeat.
        input.unsized = false;
        if (!whole.isNull())
            m_stitchingManager.finishStitching(whole, input);
    }
    m_hider.reset();
    endPresentation();
    setState(ScrollCaptureState::stitching());
    m_furtherParts.clear();
    m_missingHeight = 0;
    qCDebug(lcScrollCapture, "Stopping scroll capture, finalizing stitch...");

    QCoro::Task<std::optional<StitchResult>> finishing = m_stitchingManager.stopStitching();
    const std::optional<StitchResult> stitched = co_await finishing;
    // Cancelled, or a new capture began, while the picture was assembled.
    if (session != m_session)
        co_return std::nullopt;
    m_stitchingManager.reset();
    setCapturing(false);
    if (!stitched) {
        setState(ScrollCaptureState::error(ScrollCaptureError::registrationFailed()));
        co_return std::nullopt;
    }
    // A picture too large for one piece is handed over in parts, top down.
    QList<QImage> pictures = stitched->image.isNull() ? stitched->parts : QList<QImage> {stitched->image};
    if (pictures.isEmpty()) {
        const ScrollCaptureError error = ScrollCaptureError::memoryPressure(int(stitched->totalHeight));
        qCCritical(lcScrollCapture, "%s", qUtf8Printable(error.description()));
        setState(ScrollCaptureState::error(error));
        co_return std::nullopt;
    }
    double top = m_captureRect.y;
    QList<CaptureResult> results;
    for (const QImage &picture : pictures) {
        const QSizeF size = picture.deviceIndependentSize();
        const Rect rect {m_captureRect.x, top, size.width(), size.height()};
        results.append({picture, std::nullopt, QDateTime::currentDateTime(), CaptureMode::scroll(m_captureRect, m_displayID),
            rect});
        top += size.height();
    }
    // Parts end early only where memory ran out even for the rows as kept.
    m_missingHeight = std::max(0.0, stitched->totalHeight - (top - m_captureRect.y));
    QStringList notes;
    if (stitched->endsShort) {
        // The frames after the picture's end never fitted it: its card says
        // the picture is the top of what was scrolled through.
        notes.append(QStringLiteral("Kept the first %1 px; the rest could not be joined")
                .arg(qRound(stitched->totalHeight)));
        qCWarning(lcScrollCapture, "The last frames could not be joined: kept the first %d px",
            qRound(stitched->totalHeight));
    }
    // A region that fills the screen leaves the bar no room but over its
    // bottom rows, which no frame shows: where the last frame of the whole
    // region could not bring them, the card says so.
    if (m_underBar >= 1 && !stitched->endsWithRowsBelowFrames)
        notes.append(QStringLiteral("The bottom %1 px of the region stood under the bar and were left out")
                .arg(qRound(m_underBar)));
    results.first().note = notes.join(QStringLiteral("; "));
    if (results.size() > 1 || m_missingHeight > 0)
        qCWarning(lcScrollCapture, "The picture was too large for one piece: kept in %ld parts, %f of %fpx",
            long(results.size()), top - m_captureRect.y, stitched->totalHeight);
    m_furtherParts = results.mid(1);
    setState(ScrollCaptureState::completed());
    qCDebug(lcScrollCapture, "Scroll capture complete: %ld frames, ready for save", long(stitched->frameCount));
    co_return results.first();
}

QList<CaptureResult> ScrollCaptureService::takeFurtherParts()
{
    return std::exchange(m_furtherParts, {});
}

void ScrollCaptureService::cancelCapture()
{
    const quint64 session = ++m_session;
    m_timerRunning = false;
    if (m_frameThread.isRunning())
        (void)m_taker->end(session, true);
    else
        m_stitchingManager.reset();
    m_hider.reset();
    endPresentation();
    setState(ScrollCaptureState::idle());
    setCapturing(false);
    qCDebug(lcScrollCapture, "Scroll capture cancelled");
}

QString ScrollCaptureService::failure() const
{
    const auto *failed = m_currentState.as<ScrollCaptureState::Error>();
    return failed ? failed->error.description() : QString();
}

void ScrollCaptureService::endPresentation()
{
    if (m_dependencies.overlay)
        m_dependencies.overlay->hideOverlay();
}

void ScrollCaptureService::setCapturing(bool capturing)
{
    if (m_isCapturing == capturing)
        return;
    m_isCapturing = capturing;
    emit isCapturingChanged(capturing);
}

void ScrollCaptureService::setState(const ScrollCaptureState &state)
{
    if (m_currentState == state)
        return;
    m_currentState = state;
    emit currentStateChanged();
}

void ScrollCaptureService::setDirection(ScrollOverlayDirection direction)
{
    if (m_scrollDirection == direction)
        return;
    m_scrollDirection = direction;
    emit scrollDirectionChanged(direction);
}

void ScrollCaptureService::setTotalHeight(double height)
{
    if (m_currentTotalHeight == height)
        return;
    m_currentTotalHeight = height;
    emit currentTotalHeightChanged(height);
}

} // namespace framelark
