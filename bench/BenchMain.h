#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace framelark::bench {

// The main of a benchmark program that draws pictures: an application on the
// offscreen platform unless another is asked for, then the benchmarks the
// command line selects.
inline int runPictureBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace framelark::bench
