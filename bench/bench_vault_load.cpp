// The cold load of a whole vault, split into its stages, against the floor
// of reading every card file and a bare Markdown parse of every body one
// after another. Goals: the full load no slower than that floor, peak
// memory under eight times the vault's bytes on disk, and 100,000 cards in
// under three seconds on eight cores. Reported per size: the load's wall
// time, the floor, the processor time of all threads, the cores that kept
// busy on average (processor time over wall time) and the peak memory.

#include "BenchMemory.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "index/BackgroundRelease.h"
#include "index/VaultIndexLoading.h"
#include "model/CardDocumentScan.h"
#include "model/MarkdownTree.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <memory>

using namespace sarvinel;

namespace {

struct WrittenVault {
    QTemporaryDir dir;
    qint64 bytes = 0;
};

// One vault folder per size, written once for the whole run.
const WrittenVault &vaultOfSize(int cardCount)
{
    static std::map<int, std::unique_ptr<WrittenVault>> vaults;
    auto &slot = vaults[cardCount];
    if (!slot) {
        slot = std::make_unique<WrittenVault>();
        if (!bench::generateVault(cardCount).writeTo(slot->dir.path()))
            qFatal("could not write the generated vault");
        QDirIterator files(slot->dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            slot->bytes += files.fileInfo().size();
        }
    }
    return *slot;
}

// Processor time of the whole process (all threads) in milliseconds.
double processCPUMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Reading every card file and a bare Markdown parse of its body, one after
// another: what a load on one thread could not beat.
void readAndParseSerially(const QString &path)
{
    const QStringList files = enumerateMarkdownFiles(cardsRootURL(path));
    for (const QString &file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        const qsizetype end = bytes.indexOf(":END:\n");
        MarkdownTree tree = MarkdownTree::parse(end < 0 ? bytes : bytes.mid(end + 6));
        benchmark::DoNotOptimize(tree);
    }
}

// The floor of one size, measured once per run (the best of three).
double serialFloorMilliseconds(int cardCount, const QString &path)
{
    static std::map<int, double> floors;
    auto found = floors.find(cardCount);
    if (found == floors.end()) {
        double best = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            readAndParseSerially(path);
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            best = run == 0 ? elapsed : std::min(best, elapsed);
        }
        found = floors.emplace(cardCount, best).first;
    }
    return found->second;
}

int sizeArgument(int real)
{
    return benchSize(real, 50);
}

void BM_VaultLoad(benchmark::State &state)
{
    const WrittenVault &vault = vaultOfSize(int(state.range(0)));
    const QString path = vault.dir.path();
    const double floor = serialFloorMilliseconds(int(state.range(0)), path);
    VaultLoadTimings total;
    qint64 peak = 0;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        // The index of the run before is freed on the release thread.
        waitForBackgroundReleases();
        resetPeakResident();
        const qint64 before = peakResidentBytes();
        VaultLoadTimings timings;
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCPUMilliseconds();
        VaultIndex index = loadVaultIndex(path, path, &timings);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        cpu += processCPUMilliseconds() - cpuBefore;
        wall += elapsed;
        // The time of the load alone, without resetting the memory peak.
        state.SetIterationTime(elapsed / 1e3);
        benchmark::DoNotOptimize(index);
        peak = std::max(peak, peakResidentBytes() - before);
        total.reading += timings.reading;
        total.parsing += timings.parsing;
        total.bibliography += timings.bibliography;
        total.indexEntries += timings.indexEntries;
        total.build += timings.build;
    }
    const double runs = double(state.iterations());
    state.counters["read_ms"] = total.reading / runs;
    state.counters["parse_ms"] = total.parsing / runs;
    state.counters["bib_ms"] = total.bibliography / runs;
    state.counters["index_ms"] = total.indexEntries / runs;
    state.counters["build_ms"] = total.build / runs;
    state.counters["cpu_ms"] = cpu / runs;
    state.counters["cores_used"] = cpu / std::max(wall, 1e-3);
    state.counters["floor_ms"] = floor;
    state.counters["load_per_floor"] = wall / runs / floor;
    state.counters["vault_MB"] = double(vault.bytes) / 1e6;
    state.counters["peak_growth_MB"] = double(peak) / 1e6;
    state.counters["peak_per_vault_byte"] = double(peak) / double(std::max<qint64>(vault.bytes, 1));
}

void BM_SerialFloor(benchmark::State &state)
{
    const WrittenVault &vault = vaultOfSize(int(state.range(0)));
    const QString path = vault.dir.path();
    for (auto _ : state)
        readAndParseSerially(path);
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(sizeArgument(1000));
    if (benchSize(1, 0) == 1) {
        benchmark->Arg(10000);
        benchmark->Arg(30000);
        benchmark->Arg(100000);
    }
}

} // namespace

BENCHMARK(BM_SerialFloor)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VaultLoad)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
