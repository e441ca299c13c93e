#include "scroll/ScrollFrameTaker.h"

#include "capture/CaptureError.h"
#include "capture/CaptureManager.h"
#include "imaging/ImageRegistration.h"
#include "scroll/ScrollLogging.h"
#include "scroll/ScrollStitchingManager.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QThread>

#include <qcorofuture.h>
#include <qcorotimer.h>

#include <memory>
#include <utility>

namespace framelark {

namespace {

// Grabs a frame may take at most, while nothing scrolled and after
// scrolling; after this many, a scroll that still does not show is taken
// for one that never will.
constexpr int stillGrabs = 4;
constexpr int scrolledGrabs = 10;
constexpr int unshownScrollGrabs = 8;
// Grabs a frame may take while input still comes between each of them: the
// page does not hold still while the hand keeps turning the wheel, and
// waiting longer only lets it run further from the last frame. Each grab
// is a round through the server and two threads, which on a busy machine
// took a quarter of a second: four of them let a page scrolled at a brisk
// pace run further than the region is tall between two frames.
constexpr int turningGrabs = 2;
// Reads of the input in a row that must find none before two grabs that
// agree make a frame: the input has had a grab's time to show.
constexpr int quietReadsToSettle = 3;

} // namespace

ScrollFrameTaker::ScrollFrameTaker(Setup setup, QObject *receiver, std::function<void(const Tick &)> ticked)
    : m_setup(std::move(setup))
    , m_receiver(receiver)
    , m_ticked(std::move(ticked))
{ }

ScrollFrameTaker::~ScrollFrameTaker() = default;

template<typename T> QFuture<T> ScrollFrameTaker::onThread(std::function<QCoro::Task<T>()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work), promise] {
            // Started here and left to run: the task ends by fulfilling the
            // promise, however it ends.
            auto run = [](ScrollFrameTaker *taker, std::function<QCoro::Task<T>()> work,
                           std::shared_ptr<QPromise<T>> promise) -> QCoro::Task<void> {
                ++taker->m_working;
                try {
                    QCoro::Task<T> working = work();
                    promise->addResult(co_await working);
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
                taker->workEnded();
            };
            run(this, work, promise);
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<QImage> ScrollFrameTaker::begin(Capture capture, QImage frozenScreen)
{
    return onThread<QImage>([this, capture, frozenScreen]() -> QCoro::Task<QImage> {
        m_capture = capture;
        m_running = true;
        if (m_timer)
            m_timer->stop();
        m_lastFrame = QImage();
        m_carriedInput = {};
        QImage first;
        if (!frozenScreen.isNull()) {
            first = cut(frozenScreen, capture.grabbed, capture.screen);
        } else {
            // The input watch starts with the first frame: nothing to read.
            ScrollInput none;
            QCoro::Task<QImage> capturing = captureSettledFrame(none);
            first = co_await capturing;
        }
        // Ended, or another capture began, while the frame was taken.
        if (m_capture.session != capture.session)
            co_return QImage();
        m_lastFrame = first;
        m_setup.stitching->startStitching(first);
        co_return first;
    });
}

void ScrollFrameTaker::resume(quint64 session, QRect inputArea)
{
    QMetaObject::invokeMethod(
        this,
        [this, session, inputArea] {
            if (!m_running || m_capture.session != session)
                return;
            // Counted from the first frame on: what comes before it is in it.
            if (m_setup.input && !m_setup.input->start(inputArea))
                qCDebug(lcScrollCapture, "Scrolling input is not watched");
            if (!m_timer) {
                m_timer = new QTimer(this);
                m_timer->setInterval(m_setup.captureInterval);
                connect(m_timer, &QTimer::timeout, this, &ScrollFrameTaker::timedTick);
            }
            m_tickOwed = false;
            m_timer->start();
        },
        Qt::QueuedConnection);
}

void ScrollFrameTaker::timedTick()
{
    // A tick that outlasts the timer's interval is followed by the next one
    // at once, not at the next timeout: frames come as often as they can be
    // had, up to one an interval.
    if (isFrameInFlight()) {
        m_tickOwed = true;
        return;
    }
    auto run = [](ScrollFrameTaker *taker) -> QCoro::Task<void> {
        ++taker->m_working;
        QCoro::Task<Tick> ticking = taker->tick(true);
        const Tick done = co_await ticking;
        if (done.outcome != Tick::Outcome::skipped && done.outcome != Tick::Outcome::joining)
            QMetaObject::invokeMethod(
                taker->m_receiver, [ticked = taker->m_ticked, done] { ticked(done); }, Qt::QueuedConnection);
        if (std::exchange(taker->m_tickOwed, false) && taker->m_running && taker->m_timer->isActive()) {
            taker->m_timer->start();
            QMetaObject::invokeMethod(taker, &ScrollFrameTaker::timedTick, Qt::QueuedConnection);
        }
        taker->workEnded();
    };
    run(this);
}

QFuture<ScrollInput> ScrollFrameTaker::end(quint64 session, bool discard)
{
    return onThread<ScrollInput>([this, session, discard]() -> QCoro::Task<ScrollInput> {
        // Frames still on their way belong to no capture from here on.
        m_capture.session = session;
        m_running = false;
        m_tickOwed = false;
        if (m_timer)
            m_timer->stop();
        m_lastFrame = QImage();
        // After any frame this thread handed over.
        if (discard)
            m_setup.stitching->reset();
        ScrollInput unshown = std::exchange(m_carriedInput, {});
        if (m_setup.input) {
            unshown += m_setup.input->take();
            m_setup.input->stop();
        }
        co_return unshown;
    });
}

QFuture<QImage> ScrollFrameTaker::grabPart(Capture capture, Rect part)
{
    return onThread<QImage>([this, capture, part] { return grab(capture, part); });
}

void ScrollFrameTaker::close()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closing = true;
            m_running = false;
            if (m_timer)
                m_timer->stop();
            if (m_setup.input)
                m_setup.input->stop();
            ++m_working;
            workEnded();
        },
        Qt::QueuedConnection);
}

void ScrollFrameTaker::workEnded()
{
    if (--m_working > 0 || !m_closing)
        return;
    m_lastFrame = QImage();
    m_setup.captureDisplay = {};
    thread()->quit();
}

QFuture<ScrollFrameTaker::Tick> ScrollFrameTaker::tickNow()
{
    return onThread<Tick>([this] { return tick(false); });
}

QImage ScrollFrameTaker::cut(const QImage &screenPicture, Rect part, const std::optional<ScreenInfo> &screen)
{
    if (screenPicture.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    std::optional<QRect> screenFrame;
    if (screen)
        screenFrame = screen->logicalGeometry;
    // The part of the region on its screen, as a region capture keeps it.
    const CaptureManager::CropArea area = CaptureManager::cropArea(
        screenPicture.size(), screenPicture.deviceIndependentSize(), part, screenFrame);
    QImage frame = screenPicture.copy(area.pixels);
    if (frame.isNull())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    frame.setDevicePixelRatio(area.scale);
    return frame;
}

QCoro::Task<QImage> ScrollFrameTaker::grab(Capture capture, Rect part)
{
    if (!capture.screen)
        throw CaptureError::displayNotFound();
    const ScreenInfo &screen = *capture.screen;
    // Only the region's pixels are read, several times a tick: at 3840x2160
    // the whole screen is three times the pixels of a large region, for the
    // server to copy and for this process to take in and let go.
    const CaptureManager::CropArea area = CaptureManager::cropArea(
        screen.nativeGeometry.size(), screen.logicalGeometry.size(), part, screen.logicalGeometry);
    QCoro::Task<QImage> grabbing = m_setup.captureDisplay(screen, area.pixels);
    QImage frame = co_await grabbing;
    if (frame.isNull() || frame.size() != area.pixels.size())
        throw CaptureError::captureFailed(CaptureError::noBitmap());
    frame.setDevicePixelRatio(area.scale);
    co_return frame;
}

QCoro::Task<QImage> ScrollFrameTaker::captureCurrentFrame()
{
    return grab(m_capture, m_capture.grabbed);
}

QCoro::Task<QImage> ScrollFrameTaker::captureSettledFrame(ScrollInput &input)
{
    // A program shows a wheel click or a key some time after the server
    // sent it (a browser glides to where it sends the page, and starts only
    // once its renderer has the event), and input keeps coming while the
    // frame is taken: the frame goes with all the input read up to its last
    // grab, and is taken only once that input has had time to show.
    int quietReads = input.scrolled() ? 0 : 1;
    auto readInput = [&] {
        const ScrollInput more = m_setup.input ? m_setup.input->take() : ScrollInput {};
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
        co_await QCoro::sleepFor(m_setup.settleTime);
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
        if (input.scrolled() && quietReads == 0 && grabs + 1 >= turningGrabs)
            break;
    }
    qCDebug(lcScrollCapture, "The region kept changing or scrolling; taking its last picture");
    // Input still came, or the picture still moved: the frame may not show
    // all of the input yet.
    input.partlyShown = input.scrolled();
    co_return previous;
}

QCoro::Task<ScrollFrameTaker::Tick> ScrollFrameTaker::tick(bool pipelined)
{
    const quint64 session = m_capture.session;
    Tick done;
    done.session = session;
    quint64 idle = 0;
    if (!m_running || !m_tickSession.compare_exchange_strong(idle, session))
        co_return done;
    // Every way out of the tick runs this: the next tick may take its frame.
    struct TickEnds {
        std::atomic<quint64> &inFlight;
        ~TickEnds() { inFlight = 0; }
    } tickEnds {m_tickSession};

    QElapsedTimer took;
    took.start();
    // Input up to the last grab is in the frame.
    ScrollInput input = std::exchange(m_carriedInput, {});
    if (m_setup.input)
        input += m_setup.input->take();
    QImage frame;
    try {
        QCoro::Task<QImage> capturing = captureSettledFrame(input);
        frame = co_await capturing;
    } catch (const std::exception &error) {
        if (session == m_capture.session)
            m_carriedInput = input;
        done.outcome = Tick::Outcome::failed;
        done.error = QString::fromUtf8(error.what());
        co_return done;
    }
    if (session != m_capture.session) {
        done.outcome = Tick::Outcome::dropped;
        co_return done;
    }
    m_lastFrame = frame;
    qCDebug(lcScrollCapture, "Frame taken in %lld ms", took.elapsed());
    // One frame at most waits for the stitcher: the frame before is joined
    // first.
    if (QFuture<void> joining = m_joining; !joining.isFinished())
        co_await joining;
    if (session != m_capture.session) {
        done.outcome = Tick::Outcome::dropped;
        co_return done;
    }
    m_setup.stitching->addFrame(frame, input);
    if (!pipelined) {
        QCoro::Task<Tick> reading = readJoined(done);
        co_return co_await reading;
    }
    // The next frame is taken while the stitcher joins this one (on a busy
    // machine that takes as long as the frame did): its tick is handed on
    // once joined.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_joining = promise->future();
    auto join = [](ScrollFrameTaker *taker, Tick done, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<void> {
        ++taker->m_working;
        QCoro::Task<Tick> reading = taker->readJoined(done);
        const Tick joined = co_await reading;
        QMetaObject::invokeMethod(
            taker->m_receiver, [ticked = taker->m_ticked, joined] { ticked(joined); }, Qt::QueuedConnection);
        promise->finish();
        taker->workEnded();
    };
    join(this, done, promise);
    done.outcome = Tick::Outcome::joining;
    co_return done;
}

QCoro::Task<ScrollFrameTaker::Tick> ScrollFrameTaker::readJoined(Tick done)
{
    try {
        QCoro::Task<std::optional<StitchResult>> reading
            = m_setup.readStitch ? m_setup.readStitch(*m_setup.stitching) : m_setup.stitching->getCurrentState();
        done.stitched = co_await reading;
        done.outcome = Tick::Outcome::read;
    } catch (const std::exception &error) {
        // The frame is with the stitcher; the next reading tells where it went.
        done.outcome = Tick::Outcome::unread;
        done.error = QString::fromUtf8(error.what());
    }
    co_return done;
}

} // namespace framelark
