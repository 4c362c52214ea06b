// The main of a benchmark program that shows windows: its benchmarks run inside one application
// object, in the environment the window benchmarks share.
#pragma once

#include "bench_environment.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// `release` drops the windows the benchmarks kept, which must go before their application.
template <typename Release> int run_window_benchmarks(int argc, char** argv, Release release) {
    const BenchEnvironment environment;
    benchmark::Initialize(&argc, argv);
    {
        QApplication app(argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        release();
    }
    benchmark::Shutdown();
    return 0;
}
