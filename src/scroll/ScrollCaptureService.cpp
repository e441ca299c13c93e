#include "scroll/ScrollCaptureService.h"

#include "capture/CaptureError.h"
#include "capture/CaptureManager.h"
#include "capture/DetachedFlow.h"
#include "capture/ScreenCaptureService.h"
#include "imaging/ImageRegistration.h"
#include "platform/DesktopPlatform.h"
#include "platform/DisplayCapture.h"
#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"
#include "scroll/FrameStitcher.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCapturePlacement.h"
#include "scroll/ScrollLogging.h"

#include <QtConcurrent/QtConcurrentRun>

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
// Grabs a frame may take at most, while nothing scrolled and after
// scrolling; after this many, a scroll that still does not show is taken
// for one that never will.
constexpr int stillGrabs = 4;
constexpr int scrolledGrabs = 10;
constexpr int unshownScrollGrabs = 8;
// Reads of the input in a row that must find none before two grabs that
// agree make a frame: the input has had a grab's time to show.
constexpr int quietReadsToSettle = 3;
// How long the windows our hidden ones uncovered get to repaint.
constexpr auto repaintTime = 100ms;

QString rectNotation(Rect rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x).arg(rect.y).arg(rect.width).arg(rect.height);
}

// The scrolling capture's own grabber and screen capture, made at the first
// scrolling capture, not when the program starts: the grabber's worker and X
// connection cost nothing until then.
struct FrameGrabber {
    explicit FrameGrabber(DesktopPlatform &platform)
        : platform(platform)
    { }

    ScreenCaptureService &screenService()
    {
        if (!service) {
            displayCapture = platform.makeDisplayCapture();
            service
                = std::make_unique<ScreenCaptureService>(*displayCapture, platform.screens(), platform.ownWindows());
        }
        return *service;
    }

    DesktopPlatform &platform;
    std::unique_ptr<DisplayCapture> displayCapture;
    std::unique_ptr<ScreenCaptureService> service;
};

QCoro::Task<QImage> grabFrame(std::shared_ptr<FrameGrabber> grabber, DisplayID display, QRect keepClear)
{
    ScreenCaptureService &screenService = grabber->screenService();
    // Only windows of ours over the region itself are taken away (an
    // editor left open there): the overlay, the preview and the bar
    // stand outside it and keep showing.
    const std::unique_ptr<OwnWindowsHider> hider = grabber->platform.ownWindows().hide(keepClear);
    if (hider->hiddenCount() > 0)
        co_await QCoro::sleepFor(repaintTime);
    QCoro::Task<QImage> grabbing = screenService.captureDisplay(display, false);
    co_return co_await grabbing;
}

} // namespace

ScrollCaptureService::Dependencies ScrollCaptureService::desktopDependencies(
    DesktopPlatform &platform, ScrollCaptureOverlayManager &overlay, ScrollCaptureControlPanel &controlPanel)
{
    Dependencies d;
    d.captureDisplay = [grabber = std::make_shared<FrameGrabber>(platform)](DisplayID display, QRect keepClear) {
        return grabFrame(grabber, display, keepClear);
    };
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
    m_captureTimer.setInterval(m_dependencies.captureInterval);
    connect(&m_captureTimer, &QTimer::timeout, this, [this] {
        // Counted among the flows under way: the quit lets a frame being
        // taken end before the program does.
        if (m_isCapturing)
            DetachedFlow().start(captureAndProcessFrame(), QStringLiteral("Capture Scroll"));
    });
}

ScrollCaptureService::~ScrollCaptureService()
{
    m_captureTimer.stop();
    endPresentation();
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
    m_lastFrame = QImage();
    m_carriedInput = {};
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
        if (!frozenScreen.isNull()) {
            first = cutFrame(frozenScreen);
        } else {
            // The input watch starts with the first frame: nothing to read.
            ScrollInput none;
            QCoro::Task<QImage> capturing = captureSettledFrame(none);
            first = co_await capturing;
        }
    } catch (const std::exception &error) {
        if (session != m_session)
            co_return;
        qCCritical(lcScrollCapture, "Failed to capture initial frame: %s", error.what());
        setState(ScrollCaptureState::error(ScrollCaptureError::captureFailed(QString::fromUtf8(error.what()))));
        setCapturing(false);
        co_return;
    }
    if (session != m_session)
        co_return;
    // Counted from the first frame on: what comes before it is in it.
    if (m_dependencies.input && !m_dependencies.input->start(inputArea()))
        qCDebug(lcScrollCapture, "Scrolling input is not watched");
    m_lastFrame = first;
    m_stitchingManager.startStitching(first);
    setState(ScrollCaptureState::capturing(1));
    // The totals start from the first frame itself: a region that runs past
    // the screen's edge gives shorter frames, and the first tick must not
    // take that for scrolling up.
    m_previousHeight = first.deviceIndependentSize().height();
    setTotalHeight(m_previousHeight);
    m_estimatedContentHeight = 3.0 * m_previousHeight;
    if (m_dependencies.overlay)
        m_dependencies.overlay->showOverlay(m_captureRect);
    m_captureTimer.start();
}

QCoro::Task<QImage> ScrollCaptureService::captureCurrentFrame()
{
    const Rect rect = m_grabbedRect;
    const DisplayID display = m_displayID;
    QCoro::Task<QImage> grabbing = m_dependencies.captureDisplay(display, rect.toQRectF().toAlignedRect());
    const QImage picture = co_await grabbing;
    if (picture.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    // The frame's copy is fresh memory, faulted in page by page as it is
    // written (14 MB for a tall region of a 4K screen, a grab or more a
    // frame): made away from the main thread, which would otherwise not
    // take the next frame or answer the user meanwhile.
    const CaptureManager::CropArea area = frameArea(picture);
    auto cutting = QtConcurrent::run([picture, area] { return cut(picture, area); });
    QImage frame = co_await cutting;
    if (frame.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    co_return frame;
}

CaptureManager::CropArea ScrollCaptureService::frameArea(const QImage &screenPicture) const
{
    return frameArea(screenPicture, m_grabbedRect);
}

CaptureManager::CropArea ScrollCaptureService::frameArea(const QImage &screenPicture, Rect part) const
{
    if (screenPicture.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    std::optional<QRect> screenFrame;
    if (m_dependencies.screens)
        if (const std::optional<ScreenInfo> screen = m_dependencies.screens->screen(m_displayID))
            screenFrame = screen->logicalGeometry;
    // The part of the region on its screen, as a region capture keeps it.
    return CaptureManager::cropArea(screenPicture.size(), screenPicture.deviceIndependentSize(), part, screenFrame);
}

QImage ScrollCaptureService::cut(const QImage &screenPicture, const CaptureManager::CropArea &area)
{
    QImage frame = screenPicture.copy(area.pixels);
    frame.setDevicePixelRatio(area.scale);
    return frame;
}

QImage ScrollCaptureService::cutFrame(const QImage &screenPicture) const
{
    return cut(screenPicture, frameArea(screenPicture));
}

QCoro::Task<QImage> ScrollCaptureService::captureSettledFrame(ScrollInput &input)
{
    // A program shows a wheel click or a key some time after the server
    // sent it (a browser glides to where it sends the page, and starts only
    // once its renderer has the event), and input keeps coming while the
    // frame is taken: the frame goes with all the input read up to its last
    // grab, and is taken only once that input has had time to show.
    int quietReads = input.scrolled() ? 0 : 1;
    auto readInput = [&] {
        const ScrollInput more = m_dependencies.input ? m_dependencies.input->take() : ScrollInput {};
        input += more;
        quietReads = more.scrolled() ? 0 : quietReads + 1;
    };
    QCoro::Task<QImage> capturing = captureCurrentFrame();
    QImage previous = co_await capturing;
    readInput();
    // Enough for a window that draws slowly, or that glides to where a
    // wheel click sends it; one that never settles (a video) gives its last
    // grab.
    for (int grabs = 1; grabs < (input.scrolled() ? scrolledGrabs : stillGrabs); ++grabs) {
        co_await QCoro::sleepFor(m_dependencies.settleTime);
        QCoro::Task<QImage> again = captureCurrentFrame();
        QImage frame = co_await again;
        readInput();
        // A caret that blinked between the two is no drawing under way; but
        // after scrolling, a spot that changed may be a thumb still gliding
        // over a blank page that shows nothing else of the move. A scroll
        // that does not show yet is not drawn yet, unless the page ends or
        // its rows repeat there, where it never shows.
        if (frame.size() == previous.size() && quietReads >= quietReadsToSettle) {
            const QRect changed = differingArea(previous, frame);
            const bool still = changed.isEmpty() || (!input.scrolled() && isSpot(changed));
            const bool shown = !input.scrolled() || m_lastFrame.isNull() || frame != m_lastFrame
                || grabs + 1 >= unshownScrollGrabs;
            if (still && shown)
                co_return frame;
        }
        previous = std::move(frame);
    }
    qCDebug(lcScrollCapture, "The region kept changing; taking its last picture");
    // Input still came, or the picture still moved: the frame may not show
    // all of the input yet.
    input.partlyShown = input.scrolled();
    co_return previous;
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
    if (!m_isCapturing || m_tickSession == m_session)
        co_return;
    const quint64 session = m_session;
    m_tickSession = session;
    // Every way out of the tick runs this: the next tick may take its frame.
    auto tickEnds = [this, session] {
        if (m_tickSession == session)
            m_tickSession = 0;
        emit frameProcessed();
    };

    // Input up to the last grab is in the frame.
    ScrollInput input = std::exchange(m_carriedInput, {});
    if (m_dependencies.input)
        input += m_dependencies.input->take();
    QImage frame;
    try {
        QCoro::Task<QImage> capturing = captureSettledFrame(input);
        frame = co_await capturing;
    } catch (const std::exception &error) {
        if (session == m_session) {
            qCCritical(lcScrollCapture, "Frame capture failed: %s", error.what());
            m_carriedInput = input;
        }
        tickEnds();
        co_return;
    }
    if (session != m_session) {
        qCDebug(lcScrollCapture, "A frame that came after its capture ended was dropped");
        tickEnds();
        co_return;
    }

    const double oldTotal = m_currentTotalHeight;
    m_lastFrame = frame;
    m_stitchingManager.addFrame(frame, input);
    std::optional<StitchResult> stitched;
    try {
        QCoro::Task<std::optional<StitchResult>> reading = m_dependencies.readStitch
            ? m_dependencies.readStitch(m_stitchingManager)
            : m_stitchingManager.getCurrentState();
        stitched = co_await reading;
    } catch (const std::exception &error) {
        // The frame is with the stitcher; the next reading tells where it went.
        if (session == m_session)
            qCCritical(lcScrollCapture, "Reading the stitched picture failed: %s", error.what());
        tickEnds();
        co_return;
    }
    if (session != m_session) {
        tickEnds();
        co_return;
    }
    if (stitched) {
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
    tickEnds();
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
    m_captureTimer.stop();
    // The frames left out the region's bottom rows, where the bar stands:
    // one last frame of the whole region, taken with our windows off it for
    // the moment, brings the rows under the page's end.
    if (m_underBar >= 1) {
        ScrollInput input = std::exchange(m_carriedInput, {});
        if (m_dependencies.input)
            input += m_dependencies.input->take();
        QImage whole;
        try {
            QCoro::Task<QImage> grabbing
                = m_dependencies.captureDisplay(m_displayID, m_captureRect.toQRectF().toAlignedRect());
            const QImage picture = co_await grabbing;
            whole = cut(picture, frameArea(picture, m_captureRect));
        } catch (const std::exception &error) {
            qCWarning(lcScrollCapture, "The region's bottom rows could not be taken: %s", error.what());
        }
        if (session != m_session)
            co_return std::nullopt;
        if (!whole.isNull())
            m_stitchingManager.finishStitching(whole, input);
    }
    if (m_dependencies.input)
        m_dependencies.input->stop();
    m_lastFrame = QImage();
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
    ++m_session;
    m_captureTimer.stop();
    if (m_dependencies.input)
        m_dependencies.input->stop();
    m_lastFrame = QImage();
    endPresentation();
    m_stitchingManager.reset();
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
