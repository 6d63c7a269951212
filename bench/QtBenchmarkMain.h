// The body of every benchmark program's main: the Qt application object its code needs
// (QCoreApplication, QGuiApplication or QApplication), then Google Benchmark's run.
#pragma once

#include <benchmark/benchmark.h>

template <class App>
int runBenchmarksUnder(int argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
