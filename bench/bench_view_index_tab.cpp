// Typing into the Index tab's filter over a generated Index, offscreen: per
// keystroke, the time from the key press until the list of terms is laid
// out and painted (the folded filter over every term, the list model filled
// anew, the rows on screen measured and painted, the expanded row of the
// selected term and the footer of the selected card), median and 95th
// percentile over a typed sequence of filters.
//
// Run by hand for real numbers (5,000 terms over 30,000 cards):
//   build/Release/bench/bench_view_index_tab
// Set SARVINEL_BENCH_CARDS to try another number of cards (terms: one per
// six cards).

#include "BenchProcess.h"
#include "GeneratedVaultIndex.h"
#include "ViewBench.h"

#include "index/VaultIndex.h"
#include "rail/IndexContextRail.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace sarvinel;

namespace {

int cardCount()
{
    return bench::generatedCardCount(30000, 120);
}

// A deterministic stream of numbers.
class Random {
public:
    std::uint64_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 33;
    }
    int below(int bound) { return int(next() % std::uint64_t(bound)); }

private:
    std::uint64_t m_state = 20261214;
};

// Terms and titles from pseudo-words, some with accents and some Greek or
// Cyrillic, so that the filter folds real text.
QString word(Random &random)
{
    static const QStringList syllables{"ka", "ri", "vo", "del", "ta", "mon", "su", "le", "pra", "ne", "ost", "gu",
        "fi", "ra", "lo", "bé", "ωμ", "ης", "ци", "ter", "Stra", "ße"};
    QString text;
    const int length = 2 + random.below(3);
    for (int s = 0; s < length; ++s)
        text += syllables.at(random.below(int(syllables.size())));
    return text;
}

VaultIndex generatedIndex(int cards)
{
    Random random;
    VaultIndexSources sources;
    QStringList addresses;
    for (int root = 1; addresses.size() < cards; ++root) {
        addresses.append(QString::number(root));
        for (int child = 0; child < 5 && addresses.size() < cards; ++child)
            addresses.append(QString::number(root) + QChar(u'a' + child));
    }
    for (const QString &address : std::as_const(addresses)) {
        ZettelCard card;
        card.fileURL = QStringLiteral("/bench/vault/cards/") + address + QStringLiteral("--card.md");
        card.id = card.fileURL;
        card.zettelID = address;
        card.folgezettel = FolgezettelID::parse(address);
        card.title = word(random) + u' ' + word(random);
        sources.placedCards.append(card);
    }
    const int terms = std::max(1, cards / 6);
    for (int i = 0; i < terms; ++i) {
        IndexEntry entry;
        entry.id = QStringLiteral("term-") + QString::number(i);
        entry.title = word(random);
        entry.title[0] = entry.title.at(0).toUpper();
        if (random.below(3) == 0)
            entry.title += u' ' + word(random);
        entry.fileURL = QStringLiteral("/bench/vault/index/") + entry.id + QStringLiteral(".md");
        const int links = 1 + random.below(8);
        for (int l = 0; l < links; ++l) {
            const QString &address = addresses.at(random.below(int(addresses.size())));
            entry.links.append({address, QStringLiteral("Linked card ") + address});
        }
        sources.indexEntries.append(entry);
    }
    sources.sourceVaultURL = QStringLiteral("/bench/vault");
    return buildVaultIndex(sources);
}

// Filters a reader types: a syllable that matches thousands of terms, a
// whole word, an accented one folded, a Greek one.
const QStringList typedFilters{QStringLiteral("ka"), QStringLiteral("delmon"), QStringLiteral("strasse"),
    QStringLiteral("ωμης"), QStringLiteral("bevo")};

void keystrokeToPaintedList(benchmark::State &state)
{
    IndexContextSnapshot snapshot;
    snapshot.index = generatedIndex(cardCount());
    snapshot.selectedCard = snapshot.index.cards().at(snapshot.index.cards().size() / 2);
    QString query;
    QString mainBoxQuery = QStringLiteral("i:") + snapshot.index.indexEntries().at(10).title;
    QString termDraft;
    IndexContextRail tab({{[&query] { return query; }, [&query](const QString &text) { query = text; }},
                             {[&mainBoxQuery] { return mainBoxQuery; },
                                 [&mainBoxQuery](const QString &text) { mainBoxQuery = text; }},
                             {[&termDraft] { return termDraft; }, [&termDraft](const QString &text) { termDraft = text; }}},
        {});
    tab.resize(380, 900);
    tab.setSnapshot(snapshot);
    tab.show();
    QCoreApplication::processEvents();

    TypingSteps steps;
    steps.type = [&](QChar character) {
        // A key event carrying the character: QTest's key clicks take only
        // ASCII.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(tab.filterField(), &press);
        tab.setSnapshot(snapshot);
    };
    steps.clear = [&] {
        tab.filterField()->clear();
        query.clear();
        tab.setSnapshot(snapshot);
    };
    steps.shownRows = [&tab] { return qsizetype(tab.visibleIndexEntries().size()); };
    timeKeystrokes(state, tab, typedFilters, steps);
    state.counters["terms"] = double(snapshot.index.indexEntries().size());
    state.counters["cards"] = double(snapshot.index.cards().size());
}
BENCHMARK(keystrokeToPaintedList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
