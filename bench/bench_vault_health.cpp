// A full health check of a large vault: a fresh working index, one walk of
// the vault folder, and the six sections, beside the plain load of the
// same folder in the same iteration (goal: the check within twice the
// load) and the growth of the process's peak memory while the check runs.
// The stages are also timed one by one, so a slow run shows where its time
// went.

#include "BenchMemory.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "index/BackgroundRelease.h"
#include "index/VaultIndexLoading.h"
#include "vault/VaultSession.h"
#include "vault/health/VaultBibliographyHealth.h"
#include "vault/health/VaultDerivedStateHealth.h"
#include "vault/health/VaultDiagnosticHealth.h"
#include "vault/health/VaultHealthCheck.h"
#include "vault/health/VaultStructureHealth.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

// Only the check's time is handed to the framework; the load is timed beside it and comes out as
// counters. The ratio divides the sums over all iterations, so 300 ms of checks beside 200 ms of
// loads gives 1.5.
void BM_VaultHealthCheck(benchmark::State &state)
{
    const QString path = bench::generatedVaultFolder(int(state.range(0))).path();
    qsizetype items = 0;
    double load = 0;
    double check = 0;
    qint64 peakGrowth = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        {
            // The inner block ends the index's life before the wait below, so its release counts
            // towards the load and doesn't run on into the check.
            const VaultIndex index = loadVaultIndex(path, path);
            benchmark::DoNotOptimize(index);
        }
        waitForBackgroundReleases();
        const double loaded = double(timer.nsecsElapsed()) / 1e6;
        // The baseline is read after the reset and after the load's memory has been released, so
        // that the growth measured later belongs to the check.
        resetPeakResident();
        const qint64 residentBefore = peakResidentBytes();
        timer.restart();
        {
            VaultHealthReport report = runVaultHealthCheck(path, QDateTime::currentDateTimeUtc());
            // Set back in each iteration, so the counter shows the findings of one report and not
            // a sum over the runs.
            items = 0;
            for (const auto &section : report.sections)
                items += section.items.size();
            benchmark::DoNotOptimize(report);
        }
        // The load's time includes this wait too, which keeps the two sides of the ratio
        // comparable.
        waitForBackgroundReleases();
        const double checked = double(timer.nsecsElapsed()) / 1e6;
        peakGrowth = std::max(peakGrowth, peakResidentBytes() - residentBefore);
        // The framework expects seconds: 1500 ms is passed as 1.5.
        state.SetIterationTime(checked / 1000);
        load += loaded;
        check += checked;
    }
    state.counters["items"] = double(items);
    state.counters["load_ms"] = load / double(state.iterations());
    state.counters["check_over_load"] = check / load;
    state.counters["check_peak_MB"] = double(peakGrowth) / 1e6;
}

void BM_VaultHealthCheckStages(benchmark::State &state)
{
    const QString path = bench::generatedVaultFolder(int(state.range(0))).path();
    double load = 0, walking = 0, structure = 0, synchronization = 0, diagnostics = 0, bibliography = 0, derived = 0;
    QElapsedTimer timer;
    // Adds the time since the last lap to one stage and restarts the timer, so every stage needs
    // its lap directly after it; work left between two laps is charged to the later one.
    const auto lap = [&timer](double &total) { total += double(timer.nsecsElapsed()) / 1e6; timer.restart(); };
    for (auto _ : state) {
        timer.start();
        const VaultIndex index = loadWorkingVaultIndex(path);
        lap(load);
        // The walk is made once and shared by the status, the structure check and the
        // synchronization check, so its cost shows up only under walk_ms.
        const VaultFolderWalk walk = VaultFolderWalk::of(path);
        const VaultStatus vaultStatus = makeVaultStatus(path, path, walk.markdownFileCount());
        lap(walking);
        QList<VaultHealthSection> sections{checkVaultStructureHealth(vaultStatus, path, walk)};
        lap(structure);
        LocalFileCloudStateProvider provider(walk);
        sections.append(checkSynchronizationHealth(path, walk, provider));
        lap(synchronization);
        // Identity and reference health both read the index's diagnostics and are timed together
        // as one stage.
        sections.append(checkIdentityHealth(index.diagnostics()));
        sections.append(checkReferenceHealth(index.diagnostics()));
        lap(diagnostics);
        sections.append(checkBibliographyHealth(index, path));
        lap(bibliography);
        sections.append(checkDerivedStateHealth(index, path));
        // The index and the walk are destroyed after this last lap, so the stages add up to less
        // than the iteration's whole time.
        lap(derived);
        benchmark::DoNotOptimize(sections);
    }
    const double runs = double(state.iterations());
    state.counters["load_ms"] = load / runs;
    state.counters["walk_ms"] = walking / runs;
    state.counters["structure_ms"] = structure / runs;
    state.counters["sync_ms"] = synchronization / runs;
    state.counters["diagnostics_ms"] = diagnostics / runs;
    state.counters["bibliography_ms"] = bibliography / runs;
    state.counters["derived_ms"] = derived / runs;
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(benchSize(30000, 50));
    // Used as a switch: a zero here leaves out the run with 100,000 cards.
    if (benchSize(1, 0))
        benchmark->Arg(100000);
}

} // namespace

// UseManualTime makes the framework take the value given to SetIterationTime instead of timing the
// whole loop body, load included.
BENCHMARK(BM_VaultHealthCheck)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_VaultHealthCheckStages)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
