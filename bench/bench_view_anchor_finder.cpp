// The Anchor Finder of the placement rail over a generated vault, offscreen:
// the time from new inputs to a painted list (the rail's render, the list's
// layout and a synchronous paint of its viewport), median and 95th
// percentile, for
//   - suggestions for a long inbox card (each a card the rail has not
//     seen, so nothing is cached),
//   - one keystroke in the filter field (typed words, letter by letter),
//   - switching to Browse (the whole box as one list),
//   - a render that changes nothing the rail reads (paid on every change of
//     the workbench's state while the rail is shown).
//
// Run by hand for real numbers (30,000 placed cards):
//   build/Release/bench/bench_view_anchor_finder
// Set SARVINEL_BENCH_CARDS to try another size (placed cards).

#include "BenchProcess.h"
#include "BenchSize.h"
#include "GeneratedVaultIndex.h"
#include "ViewBench.h"

#include "rail/AnchorCandidateListModel.h"
#include "rail/AnchorFinderPanel.h"
#include "rail/UnplacedCardPlacementRail.h"

#include <QListView>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace sarvinel;

namespace {

int placedCardCount()
{
    return bench::generatedCardCount(30000, 300);
}

const VaultIndex &vaultIndex()
{
    // The generator makes about four placed cards of every five files.
    static const VaultIndex index = buildVaultIndex(bench::generatedVaultSources(placedCardCount() * 5 / 4));
    return index;
}

// An inbox card of about 2,500 words, drawn from the bodies of placed cards
// so that it shares words with the vault.
UnplacedCard longInboxCard(const VaultIndex &index, int seed)
{
    UnplacedCard card;
    card.id = QStringLiteral("/bench/vault/cards/inbox-%1.md").arg(seed);
    card.uuid = card.id;
    const PlacedCardList &cards = index.cards();
    QStringList parts;
    qsizetype words = 0;
    for (qsizetype step = 0; words < 2500; ++step) {
        const ZettelCard &source = cards.at((seed * 7919 + step * 104729) % cards.size());
        parts.append(source.body);
        words += source.body.count(u' ') + 1;
    }
    card.title = cards.at((seed * 31) % cards.size()).title;
    card.body = parts.join(QStringLiteral("\n\n"));
    return card;
}

// The rail with the workbench's state as plain values.
struct Rail {
    UnplacedCardPlacementRail rail;
    UnplacedCard inboxCard;
    std::optional<QString> anchorID;
    std::optional<MethodActionKind> action;
    AnchorFinderMode mode = AnchorFinderMode::suggestions;
    QString filter;

    Rail()
    {
        rail.resize(380, 900);
        inboxCard = longInboxCard(vaultIndex(), 0);
        render();
        rail.show();
        QCoreApplication::processEvents();
    }
    void render()
    {
        UnplacedCardPlacementInputs inputs;
        inputs.index = vaultIndex();
        inputs.unplacedCard = inboxCard;
        inputs.selectedAnchor = vaultIndex().card(anchorID);
        inputs.selectedAnchorID = {[this] { return anchorID; }, [this](const std::optional<QString> &id) { anchorID = id; }};
        inputs.selectedPlacementAction = {[this] { return action; },
            [this](const std::optional<MethodActionKind> &value) { action = value; }};
        inputs.anchorFinderMode = {[this] { return mode; }, [this](const AnchorFinderMode &value) { mode = value; }};
        inputs.anchorFilterText = {[this] { return filter; }, [this](const QString &text) { filter = text; }};
        inputs.anchorNeighborhood = [](const std::optional<ZettelCard> &card) {
            return vaultIndex().neighborhoodProjection().neighborhood(card);
        };
        rail.setInputs(inputs);
    }
    // Renders, lays the list out and paints it; milliseconds of wall time.
    template <typename Change>
    double timeToPaintedList(Change change)
    {
        QListView *list = rail.anchorFinder()->candidateList();
        const auto start = std::chrono::steady_clock::now();
        change();
        render();
        list->doItemsLayout();
        list->viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        return std::chrono::duration<double, std::milli>(end - start).count();
    }
    qsizetype rows() const { return rail.anchorFinder()->candidateModel()->rowCount(); }
};

void reportTimes(benchmark::State &state, const std::vector<double> &milliseconds, qsizetype rows)
{
    reportPercentiles(state, milliseconds);
    state.counters["rows"] = double(rows);
    state.counters["cards"] = double(vaultIndex().cards().size());
}

void suggestionsForLongInboxCard(benchmark::State &state)
{
    Rail rail;
    std::vector<double> milliseconds;
    int seed = 1;
    for (auto _ : state) {
        const UnplacedCard next = longInboxCard(vaultIndex(), seed++);
        milliseconds.push_back(rail.timeToPaintedList([&] { rail.inboxCard = next; }));
    }
    reportTimes(state, milliseconds, rail.rows());
}
BENCHMARK(suggestionsForLongInboxCard)->Unit(benchmark::kMillisecond)->Iterations(20);

void filterKeystroke(benchmark::State &state)
{
    Rail rail;
    rail.mode = AnchorFinderMode::search;
    // Words of the vault's own titles, and one no card holds.
    QStringList typed;
    for (int i = 1; i <= 4; ++i)
        typed.append(vaultIndex().cards().at(vaultIndex().cards().size() * i / 5).title.section(u' ', 0, 1));
    typed.append(QStringLiteral("zzqx kalomiren"));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (const QString &text : typed) {
            for (qsizetype length = 0; length <= text.size(); ++length)
                milliseconds.push_back(rail.timeToPaintedList([&] { rail.filter = text.left(length); }));
        }
    }
    reportTimes(state, milliseconds, rail.rows());
}
BENCHMARK(filterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

void switchToBrowse(benchmark::State &state)
{
    Rail rail;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        milliseconds.push_back(rail.timeToPaintedList([&] { rail.mode = AnchorFinderMode::browse; }));
        state.PauseTiming();
        rail.mode = AnchorFinderMode::suggestions;
        rail.render();
        state.ResumeTiming();
    }
    rail.mode = AnchorFinderMode::browse;
    rail.render();
    reportTimes(state, milliseconds, rail.rows());
}
BENCHMARK(switchToBrowse)->Unit(benchmark::kMillisecond)->Iterations(10);

void unchangedRender(benchmark::State &state)
{
    Rail rail;
    rail.mode = AnchorFinderMode::browse;
    rail.render();
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(rail.timeToPaintedList([] {}));
    reportTimes(state, milliseconds, rail.rows());
}
BENCHMARK(unchangedRender)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
