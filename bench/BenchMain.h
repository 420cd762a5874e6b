/*
 * Defines the macro that each benchmark file expands once, at its end, as its whole main function.
 */
#pragma once

// The main of every benchmark program: widgets on Qt's offscreen platform, then Google Benchmark.

#include <QApplication>

#include <benchmark/benchmark.h>

// The platform variable is set before QApplication is built, because Qt picks its platform plugin
// when the application is constructed. benchmark::Initialize then takes its own flags from argc
// and argv. The program returns 0 whatever the benchmarks report.
#define GRAYLOOM_BENCHMARK_MAIN()                                                                            \
    int main(int argc, char **argv) {                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication app(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
