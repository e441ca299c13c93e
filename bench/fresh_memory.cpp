// What a screen's worth of memory (a 3840x2160 picture, 34 MiB) costs at the
// moment it is needed, when the program gave its memory back a while before:
// how long until its pages are there, and how long the first pass that fills
// it then takes. Each way takes turns, --rounds times (3 by default), after
// each rest of --rests seconds (0 and 30 by default; 0 is memory given back
// a moment before):
// - huge: a mapping asking for huge pages, its pages asked for in one call;
// - huge, cores: the same asked for in pieces on every core the process may
//   use (how the program takes a screen's memory);
// - small: the same with small pages asked for;
// - touched: small pages, each faulted in by the first pass itself;
// - kept: memory that stayed (what a program pays that holds it at rest);
// - lazy: memory given back lazily (MADV_FREE) before the rest and taken
//   again as the program takes a screen's memory, in pieces on every core;
// - lazy, one call: the same taken again in one call;
// - lazy, reclaimed: given back lazily, and the system took the pages back
//   during the rest (as it does the moment it needs memory), then taken
//   again on every core.
// On a virtual machine that hands free memory back to its host, the rest is
// what makes memory dear: the host has to find the pages again.
//
//   build/bench/framelark_bench_fresh_memory [--rounds 3] [--rests 0,30]

#include "Percentile.h"

#include "imaging/ImageMemory.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace framelark;

namespace {

constexpr std::size_t pictureBytes = std::size_t(3840) * 2160 * 4;
int rounds = 3;
QList<int> rests = {0, 30};

enum class Way { huge, hugeOnCores, small, touched, kept, lazy, lazyOneCall, lazyReclaimed };
const Way ways[] = {
    Way::huge, Way::hugeOnCores, Way::small, Way::touched, Way::kept, Way::lazy, Way::lazyOneCall, Way::lazyReclaimed};

const char *nameOf(Way way)
{
    switch (way) {
    case Way::huge:
        return "huge";
    case Way::hugeOnCores:
        return "huge, cores";
    case Way::small:
        return "small";
    case Way::touched:
        return "touched";
    case Way::kept:
        return "kept";
    case Way::lazy:
        return "lazy";
    case Way::lazyOneCall:
        return "lazy, one call";
    case Way::lazyReclaimed:
        return "lazy, reclaimed";
    }
    return "";
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The first pass over the picture: every byte written, as a grab does.
void fill(void *address)
{
    std::memset(address, 0x5a, pictureBytes);
    benchmark::DoNotOptimize(address);
}

struct Figures {
    QList<double> ready;
    QList<double> firstPass;
};

// Takes the memory `way` says after `rest` seconds; the times in `figures`.
void takeAfterRest(Way way, int rest, Figures &figures)
{
    // Memory the process had and gave back, as at the program's idle release.
    const LargeMapping before = mapLarge(pictureBytes);
    populatePages(before.address, before.size);
    fill(before.address);
    const bool lazy = way == Way::lazy || way == Way::lazyOneCall || way == Way::lazyReclaimed;
    LargeMapping kept {};
    if (way == Way::kept || lazy)
        kept = before;
    else
        ::munmap(before.address, before.size);
    if (lazy)
        ::madvise(kept.address, kept.size, MADV_FREE);
    // What the system does to lazily freed memory when it runs short.
    if (way == Way::lazyReclaimed)
        ::madvise(kept.address, kept.size, MADV_PAGEOUT);
    QThread::sleep(unsigned(rest));

    QElapsedTimer timer;
    timer.start();
    LargeMapping taken = kept;
    if (way == Way::lazy || way == Way::lazyReclaimed)
        populatePagesInParallel(taken.address, taken.size);
    else if (way == Way::lazyOneCall)
        populatePages(taken.address, taken.size);
    if (way != Way::kept && !lazy) {
        taken = mapLarge(pictureBytes);
        if (way == Way::small || way == Way::touched)
            ::madvise(taken.address, taken.size, MADV_NOHUGEPAGE);
        if (way == Way::hugeOnCores)
            populatePagesInParallel(taken.address, taken.size);
        else if (way != Way::touched)
            populatePages(taken.address, taken.size);
    }
    figures.ready.append(msSince(timer));
    timer.restart();
    fill(taken.address);
    figures.firstPass.append(msSince(timer));
    ::munmap(taken.address, taken.size);
}

void BM_FreshScreenMemory(benchmark::State &state)
{
    for (auto _ : state) {
        for (const int rest : rests) {
            QList<Figures> figures(std::size(ways));
            for (int round = 0; round < rounds; ++round)
                for (std::size_t i = 0; i < std::size(ways); ++i)
                    takeAfterRest(ways[i], rest, figures[qsizetype(i)]);
            for (std::size_t i = 0; i < std::size(ways); ++i) {
                const Figures &f = figures[qsizetype(i)];
                const double total = bench::percentile(f.ready, 0.5) + bench::percentile(f.firstPass, 0.5);
                std::fprintf(stderr, "after %3d s %-15s pages there %6.1f ms, first pass %6.1f ms, both %6.1f ms\n",
                    rest, nameOf(ways[i]), bench::percentile(f.ready, 0.5), bench::percentile(f.firstPass, 0.5), total);
                const QString key = QLatin1String(nameOf(ways[i]))
                                        .toString()
                                        .replace(QLatin1String(", "), QLatin1String("_"))
                                        .replace(u' ', u'_');
                state.counters[QStringLiteral("rest%1_%2_ms").arg(rest).arg(key).toStdString()]
                    = total;
            }
        }
    }
}

BENCHMARK(BM_FreshScreenMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rests") == 0) {
            rests.clear();
            for (const QString &rest : QString::fromLatin1(argv[i + 1]).split(u','))
                rests.append(std::max(0, rest.toInt()));
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
