#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

// Shared pieces of the benchmarks that time widgets.

// CPU time of this thread: what an action costs whatever else the machine
// is busy with; on an idle machine its wall time is about this.
inline double threadCPUMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// The sample below which `fraction` of the samples lie (nearest rank).
inline double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

// Puts the median and the 95th percentile of `milliseconds` into the
// benchmark's counters as "<prefix>p50_ms" and "<prefix>p95_ms".
inline void reportPercentiles(benchmark::State &state, const std::vector<double> &milliseconds, const char *prefix = "")
{
    state.counters[std::string(prefix) + "p50_ms"] = percentile(milliseconds, 0.50);
    state.counters[std::string(prefix) + "p95_ms"] = percentile(milliseconds, 0.95);
}

// Runs the registered benchmarks inside a widget application, off screen
// unless the environment names a display platform.
inline int runViewBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
