// Grabbing a whole 3840x2160 and 5120x2880 screen through the display capture
// layer (grabs that follow each other, grabs while an earlier picture is
// still in use, and a hot key's grab after a rest), against the floor on X11
// (the X server's own copy of the screen into a shared-memory segment that is
// already there, the pixels left as they come), Qt's own screen grab and a
// single-thread copy of the same bytes.
//
// Starts its own Xvfb of 5120x2880; each size is a screen at the top-left of
// it, described to the capture layer as a screen of its own.

#include "Percentile.h"

#include "fakes/FakeScreens.h"
#include "platform/X11DisplayCapture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <qcorotask.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace framelark;

namespace {

const QSize sizes[] = {{3840, 2160}, {5120, 2880}};

FakeScreens &screens()
{
    static FakeScreens fake([] {
        QList<ScreenInfo> list;
        DisplayID id = 1;
        for (const QSize size : sizes) {
            ScreenInfo s;
            s.id = id++;
            s.name = QStringLiteral("bench-%1x%2").arg(size.width()).arg(size.height());
            s.logicalGeometry = s.nativeGeometry = QRect(QPoint(0, 0), size);
            s.isPrimary = s.id == 1;
            list.append(s);
        }
        return list;
    }());
    return fake;
}

QSize sizeOf(const benchmark::State &state)
{
    return sizes[state.range(0)];
}

void report(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    state.SetBytesProcessed(state.iterations() * qint64(size.width()) * size.height() * 4);
}

enum class Held { Nothing, APicture };

void grabThroughLayer(benchmark::State &state, bool sharedMemory, Held held = Held::Nothing)
{
    X11DisplayCapture capture(screens());
    capture.setSharedMemoryAllowed(sharedMemory);
    const DisplayID id = DisplayID(state.range(0) + 1);
    // As for the floor, the memory is there before the timing starts: the
    // first grab of a process (fresh picture memory) is the session bench's
    // business; on a loaded machine it would otherwise be the only iteration.
    (void)QCoro::waitFor(capture.captureDisplay(id));
    // Grabs that follow each other find the memory the server writes into
    // ready, once it has been made between them.
    QElapsedTimer waited;
    waited.start();
    while (sharedMemory && !capture.sharedPictureReady() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A picture still in use (a card on the screen) has that memory: the
    // grabs go through the bands.
    std::optional<QImage> kept;
    if (held == Held::APicture)
        kept = QCoro::waitFor(capture.captureDisplay(id));
    for (auto _ : state) {
        std::optional<QImage> image = QCoro::waitFor(capture.captureDisplay(id));
        if (!image || image->size() != sizeOf(state))
            state.SkipWithError("wrong picture");
        benchmark::DoNotOptimize(image->constBits());
    }
    report(state);
}

void BM_DisplayCaptureLayer(benchmark::State &state)
{
    grabThroughLayer(state, true);
}

void BM_DisplayCaptureLayerWhileAPictureIsHeld(benchmark::State &state)
{
    grabThroughLayer(state, true, Held::APicture);
}

void BM_DisplayCaptureLayerGetImageOnly(benchmark::State &state)
{
    grabThroughLayer(state, false);
}

// The hot key's grab after the program gave its picture memory back at rest
// (lazily, see PictureMemory), from the moment a grab is expected to the
// picture: with the memory's pages still there (second argument 0), and
// with the system having taken them meanwhile (1), as a busy machine does
// within a minute. The shared pool's threads, which expire 30 s into a rest,
// are let go sooner here.
void BM_GrabAfterRest(benchmark::State &state)
{
    const bool taken = state.range(1) != 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int expiry = pool->expiryTimeout();
    pool->setExpiryTimeout(50);
    X11DisplayCapture capture(screens());
    capture.setIdleRelease(std::chrono::milliseconds(100));
    const DisplayID id = DisplayID(state.range(0) + 1);
    QList<double> times;
    // A grab, its picture dropped and the rest until the release; then the
    // pages of the block the picture lay in taken, when asked for. False
    // when that block was not the one given back lazily (the release keeps
    // the largest block it has).
    const auto rest = [&]() -> bool {
        std::optional<QImage> image = QCoro::waitFor(capture.captureDisplay(id));
        if (!image)
            return false;
        void *block = image->bits();
        const size_t bytes = (size_t(image->sizeInBytes()) + (size_t(2) << 20) - 1) & ~((size_t(2) << 20) - 1);
        image.reset();
        QElapsedTimer resting;
        resting.start();
        while ((capture.keptPictureBytes() > 0 || resting.elapsed() < 300) && resting.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return !taken || ::madvise(block, bytes, MADV_PAGEOUT) == 0;
    };
    for (auto _ : state) {
        int attempts = 0;
        while (!rest() && ++attempts < 5) { }
        if (attempts == 5) {
            const std::string error = std::string("the pages could not be taken: ") + std::strerror(errno);
            state.SkipWithError(error.c_str());
            break;
        }
        QElapsedTimer timer;
        timer.start();
        capture.expectGrab();
        const std::optional<QImage> image = QCoro::waitFor(capture.captureDisplay(id));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        times.append(double(timer.nsecsElapsed()) / 1e6);
        if (!image || image->size() != sizeOf(state))
            state.SkipWithError("wrong picture");
    }
    pool->setExpiryTimeout(expiry);
    state.counters["p50_ms"] = framelark::bench::percentile(times, 0.5);
    state.counters["p95_ms"] = framelark::bench::percentile(times, 0.95);
    state.SetLabel(QStringLiteral("%1x%2, pages %3")
                       .arg(sizeOf(state).width())
                       .arg(sizeOf(state).height())
                       .arg(taken ? QStringLiteral("taken") : QStringLiteral("kept"))
                       .toStdString());
}

void BM_BareSharedMemoryGetImage(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    const size_t bytes = size_t(size.width()) * size.height() * 4;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void *address = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    std::free(xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, false)));
    shmctl(id, IPC_RMID, nullptr);
    const auto grab = [&] {
        std::free(xcb_shm_get_image_reply(c,
            xcb_shm_get_image(c, root, 0, 0, quint16(size.width()), quint16(size.height()), ~0u,
                XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr));
    };
    // Both sides have the segment's pages before the timing starts.
    grab();
    std::memset(address, 0, bytes);
    grab();
    for (auto _ : state) {
        grab();
        benchmark::DoNotOptimize(address);
    }
    xcb_shm_detach(c, segment);
    xcb_disconnect(c);
    shmdt(address);
    report(state);
}

void BM_QScreenGrabWindow(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0, 0, 0, size.width(), size.height());
        if (pixmap.size() != size)
            state.SkipWithError("wrong picture");
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
    report(state);
}

void BM_MemcpySameBytes(benchmark::State &state)
{
    const QSize size = sizeOf(state);
    const size_t bytes = size_t(size.width()) * size.height() * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    report(state);
}

BENCHMARK(BM_BareSharedMemoryGetImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayCaptureLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabAfterRest)->Args({0, 0})->Args({0, 1})->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DisplayCaptureLayerWhileAPictureIsHeld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayCaptureLayerGetImageOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QScreenGrabWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpySameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Something on the screen besides black.
class Backdrop : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, Qt::darkCyan);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(QRect(0, 0, width(), height()), gradient);
    }
};

pid_t startXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "5120x2880x24", "-nolisten", "tcp", "-noreset",
            static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0)
        return -1;
    number[strcspn(number, "\n")] = 0;
    setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    const pid_t xvfb = startXvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    int status = 0;
    {
        QGuiApplication app(argc, argv);
        Backdrop backdrop;
        backdrop.setGeometry(0, 0, 5120, 2880);
        backdrop.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, &status, 0);
    return 0;
}
