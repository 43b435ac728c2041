#pragma once

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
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

// What typing into a view needs from its benchmark.
struct TypingSteps {
    // Hands one typed character to the view and renders it as the
    // workbench would with the text it was handed.
    std::function<void(QChar)> type;
    // Empties the query again (not timed).
    std::function<void()> clear;
    // How many rows the view shows now: read after each keystroke so that
    // the work cannot be skipped.
    std::function<qsizetype()> shownRows;
};

// Times every keystroke of `queries`, typed one character at a time, from
// the key to the painted `view`; the query is cleared after each one.
// Reports the wall and CPU time percentiles ("p50_ms", "cpu_p50_ms", ...).
inline void timeKeystrokes(benchmark::State &state, QWidget &view, const QStringList &queries, const TypingSteps &steps)
{
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    qsizetype shown = 0;
    for (auto _ : state) {
        for (const QString &query : queries) {
            for (const QChar character : query) {
                const double cpuStart = threadCPUMilliseconds();
                const auto start = std::chrono::steady_clock::now();
                steps.type(character);
                QCoreApplication::processEvents();
                view.repaint();
                const auto end = std::chrono::steady_clock::now();
                milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                cpuMilliseconds.push_back(threadCPUMilliseconds() - cpuStart);
                shown += steps.shownRows();
            }
            state.PauseTiming();
            steps.clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(shown);
    reportPercentiles(state, milliseconds);
    reportPercentiles(state, cpuMilliseconds, "cpu_");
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
