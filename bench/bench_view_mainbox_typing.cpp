// Typing into the Main Box filter field over a generated vault, offscreen:
// per keystroke, the time until the result list holds the new results (the
// search beside the main thread, the model update and one layout of the
// list), and the main thread's own CPU time for the keystroke, median and
// 95th percentile over a typed sequence of queries.
//
// Run by hand for real numbers (30,000 cards):
//   build/Release/bench/bench_view_mainbox_typing
// Set SARVINEL_BENCH_CARDS to try another size.

#include "BenchProcess.h"
#include "BenchSize.h"
#include "GeneratedVaultIndex.h"
#include "ViewBench.h"

#include "mainbox/MainBoxGlobalBrowser.h"
#include "workbench/MainBoxSearch.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace sarvinel;

namespace {

int cardCount()
{
    return bench::generatedCardCount(30000, 300);
}

const QStringList typedQueries{
    QStringLiteral("memory network"), QStringLiteral("architecture method"), QStringLiteral("theory -draft"),
    QStringLiteral("4a1"), QStringLiteral("cafe muller"), QStringLiteral("kalomiren"),
};

void keystrokeToResults(benchmark::State &state)
{
    const VaultIndex index = buildVaultIndex(bench::generatedVaultSources(cardCount()));
    QString filter;
    MainBoxFocusMode mode = MainBoxFocusMode::search;
    std::optional<CardFieldItem::ID> selection;
    MainBoxGlobalBrowser browser;
    browser.resize(900, 700);
    MainBoxSearch search;
    const auto render = [&] {
        MainBoxBrowserInputs inputs;
        inputs.vaultIndex = index;
        inputs.results = search.resultsOrLatest(filter.trimmed(), index);
        inputs.filterText = {[&filter] { return filter; }, [&filter](const QString &text) { filter = text; }};
        inputs.focusMode = {[&mode] { return mode; }, [&mode](const MainBoxFocusMode &value) { mode = value; }};
        inputs.selectedItemID = {[&selection] { return selection; },
                                 [&selection](const std::optional<CardFieldItem::ID> &id) { selection = id; }};
        browser.update(inputs);
    };
    render();
    browser.show();
    QCoreApplication::processEvents();
    QListView *list = browser.resultTable()->view();

    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    std::vector<double> searchMilliseconds;
    CardFieldSearchCache searchOnly;
    qsizetype shown = 0;
    for (auto _ : state) {
        for (const QString &query : typedQueries) {
            for (qsizetype length = 0; length <= query.size(); ++length) {
                // The search alone (CPU time), through a cache of its own
                // that sees the same queries: how much of a keystroke is
                // searching.
                const double searchStart = threadCPUMilliseconds();
                shown += searchOnly.cachedResults(query.left(length).trimmed(), index).size();
                searchMilliseconds.push_back(threadCPUMilliseconds() - searchStart);
                const double cpuStart = threadCPUMilliseconds();
                const auto start = std::chrono::steady_clock::now();
                filter = query.left(length);
                // The keystroke starts the search; the list is rendered once
                // the results are there (the window's render of the results
                // found last, meanwhile, runs beside the search).
                if (!search.results(filter.trimmed(), index)) {
                    QEventLoop arrival;
                    QObject::connect(&search, &MainBoxSearch::resultsArrived, &arrival, &QEventLoop::quit);
                    arrival.exec();
                }
                render();
                list->doItemsLayout();
                const auto end = std::chrono::steady_clock::now();
                milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                cpuMilliseconds.push_back(threadCPUMilliseconds() - cpuStart);
                shown += browser.resultTable()->model()->rowCount();
                // The repaint and the like, outside the timing.
                state.PauseTiming();
                QCoreApplication::processEvents();
                state.ResumeTiming();
            }
        }
    }
    benchmark::DoNotOptimize(shown);
    reportPercentiles(state, milliseconds);
    reportPercentiles(state, cpuMilliseconds, "cpu_");
    reportPercentiles(state, searchMilliseconds, "search_cpu_");
    state.counters["cards"] = cardCount();
}
BENCHMARK(keystrokeToResults)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
