// Choosing one card after another in the workbench window with the Nearby
// tab shown, as arrowing through the Main Box does: per selection, the main
// thread's processor time and the wall time from the new selection until
// the window has applied it and painted (the card's pane, the Nearby
// columns, its "Links In" and "Links Out" counts), median and 95th
// percentile. Goal: a selection costs the same on a vault of 100,000 cards
// as on a small one, nothing in it growing with the vault.
//
// Run by hand for real numbers (a generated vault of 100,000 cards):
//   build/Release/bench/bench_workbench_nearby_selection
// Set SARVINEL_BENCH_CARDS for another generated size, or
// SARVINEL_BENCH_VAULT to a vault folder to open that one instead.

#include "GeneratedVaultIndex.h"
#include "VaultGenerator.h"
#include "ViewBench.h"

#include "app/WorkbenchWindow.h"
#include "index/BackgroundRelease.h"
#include "workbench/ContextRailTab.h"

#include <QSignalSpy>
#include <QStandardPaths>

#include <chrono>

using namespace sarvinel;

namespace {

QString vaultFolder()
{
    const QString given = qEnvironmentVariable("SARVINEL_BENCH_VAULT");
    if (!given.isEmpty())
        return given;
    return bench::generatedVaultFolder(bench::generatedCardCount(100000, 200)).path();
}

// Runs the event loop until nothing is left to do at once, then paints
// what changed, as the window would before the next key.
void settleAndPaint(QWidget &window)
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    window.repaint();
}

constexpr int selectionsPerPass = 200;

void selectCardAfterCard(benchmark::State &state)
{
    QStandardPaths::setTestModeEnabled(true);
    WorkbenchWindow window(vaultFolder());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1366, 768);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    if (!applied.wait(600000)) {
        state.SkipWithError("the vault was not applied within ten minutes");
        return;
    }
    WorkbenchState &workbench = window.workbench().state();
    workbench.setSelectedContextRailTab(ContextRailTab::nearby);
    settleAndPaint(window);
    // What the load leaves to be made in the background is made before the
    // clock starts: the selections measure the window's steady state.
    waitForBackgroundReleases();

    // Cards spread over the whole box, each next to the one before it in
    // box order, as the Down arrow chooses them.
    const PlacedCardList &cards = workbench.vaultIndex().cards();
    QStringList chosen;
    const qsizetype step = std::max<qsizetype>(1, cards.size() / (selectionsPerPass / 2));
    for (qsizetype start = 0; start < cards.size() && chosen.size() < selectionsPerPass; start += step) {
        chosen.append(cards.at(start).id);
        if (start + 1 < cards.size())
            chosen.append(cards.at(start + 1).id);
    }

    std::vector<double> cpuMilliseconds;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (const QString &id : std::as_const(chosen)) {
            const double cpuStart = threadCPUMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            workbench.setPlacedSelection(id);
            settleAndPaint(window);
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpuMilliseconds.push_back(threadCPUMilliseconds() - cpuStart);
        }
    }
    reportPercentiles(state, cpuMilliseconds, "cpu_");
    reportPercentiles(state, milliseconds);
    state.counters["cards"] = double(cards.size());
    state.counters["selections"] = double(cpuMilliseconds.size());
}
BENCHMARK(selectCardAfterCard)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
