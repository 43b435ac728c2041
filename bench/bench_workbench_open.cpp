// Opening a generated vault in the workbench window, as a launch with
// "--vault" does: from building the window until the loaded index is
// applied and painted (the moment the cards can be listed), and the longest
// stall of the main thread while the vault loads (from the window's show
// until then), seen as the largest gap between beats of a 1 ms timer. Goal: no stall over 50 ms, so the window keeps painting
// while the vault loads.

#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "app/WorkbenchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>


using namespace sarvinel;

namespace {


// Processor time of the calling thread, in nanoseconds.
qint64 threadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Beats every millisecond on the main thread and remembers the longest
// time between two beats, and how much of that gap the main thread itself
// spent working: a long gap with little work means the thread was not
// scheduled (the machine's cores were busy), not that it was blocked.
class StallMeter {
public:
    StallMeter()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceLastBeat.nsecsElapsed();
            const qint64 cpu = threadCPUNanoseconds();
            m_longestBusy = std::max(m_longestBusy, cpu - m_cpuAtLastBeat);
            if (gap > m_longest)
                m_longest = gap;
            m_sinceLastBeat.restart();
            m_cpuAtLastBeat = cpu;
        });
        m_sinceLastBeat.start();
        m_cpuAtLastBeat = threadCPUNanoseconds();
        m_beat.start();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }
    // The most processor time the main thread spent between two beats.
    double longestBusyMilliseconds() const { return double(m_longestBusy) / 1e6; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceLastBeat;
    qint64 m_cpuAtLastBeat = 0;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
};

void BM_OpenVaultInWorkbench(benchmark::State &state)
{
    const QString vault = bench::generatedVaultFolder(int(state.range(0))).path();
    double longestStall = 0;
    double longestBusy = 0;
    double toApplied = 0;
    double toShown = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new WorkbenchWindow(vault);
        QSignalSpy applied(&window->workbench(), &Workbench::vaultLoadApplied);
        // Showing the window starts the load; from then on the main thread
        // must stay free.
        window->show();
        toShown += double(timer.nsecsElapsed()) / 1e6;
        StallMeter stalls;
        if (!applied.wait(120000))
            state.SkipWithError("the vault was not applied within two minutes");
        // The applied state reaches the widgets on the next turn; one
        // repaint later the window shows it.
        QCoreApplication::processEvents();
        window->repaint();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1e3);
        toApplied += elapsed;
        longestStall = std::max(longestStall, stalls.longestMilliseconds());
        longestBusy = std::max(longestBusy, stalls.longestBusyMilliseconds());
        if (window->workbench().state().vaultIndex().cards().isEmpty())
            state.SkipWithError("the vault loaded without cards");
        delete window;
    }
    state.counters["to_listed_ms"] = toApplied / double(state.iterations());
    state.counters["shown_ms"] = toShown / double(state.iterations());
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_busy_ms"] = longestBusy;
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(benchSize(1000, 50));
    if (benchSize(1, 0) == 1)
        benchmark->Arg(30000);
}

} // namespace

BENCHMARK(BM_OpenVaultInWorkbench)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
