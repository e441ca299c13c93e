// Resident memory of the running program at rest: started from the build with
// a system tray to dock into, measured once its icon is docked and it has
// settled. Needs an X server:
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_idle_memory
#include "app/TrayHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const auto match
        = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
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
        state.counters["idle_rss_MiB"] = double(residentKiB(program.processId())) / 1024.0;
        state.counters["tray_docked"] = tray.dockedIcons().isEmpty() ? 0 : 1;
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
