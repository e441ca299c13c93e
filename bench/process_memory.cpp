// How allocation settings serve the program's large, short-lived
// allocations other than the screen pictures (which have memory of their
// own): a history index of 10,000 captures written and read as JSON, the list
// of its items copied at each change, pictures that are not screen-sized
// (crops, scaled copies), and screen-sized pictures made through the heap (an
// editor's renders). bench/history_delete does the same for deleting
// thousands of captures. Each workload runs in a fresh process under each of:
// - plain: glibc as it comes, as the program runs;
// - threshold: blocks from 1 MiB up mapped on their own (a fixed
//   M_MMAP_THRESHOLD);
// - hugepages: glibc's transparent huge pages for the heap and its mappings
//   (glibc.malloc.hugetlb=1, which glibc reads only when a process starts);
// - both: the last two together.
// The settings take turns, --rounds times (3 by default). Reported per
// setting: the median time, the memory at rest (MemoryAtRest.h) once the
// workload has freed everything, and after the heap's free memory went back
// (as the program does when idle).
//
//   build/bench/framelark_bench_process_memory [--rounds 3]

#include "GeneratedHistory.h"
#include "MemoryAtRest.h"

#include "history/HistoryIndex.h"
#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

using namespace framelark;

namespace {

constexpr const char *childArgument = "--workload";
int rounds = 3;

struct Setting {
    const char *name;
    // GLIBC_TUNABLES for the child.
    const char *tunables;
};

const Setting settings[] = {
    {"plain", ""},
    {"threshold", "glibc.malloc.mmap_threshold=1048576"},
    {"hugepages", "glibc.malloc.hugetlb=1"},
    {"both", "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=1048576"},
};

double residentMiB()
{
    return bench::memoryOf(0).atRest();
}

// The workloads, run in the child. Each frees what it made before it
// returns.
void indexJson()
{
    const QList<HistoryItem> items = bench::generatedItems(10000);
    for (int i = 0; i < 20; ++i) {
        const QByteArray json = HistoryIndex::encode(items);
        benchmark::DoNotOptimize(HistoryIndex::decode(json).items.size());
    }
}

void listCopies()
{
    QList<HistoryItem> items = bench::generatedItems(10000);
    for (int i = 0; i < 2000; ++i) {
        // A change copies the list and drops one entry, as an owner of an
        // immutable list does.
        QList<HistoryItem> changed = items;
        changed.removeAt(i % changed.size());
        items = changed;
    }
}

void pictures()
{
    const QSize sizes[] = {{800, 600}, {1200, 800}, {1600, 1000}, {1920, 1080}, {640, 400}, {2400, 1350}};
    for (int i = 0; i < 300; ++i) {
        QImage picture(sizes[i % 6], QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(i % 255, 90, 160));
        const QImage small = picture.scaled(480, 270, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage crop = picture.copy(10, 10, picture.width() / 2, picture.height() / 2);
        benchmark::DoNotOptimize(small.constBits());
        benchmark::DoNotOptimize(crop.constBits());
    }
}

void screenPictures()
{
    for (int i = 0; i < 20; ++i) {
        QImage render(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        render.fill(Qt::white);
        QPainter painter(&render);
        painter.fillRect(100, 100, 2000, 1000, QColor(20, 120, 200, 128));
        painter.end();
        const QImage copy = render.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

const std::map<QString, std::function<void()>> &workloads()
{
    static const std::map<QString, std::function<void()>> all {
        {QStringLiteral("index-json"), indexJson},
        {QStringLiteral("list-copies"), listCopies},
        {QStringLiteral("pictures"), pictures},
        {QStringLiteral("screen-pictures"), screenPictures},
    };
    return all;
}

int runChild(const QString &workload)
{
    const auto found = workloads().find(workload);
    if (found == workloads().end())
        return 2;
    QElapsedTimer timer;
    timer.start();
    found->second();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double after = residentMiB();
    ProcessMemory::giveBackFreeMemory();
    std::printf("RESULT %.2f %.1f %.1f\n", ms, after, residentMiB());
    return 0;
}

struct Figures {
    QList<double> ms;
    QList<double> after;
    QList<double> trimmed;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void BM_Workload(benchmark::State &state, const char *workload)
{
    std::map<QString, Figures> figures;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (const Setting &setting : settings) {
                QProcess child;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(setting.tunables));
                child.setProcessEnvironment(environment);
                child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(childArgument), QString::fromLatin1(workload)});
                child.waitForFinished(600000);
                const QStringList fields
                    = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ', Qt::SkipEmptyParts);
                if (fields.size() != 4 || fields.first() != QLatin1String("RESULT")) {
                    state.SkipWithError("the workload failed");
                    return;
                }
                Figures &f = figures[QString::fromLatin1(setting.name)];
                f.ms.append(fields[1].toDouble());
                f.after.append(fields[2].toDouble());
                f.trimmed.append(fields[3].toDouble());
            }
        }
    }
    for (const Setting &setting : settings) {
        const Figures &f = figures[QString::fromLatin1(setting.name)];
        const std::string name = setting.name;
        state.counters[name + "_ms"] = median(f.ms);
        state.counters[name + "_rss_MiB"] = median(f.after);
        state.counters[name + "_trimmed_MiB"] = median(f.trimmed);
        std::fprintf(stderr, "%-16s %-10s %9.1f ms  at rest after %7.1f MiB, trimmed %7.1f MiB   (ms: %s)\n", workload,
            setting.name, median(f.ms), median(f.after), median(f.trimmed),
            qPrintable([&] {
                QStringList all;
                for (double ms : f.ms)
                    all << QString::number(ms, 'f', 0);
                return all.join(u' ');
            }()));
    }
}

BENCHMARK_CAPTURE(BM_Workload, index_json, "index-json")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, list_copies, "list-copies")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, pictures, "pictures")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workload, screen_pictures, "screen-pictures")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], childArgument) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLatin1(argv[2]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
