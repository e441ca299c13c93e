// Deleting thousands of captures from a real store (an index, a PNG and a
// thumbnail per capture): all 10,000 through the panel's "Delete Selected",
// and the launch-time cleanup of 5,680 expired ones. The process takes
// memory as the program does, with glibc's own settings (bench/process_memory
// compares them with others).
#include "BenchMain.h"
#include "history/HistoryCleanupService.h"
#include "history/HistoryIndex.h"
#include "history/HistoryStorageService.h"
#include "history/HistoryViewModel.h"
#include "platform/ImageCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace framelark;

namespace {

constexpr int storeSize = 10000;
constexpr int expiredAtLaunch = 5680;
const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// A store of `storeSize` captures, one a minute back from `now`, the oldest
// `expired` of them more than 30 days old.
struct RealStore {
    QTemporaryDir dir;
    QString root;

    explicit RealStore(int expired = 0)
    {
        root = dir.path() + QStringLiteral("/Framelark/History");
        QDir().mkpath(root + QStringLiteral("/images"));
        QDir().mkpath(root + QStringLiteral("/thumbnails"));
        QImage picture(96, 64, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x66, 0x99));
        const QByteArray png = encodePng(picture)->toByteArray();
        const QByteArray jpeg = encodeJpeg(picture, 0.8)->toByteArray();
        QList<HistoryItem> items;
        items.reserve(storeSize);
        const int recent = storeSize - expired;
        for (int i = 0; i < storeSize; ++i) {
            HistoryItem item;
            item.id = QUuid::createUuid();
            item.filename = HistoryItem::filenameFor(item.id);
            item.capturedAt = i < recent ? now.addSecs(-qint64(i) * 60 * 4) : now.addDays(-31).addSecs(-qint64(i) * 60);
            item.rectWidth = 96;
            item.rectHeight = 64;
            item.fileSize = png.size();
            write(root + QStringLiteral("/images/") + item.filename, png);
            write(root + QStringLiteral("/thumbnails/") + item.thumbnailFilename(), jpeg);
            items.append(item);
        }
        write(root + QStringLiteral("/index.json"), HistoryIndex::encode(items));
    }

    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    }
    qsizetype imagesLeft() const { return QDir(root + QStringLiteral("/images")).count() - 2; }
};

HistoryStorageService::Options optionsFor(const QString &root)
{
    HistoryStorageService::Options options;
    options.rootPath = root;
    options.historyEnabled = [] { return true; };
    return options;
}

// How long the main thread is kept from its event loop by one call, and how
// long until the store has the result on disk.
struct Timing {
    double mainThreadMs = 0;
    double onDiskMs = 0;
};

template<typename Call> Timing timeDeletion(HistoryStorageService &store, Call call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    Timing timing;
    timing.mainThreadMs = double(clock.nsecsElapsed()) / 1e6;
    store.flush();
    timing.onDiskMs = double(clock.nsecsElapsed()) / 1e6;
    return timing;
}

void report(benchmark::State &state, const Timing &worst)
{
    state.counters["main_thread_ms"] = worst.mainThreadMs;
    state.counters["on_disk_ms"] = worst.onDiskMs;
}

// "Select All" and "Delete Selected" on a panel that lists all 10,000.
void BM_DeleteSelected10000(benchmark::State &state)
{
    Timing worst;
    for (auto _ : state) {
        state.PauseTiming();
        auto files = std::make_unique<RealStore>();
        auto store = std::make_unique<HistoryStorageService>(optionsFor(files->root));
        auto model = std::make_unique<HistoryViewModel>(*store, HistoryViewModel::Actions {});
        model->loadItems();
        QSet<QUuid> all;
        for (const HistoryItem &item : store->items())
            all.insert(item.id);
        model->setSelectionMode(true);
        model->setSelectedIds(all);
        state.ResumeTiming();
        const Timing timing = timeDeletion(*store, [&] { model->deleteSelected(); });
        state.PauseTiming();
        if (!store->items().isEmpty() || files->imagesLeft() != 0)
            state.SkipWithError("captures left behind");
        worst.mainThreadMs = std::max(worst.mainThreadMs, timing.mainThreadMs);
        worst.onDiskMs = std::max(worst.onDiskMs, timing.onDiskMs);
        model.reset();
        store.reset();
        files.reset();
        state.ResumeTiming();
    }
    report(state, worst);
}
BENCHMARK(BM_DeleteSelected10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The cleanup at launch, 30 days kept, over a store whose oldest 5,680
// captures have expired.
void BM_LaunchCleanupOf5680Expired(benchmark::State &state)
{
    Timing worst;
    for (auto _ : state) {
        state.PauseTiming();
        auto files = std::make_unique<RealStore>(expiredAtLaunch);
        auto store = std::make_unique<HistoryStorageService>(optionsFor(files->root));
        state.ResumeTiming();
        const Timing timing
            = timeDeletion(*store, [&] { HistoryCleanupService::cleanupExpiredItems(*store, 30, now); });
        state.PauseTiming();
        if (store->items().size() != storeSize - expiredAtLaunch || files->imagesLeft() != store->items().size())
            state.SkipWithError("wrong captures deleted");
        worst.mainThreadMs = std::max(worst.mainThreadMs, timing.mainThreadMs);
        worst.onDiskMs = std::max(worst.onDiskMs, timing.onDiskMs);
        store.reset();
        files.reset();
        state.ResumeTiming();
    }
    report(state, worst);
}
BENCHMARK(BM_LaunchCleanupOf5680Expired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A thousand of the 10,000, each deleted by a call of its own, as holding
// the Delete key down does: every deletion still copies the list once (it is
// shared with the snapshot being written), which is where the allocation
// settings show most.
void BM_DeleteOneByOne1000Of10000(benchmark::State &state)
{
    Timing worst;
    for (auto _ : state) {
        state.PauseTiming();
        auto files = std::make_unique<RealStore>();
        auto store = std::make_unique<HistoryStorageService>(optionsFor(files->root));
        QList<QUuid> ids;
        for (const HistoryItem &item : store->items().first(1000))
            ids.append(item.id);
        state.ResumeTiming();
        const Timing timing = timeDeletion(*store, [&] {
            for (const QUuid &id : std::as_const(ids))
                store->deleteItem(id);
        });
        state.PauseTiming();
        if (store->items().size() != storeSize - 1000 || files->imagesLeft() != store->items().size())
            state.SkipWithError("wrong captures deleted");
        worst.mainThreadMs = std::max(worst.mainThreadMs, timing.mainThreadMs);
        worst.onDiskMs = std::max(worst.onDiskMs, timing.onDiskMs);
        store.reset();
        files.reset();
        state.ResumeTiming();
    }
    report(state, worst);
}
BENCHMARK(BM_DeleteOneByOne1000Of10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A line per deleted capture would be most of what is timed.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=false\nframelark.*.info=false"));
    return framelark::bench::runBenchmarks(argc, argv);
}
