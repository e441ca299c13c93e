#include "platform/X11DisplayCapture.h"

#include "platform/PlatformError.h"
#include "platform/PlatformLogging.h"
#include "platform/ProcessMemory.h"
#include "platform/SerialWorker.h"
#include "platform/X11ImageGrabber.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <mutex>

namespace framelark {

namespace {

// `part` of a screen (native pixels from its top-left corner) in root
// pixels, within the screen.
QRect rootAreaOf(const ScreenInfo &screen, QRect part)
{
    return part.translated(screen.nativeGeometry.topLeft()) & screen.nativeGeometry;
}

} // namespace

// Readies the grabber's shared picture a step at a time on the worker, each
// step a job of its own, so that a grab asked for meanwhile goes first.
// Started from whichever thread frees a picture; steps stop once the capture
// is gone.
struct X11DisplayCapture::Preparation : std::enable_shared_from_this<Preparation> {
    std::mutex mutex;
    QThreadPool *worker = nullptr;
    std::weak_ptr<X11ImageGrabber> grabber;
    bool running = false;
    // Main thread: the pause after a picture went before the steps begin.
    QTimer *pause = nullptr;

    // From any thread: the steps begin once the pause has run out.
    void startAfterPause()
    {
        std::lock_guard lock(mutex);
        if (!worker || !pause)
            return;
        // Under the lock: stop() comes before the timer goes, and the call
        // queued for it goes with it.
        QMetaObject::invokeMethod(pause, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }

    void start()
    {
        std::lock_guard lock(mutex);
        if (!worker || running)
            return;
        running = true;
        post();
    }

    void post()
    {
        worker->start([self = shared_from_this()] { self->step(); });
    }

    void step()
    {
        const std::shared_ptr<X11ImageGrabber> g = grabber.lock();
        const bool more = g && g->prepareSharedPicture();
        std::lock_guard lock(mutex);
        running = more && worker;
        if (running)
            post();
    }

    void stop()
    {
        std::lock_guard lock(mutex);
        worker = nullptr;
        pause = nullptr;
    }
};

X11DisplayCapture::X11DisplayCapture(const Screens &screens, BandsAtRest bandsAtRest)
    : m_screens(screens)
    , m_worker(std::make_unique<QThreadPool>())
    , m_memoryWorker(std::make_unique<QThreadPool>())
    , m_grabber(std::make_shared<X11ImageGrabber>())
    , m_preparation(std::make_shared<Preparation>())
{
    m_worker->setMaxThreadCount(1);
    m_memoryWorker->setMaxThreadCount(1);
    // Their threads stay while the program idles: made again at the first
    // hot key after a rest, they held its grab up by about 2 ms.
    m_worker->setExpiryTimeout(-1);
    m_memoryWorker->setExpiryTimeout(-1);
    m_preparation->worker = m_worker.get();
    m_preparation->grabber = m_grabber;
    m_preparation->pause = &m_preparationPause;
    // Once a picture has gone and grabs may follow, the memory the server
    // writes the next one into is made ready meanwhile; not at once, though.
    // A picture goes as its capture is handed on (the region selector's
    // frozen screen, say), just when the card that shows the capture is
    // being made, and every request of the card waits behind the server's
    // page faults in that memory (a first card took twice as long).
    m_preparationPause.setSingleShot(true);
    m_preparationPause.setInterval(std::chrono::milliseconds(300));
    QObject::connect(&m_preparationPause, &QTimer::timeout, [preparation = m_preparation] { preparation->start(); });
    m_grabber->setOnPictureKept([preparation = m_preparation] { preparation->startAfterPause(); });
    (void)QtConcurrent::run(m_worker.get(), [grabber = m_grabber] { grabber->prepare(); });
    // A tray program waits long between grabs: it holds no screen-sized
    // memory meanwhile. Not too soon, though: captures often come a quarter
    // of a minute apart (one pasted, the next taken), and until the release
    // each lands in the screen-sized shared picture the server writes
    // itself; a tray program that kept that for good would hold a screen's
    // worth (33 MB at 3840x2160) while idle. One picture's memory is given
    // back lazily rather than unmapped: memory taken afresh costs the next
    // hot key 25 to 55 ms once the system has handed it on (a virtual
    // machine gives free memory back to its host within seconds, and the
    // host must find a 3840x2160 screen's pages again), memory given back
    // lazily well under a millisecond, and what the system took of it in the
    // meantime no more than fresh memory (bench/fresh_memory).
    m_idleRelease.setSingleShot(true);
    m_idleRelease.setInterval(std::chrono::seconds(30));
    QObject::connect(&m_idleRelease, &QTimer::timeout, [worker = m_worker.get(), grabber = m_grabber, bandsAtRest] {
        (void)QtConcurrent::run(worker, [grabber, bandsAtRest] {
            grabber->releasePictureMemory();
            if (bandsAtRest == BandsAtRest::givenBack)
                grabber->releaseBandPages();
            // What the captures' cards and files took from the heap goes too,
            // and the pages of the libraries' code they brought in.
            ProcessMemory::giveBackFreeMemory();
            const qint64 released = ProcessMemory::giveBackLibraryPagesSinceIdle();
            qCDebug(lcPlatform, "At rest: %lld KiB of library pages let go", static_cast<long long>(released));
        });
    });
}

qsizetype X11DisplayCapture::keptPictureBytes() const
{
    return runOnWorker(*m_worker, [this] { return m_grabber->keptPictureBytes(); });
}

qsizetype X11DisplayCapture::residentSharedBytes() const
{
    return runOnWorker(*m_worker, [this] { return m_grabber->residentSharedBytes(); });
}

X11DisplayCapture::~X11DisplayCapture()
{
    m_preparation->stop();
    m_memoryWorker->waitForDone();
    m_worker->waitForDone();
}

bool X11DisplayCapture::sharedPictureReady() const
{
    return runOnWorker(*m_worker, [this] { return m_grabber->sharedPictureReady(); });
}

void X11DisplayCapture::setSharedMemoryAllowed(bool allowed)
{
    runOnWorker(*m_worker, [this, allowed] { m_grabber->setSharedMemoryAllowed(allowed); });
}

void X11DisplayCapture::setPartsInOneMoment(bool oneMoment)
{
    runOnWorker(*m_worker, [this, oneMoment] { m_grabber->setPartsHeldWhole(oneMoment); });
}

void X11DisplayCapture::expectGrab()
{
    QSize largest;
    for (const ScreenInfo &screen : m_screens.screens())
        if (qint64(screen.nativeGeometry.width()) * screen.nativeGeometry.height()
            > qint64(largest.width()) * largest.height())
            largest = screen.nativeGeometry.size();
    if (largest.isEmpty())
        return;
    m_idleRelease.start();
    if (m_reservingMemory.isFinished()) {
        m_reservingMemory = QtConcurrent::run(
            m_memoryWorker.get(), [grabber = m_grabber, largest] { grabber->reservePictureMemory(largest); });
        // The grab waits for the memory only, not for its pages.
        (void)QtConcurrent::run(m_memoryWorker.get(), [grabber = m_grabber] { grabber->bringInPictureMemory(); });
    }
    (void)QtConcurrent::run(m_worker.get(), [grabber = m_grabber, largest] { grabber->readyForGrab(largest); });
}

void X11DisplayCapture::expectGrabOfPart(DisplayID id, QRect part)
{
    const std::optional<ScreenInfo> screen = m_screens.screen(id);
    if (!screen)
        return;
    const QSize size = rootAreaOf(*screen, part).size();
    if (size.isEmpty())
        return;
    m_idleRelease.start();
    m_reservingPart = QtConcurrent::run(
        m_memoryWorker.get(), [grabber = m_grabber, size] { grabber->reservePartMemory(size); });
}

QCoro::Task<std::optional<QImage>> X11DisplayCapture::captureDisplay(DisplayID id)
{
    return grab(id, std::nullopt);
}

QCoro::Task<std::optional<QImage>> X11DisplayCapture::captureDisplayPart(DisplayID id, QRect part)
{
    return grab(id, part);
}

QCoro::Task<std::optional<QImage>> X11DisplayCapture::grab(DisplayID id, std::optional<QRect> part)
{
    const std::optional<ScreenInfo> screen = m_screens.screen(id);
    if (!screen)
        co_return std::nullopt;
    auto grabber = m_grabber;
    const QRect area = part ? rootAreaOf(*screen, *part) : screen->nativeGeometry;
    const bool wholeScreen = !part;
    // The picture comes back through a slot of its own rather than as the
    // future's result, which would keep a copy (and its memory) alive after
    // the caller dropped the picture. The future is made
    // outside the co_await: g++ 12 mishandles a lambda temporary inside one.
    // The picture's memory first, if it is being made ready.
    if (QFuture<void> reserving = wholeScreen ? m_reservingMemory : m_reservingPart; !reserving.isFinished())
        co_await reserving;
    auto slot = std::make_shared<X11ImageGrabber::Result>();
    QFuture<void> future = QtConcurrent::run(m_worker.get(), [grabber, area, wholeScreen, slot] {
        *slot = wholeScreen ? grabber->grabRoot(area) : grabber->grabRootPart(area);
    });
    co_await future;
    X11ImageGrabber::Result result = std::move(*slot);
    slot.reset();
    m_idleRelease.start();
    if (auto *error = std::get_if<QString>(&result))
        throw PlatformError(*error);
    QImage image = std::get<QImage>(std::move(result));
    image.setDevicePixelRatio(screen->devicePixelRatio);
    co_return image;
}

} // namespace framelark
