// Memory of the running program at rest (resident memory less what it freed
// lazily, see MemoryAtRest.h): started from the build with a system tray to
// dock into, measured once its icon is docked and it has settled. Where it goes (the program's own heap, other anonymous memory, each
// library's resident pages) is printed on standard error. Needs an X server:
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_idle_memory
#include "MemoryAtRest.h"

#include "app/TrayHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// KiB at rest per mapped file (anonymous mappings as "[anonymous]", the heap
// as "[heap]"), largest first, from /proc/<pid>/smaps.
void printResidentBreakdown(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::map<QString, qint64> byName;
    QString current;
    const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
    const QRegularExpression rss(QStringLiteral("^Rss:\\s+(\\d+) kB"));
    const QRegularExpression lazyFree(QStringLiteral("^LazyFree:\\s+(\\d+) kB"));
    // A file of /proc has no size: it is read whole, not to its end.
    const QStringList lines = QString::fromLatin1(smaps.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (const auto match = header.match(line); match.hasMatch()) {
            current = match.captured(1).isEmpty() ? QStringLiteral("[anonymous]") : match.captured(1);
            continue;
        }
        if (const auto match = rss.match(line); match.hasMatch())
            byName[current] += match.captured(1).toLongLong();
        if (const auto match = lazyFree.match(line); match.hasMatch())
            byName[current] -= match.captured(1).toLongLong();
    }
    std::vector<std::pair<qint64, QString>> sorted;
    for (const auto &[name, kib] : byName)
        sorted.emplace_back(kib, name);
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(stderr, "memory at rest by mapping (KiB):\n");
    qint64 rest = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i < 25)
            std::fprintf(stderr, "  %8lld  %s\n", static_cast<long long>(sorted[i].first), qPrintable(sorted[i].second));
        else
            rest += sorted[i].first;
    }
    std::fprintf(stderr, "  %8lld  (%zu more)\n", static_cast<long long>(rest), sorted.size() > 25 ? sorted.size() - 25 : 0);
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_IdleResidentMemory(benchmark::State &state)
{
    framelark::test::TrayHost tray;
    for (auto _ : state) {
        QProcess program;
        program.start(QStringLiteral(FRAMELARK_EXECUTABLE), {});
        program.waitForStarted();
        QElapsedTimer timer;
        timer.start();
        while (tray.dockedIcons().isEmpty() && timer.elapsed() < 10000)
            spin(10);
        spin(2000);
        const framelark::bench::MemoryFigures idle = framelark::bench::memoryOf(program.processId());
        state.counters["idle_MiB"] = idle.atRest();
        state.counters["idle_lazily_freed_MiB"] = idle.lazyFree;
        state.counters["tray_docked"] = tray.dockedIcons().isEmpty() ? 0 : 1;
        printResidentBreakdown(program.processId());
        program.terminate();
        program.waitForFinished(5000);
    }
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
