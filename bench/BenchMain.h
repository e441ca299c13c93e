#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace framelark::bench {

// The benchmarks the command line selects, run once the program has made
// its application object.
inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark program that draws pictures: an application on the
// offscreen platform unless another is asked for, then the benchmarks.
inline int runPictureBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

} // namespace framelark::bench
