// Main Box search over a generated vault: the search index build, typing a
// query letter by letter through the search cache (median and 95th
// percentile per keystroke), full uncached queries, the memory the search
// index holds, and a single-card patch against a full build.
//
// Run by hand for real numbers (30,000 cards):  build/Release/bench_search
// Set SARVINEL_BENCH_CARDS to try another size.

#include "BenchCPUTime.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "GeneratedVaultIndex.h"

#include "index/BackgroundRelease.h"
#include "index/VaultIndex.h"
#include "search/CardFieldSearch.h"
#include "search/CardFieldSearchCache.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <vector>

using namespace sarvinel;

namespace {

int cardCount()
{
    return bench::generatedCardCount(30000, 300);
}

const VaultIndex &vault()
{
    static const VaultIndex index = buildVaultIndex(bench::generatedVaultSources(cardCount()));
    return index;
}

// What a user types: words, an address, a prefix, an exclusion, accents.
const QStringList typedQueries{
    QStringLiteral("memory network"),
    QStringLiteral("architecture method"),
    QStringLiteral("theory -draft"),
    QStringLiteral("4a1"),
    QStringLiteral("lit:konsal"),
    QStringLiteral("hub:knowledge"),
    QStringLiteral("cafe muller"),
    QStringLiteral("kalomiren"),
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

void searchIndexBuild(benchmark::State &state)
{
    const VaultIndex &index = vault();
    const double cpuStart = processCPUMilliseconds();
    for (auto _ : state) {
        CardFieldSearchIndex built = CardFieldSearchIndex::build(index.cards(), index.unplacedCards(),
            index.literatureNotes(), index.pendingLiteratureNotes());
        benchmark::DoNotOptimize(built);
    }
    state.counters["cards"] = double(index.indexedCards().size());
    state.counters["cpu_ms"] = (processCPUMilliseconds() - cpuStart) / double(state.iterations());
}
BENCHMARK(searchIndexBuild)->Unit(benchmark::kMillisecond);

void vaultIndexBuild(benchmark::State &state)
{
    const VaultIndexSources sources = bench::generatedVaultSources(cardCount());
    for (auto _ : state) {
        VaultIndex built = buildVaultIndex(sources);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(vaultIndexBuild)->Unit(benchmark::kMillisecond);

// The heap that one search index holds on top of the card values it shares
// with the vault index's lists.
// Bytes in use from the allocator, in every arena: the small blocks and the
// large ones it maps apart (the index's tables and lists are among them).
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

void searchIndexMemory(benchmark::State &state)
{
    const VaultIndex &index = vault();
    double mebibytes = 0;
    for (auto _ : state) {
        // What the vault's load left to the release thread is freed first,
        // or its freeing would be counted against the build.
        waitForBackgroundReleases();
        malloc_trim(0);
        const double before = allocatedBytes();
        const CardFieldSearchIndex built = CardFieldSearchIndex::build(index.cards(), index.unplacedCards(),
            index.literatureNotes(), index.pendingLiteratureNotes());
        mebibytes = (allocatedBytes() - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(built);
    }
    state.counters["MiB"] = mebibytes;
}
BENCHMARK(searchIndexMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void typingThroughCache(benchmark::State &state)
{
    const VaultIndex &index = vault();
    std::vector<double> keystrokeMilliseconds;
    std::vector<double> keystrokeCPUMilliseconds;
    for (auto _ : state) {
        for (const QString &query : typedQueries) {
            CardFieldSearchCache cache;
            for (qsizetype length = 1; length <= query.size(); ++length) {
                const double cpuStart = processCPUMilliseconds();
                const auto start = std::chrono::steady_clock::now();
                QList<CardFieldItem> results = cache.cachedResults(QStringView(query).left(length), index);
                const auto end = std::chrono::steady_clock::now();
                keystrokeCPUMilliseconds.push_back(processCPUMilliseconds() - cpuStart);
                benchmark::DoNotOptimize(results);
                keystrokeMilliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
        }
    }
    state.counters["keystrokes"] = double(keystrokeMilliseconds.size());
    state.counters["median_ms"] = percentile(keystrokeMilliseconds, 0.5);
    state.counters["p95_ms"] = percentile(keystrokeMilliseconds, 0.95);
    state.counters["max_ms"] = percentile(keystrokeMilliseconds, 1.0);
    state.counters["cpu_median_ms"] = percentile(keystrokeCPUMilliseconds, 0.5);
    state.counters["cpu_p95_ms"] = percentile(keystrokeCPUMilliseconds, 0.95);
}
BENCHMARK(typingThroughCache)->Unit(benchmark::kMillisecond);

void fullQuery(benchmark::State &state, const QString &query)
{
    const VaultIndex &index = vault();
    qsizetype found = 0;
    for (auto _ : state) {
        QList<CardFieldItem> results = CardFieldSearch::searchRecords(query, index);
        found = results.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = double(found);
}
BENCHMARK_CAPTURE(fullQuery, oneLetter, QStringLiteral("m"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, word, QStringLiteral("memory"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, twoWords, QStringLiteral("memory network"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, noMatch, QStringLiteral("qqxyzzy"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, address, QStringLiteral("12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, excluded, QStringLiteral("theory -the"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, accents, QStringLiteral("Café"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, indexScope, QStringLiteral("i:"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullQuery, everything, QString())->Unit(benchmark::kMillisecond);

// A saved placed card: the search index patched for one card against the
// full build it replaces.
ZettelCard editedCard(const VaultIndex &index)
{
    ZettelCard card = index.cards().at(index.cards().size() / 2);
    card.body += QStringLiteral("\n\nA new closing paragraph.");
    return card;
}

void patchSearchIndexInPlace(benchmark::State &state)
{
    const VaultIndex &index = vault();
    const CardFieldItem item(editedCard(index));
    for (auto _ : state) {
        CardFieldSearchIndex patched = index.cardFieldSearchIndex().applyingCardEdit(item);
        benchmark::DoNotOptimize(patched);
    }
}
BENCHMARK(patchSearchIndexInPlace)->Unit(benchmark::kMillisecond);

void patchSearchIndexByReplacing(benchmark::State &state)
{
    const VaultIndex &index = vault();
    const ZettelCard card = editedCard(index);
    for (auto _ : state) {
        CardFieldSearchIndex patched = index.patchSearchIndex(index.cards(), index.unplacedCards(),
            index.literatureNotes(), index.pendingLiteratureNotes(),
            VaultSearchIndexMutation::replace(CardFieldItem(card), CardFieldItem(card).id()));
        benchmark::DoNotOptimize(patched);
    }
}
BENCHMARK(patchSearchIndexByReplacing)->Unit(benchmark::kMillisecond);

void savePlacedCardInPlace(benchmark::State &state)
{
    const VaultIndex &index = vault();
    const ZettelCard card = editedCard(index);
    for (auto _ : state) {
        VaultIndex edited = index.applyPlacedCardEdit(card);
        benchmark::DoNotOptimize(edited);
    }
}
BENCHMARK(savePlacedCardInPlace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
