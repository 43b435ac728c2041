// A full health check of a large vault: the status counted on disk, a
// fresh working index, and the six sections, beside the plain load of the
// same folder in the same iteration (goal: the check within twice the
// load). The stages are also timed one by one, so a slow run shows where
// its time went.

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

void BM_VaultHealthCheck(benchmark::State &state)
{
    const QString path = bench::generatedVaultFolder(int(state.range(0))).path();
    qsizetype items = 0;
    double load = 0;
    double check = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        {
            const VaultIndex index = loadVaultIndex(path, path);
            benchmark::DoNotOptimize(index);
        }
        waitForBackgroundReleases();
        const double loaded = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        {
            VaultHealthReport report = runVaultHealthCheck(path, QDateTime::currentDateTimeUtc());
            items = 0;
            for (const auto &section : report.sections)
                items += section.items.size();
            benchmark::DoNotOptimize(report);
        }
        waitForBackgroundReleases();
        const double checked = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(checked / 1000);
        load += loaded;
        check += checked;
    }
    state.counters["items"] = double(items);
    state.counters["load_ms"] = load / double(state.iterations());
    state.counters["check_over_load"] = check / load;
}

void BM_VaultHealthCheckStages(benchmark::State &state)
{
    const QString path = bench::generatedVaultFolder(int(state.range(0))).path();
    double status = 0, load = 0, synchronization = 0, sections = 0;
    QElapsedTimer timer;
    const auto lap = [&timer](double &total) { total += double(timer.nsecsElapsed()) / 1e6; timer.restart(); };
    for (auto _ : state) {
        timer.start();
        const VaultStatus vaultStatus = makeVaultStatus(path, path);
        lap(status);
        const VaultIndex index = loadWorkingVaultIndex(path);
        lap(load);
        VaultHealthSection sync = checkSynchronizationHealth(path);
        lap(synchronization);
        QList<VaultHealthSection> rest{checkVaultStructureHealth(vaultStatus, path),
                                       checkIdentityHealth(index.diagnostics()),
                                       checkReferenceHealth(index.diagnostics()),
                                       checkBibliographyHealth(index, path), checkDerivedStateHealth(index, path)};
        lap(sections);
        benchmark::DoNotOptimize(sync);
        benchmark::DoNotOptimize(rest);
    }
    const double runs = double(state.iterations());
    state.counters["status_ms"] = status / runs;
    state.counters["load_ms"] = load / runs;
    state.counters["sync_ms"] = synchronization / runs;
    state.counters["sections_ms"] = sections / runs;
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(benchSize(30000, 50));
    if (benchSize(1, 0))
        benchmark->Arg(100000);
}

} // namespace

BENCHMARK(BM_VaultHealthCheck)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_VaultHealthCheckStages)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
