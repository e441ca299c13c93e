// Opening a large capture history and recording one more full-size capture.
#include "BenchMain.h"
#include "GeneratedHistory.h"
#include "history/HistoryIndex.h"
#include "history/HistoryStorageService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace framelark;
using framelark::bench::generatedItems;

namespace {

constexpr int storeSize = 10000;

// A folder holding a store of `storeSize` items (their index only).
struct LargeStore {
    QTemporaryDir dir;
    QString root;
    QByteArray index;

    LargeStore()
    {
        root = dir.path() + QStringLiteral("/Framelark/History");
        QDir().mkpath(root);
        index = HistoryIndex::encode(generatedItems(storeSize));
        QFile file(root + QStringLiteral("/index.json"));
        file.open(QIODevice::WriteOnly);
        file.write(index);
    }
};

HistoryStorageService::Options optionsFor(const QString &root)
{
    HistoryStorageService::Options options;
    options.rootPath = root;
    options.historyEnabled = [] { return true; };
    return options;
}

// Something like a desktop: flat panels, text-like detail, a photo-like area.
QImage screenshotLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xf2, 0xf5));
    QPainter painter(&image);
    QRandomGenerator random(7);
    painter.fillRect(0, 0, width, 64, QColor(0x2b, 0x2d, 0x42));
    for (int y = 120; y < height - 40; y += 28) {
        for (int x = 80; x < width / 2; x += 9 + random.bounded(30))
            painter.fillRect(x, y, 4 + random.bounded(20), 12, QColor(0x33, 0x33, 0x33));
    }
    QLinearGradient gradient(width / 2, 0, width, height);
    gradient.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    gradient.setColorAt(1, QColor(0xff, 0xa7, 0x26));
    painter.fillRect(width / 2 + 40, 120, width / 2 - 80, height - 240, gradient);
    painter.end();
    return image;
}

// The most memory the process has held since the peak was last reset.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.captured(1).toDouble() / 1024;
}

void BM_ParseIndexWithQJsonDocument(benchmark::State &state)
{
    LargeStore store;
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(store.index);
        benchmark::DoNotOptimize(document);
    }
    state.counters["index_bytes"] = double(store.index.size());
}
BENCHMARK(BM_ParseIndexWithQJsonDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenStoreOf10000Items(benchmark::State &state)
{
    LargeStore store;
    for (auto _ : state) {
        auto service = std::make_unique<HistoryStorageService>(optionsFor(store.root));
        benchmark::DoNotOptimize(service->items().size());
        state.PauseTiming();
        if (service->items().size() != storeSize)
            state.SkipWithError("items lost");
        service.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStoreOf10000Items)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a damaged index costs at start: the time the main thread spends on
// it and the peak memory, for files of 50 MB that are nothing but open
// braces, empty objects, or an array of small numbers.
void BM_DecodeDamagedIndex(benchmark::State &state)
{
    const qsizetype size = 50 << 20;
    QByteArray data;
    switch (state.range(0)) {
    case 0:
        data = QByteArray(size, '{');
        state.SetLabel("open braces");
        break;
    case 1:
        data = QByteArray("{}").repeated(size / 2);
        state.SetLabel("empty objects");
        break;
    default:
        data = "[" + QByteArray("0,").repeated(size / 2) + "{";
        state.SetLabel("small numbers");
    }
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = peakMemoryMb();
    for (auto _ : state) {
        const HistoryIndex::Decoded decoded = HistoryIndex::decode(data);
        benchmark::DoNotOptimize(decoded.items.size());
    }
    state.counters["peak_growth_mb"] = peakMemoryMb() - before;
}
BENCHMARK(BM_DecodeDamagedIndex)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Records one 5120x2880 capture into the large store and waits until its PNG
// and the index are on disk. A zero-interval timer measures the longest time
// the main thread was kept from its event loop meanwhile.
void BM_RecordCaptureInto10000Items(benchmark::State &state)
{
    LargeStore store;
    const QImage image = screenshotLike(5120, 2880);
    HistoryStorageService service(optionsFor(store.root));
    qint64 worstBlockNs = 0;

    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 worst = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - lastTick);
            lastTick = now;
        });
        bool done = false;
        std::optional<QUuid> id;
        clock.start();
        ticker.start();
        auto task = [&]() -> QCoro::Task<void> {
            id = co_await service.addItem(
                image, QDateTime::currentDateTime(), CaptureMode::fullscreen(1), {0, 0, 2560, 1440});
            done = true;
        }();
        // The time until addItem first gives the loop back counts too.
        worst = std::max(worst, clock.nsecsElapsed() - lastTick);
        lastTick = clock.nsecsElapsed();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        ticker.stop();
        worst = std::max(worst, clock.nsecsElapsed() - lastTick);
        if (!id)
            state.SkipWithError("capture not recorded");
        worstBlockNs = std::max(worstBlockNs, worst);
    }
    state.counters["main_thread_max_block_ms"] = double(worstBlockNs) / 1e6;
    state.counters["items"] = double(service.items().size());
}
BENCHMARK(BM_RecordCaptureInto10000Items)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return framelark::bench::runBenchmarks(argc, argv);
}
