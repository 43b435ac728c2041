// Opening a generated vault in the workbench window, as a launch with
// "--vault" does: from building the window until the loaded index is
// applied and painted (the moment the cards can be listed), and the longest
// stall of the main thread while the vault loads (from the window's show
// until then), seen as the largest gap between beats of a 1 ms timer. Goal: no stall over 50 ms, so the window keeps painting
// while the vault loads.

#include "BenchSize.h"
#include "VaultGenerator.h"

#include "app/WorkbenchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace sarvinel;

namespace {

const QString &vaultOfSize(int cardCount)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> vaults;
    auto &slot = vaults[cardCount];
    if (!slot) {
        slot = std::make_unique<QTemporaryDir>();
        if (!bench::generateVault(cardCount).writeTo(slot->path()))
            qFatal("could not write the generated vault");
    }
    static std::map<int, QString> paths;
    return paths[cardCount] = slot->path();
}

// Beats every millisecond on the main thread and remembers the longest
// time between two beats.
class StallMeter {
public:
    StallMeter()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLastBeat.nsecsElapsed());
            m_sinceLastBeat.restart();
        });
        m_sinceLastBeat.start();
        m_beat.start();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceLastBeat;
    qint64 m_longest = 0;
};

void BM_OpenVaultInWorkbench(benchmark::State &state)
{
    const QString &vault = vaultOfSize(int(state.range(0)));
    double longestStall = 0;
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
        if (qEnvironmentVariableIsSet("SARVINEL_BENCH_VERBOSE"))
            qInfo("iteration: stall %.1f ms, listed after %.1f ms", stalls.longestMilliseconds(), elapsed);
        if (window->workbench().state().vaultIndex().cards().isEmpty())
            state.SkipWithError("the vault loaded without cards");
        delete window;
    }
    state.counters["to_listed_ms"] = toApplied / double(state.iterations());
    state.counters["shown_ms"] = toShown / double(state.iterations());
    state.counters["longest_stall_ms"] = longestStall;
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
