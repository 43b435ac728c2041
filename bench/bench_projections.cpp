/*
 * Times the neighbourhood, context and anchor projections of a box of placed cards: building them,
 * querying them and patching them after one edit, and also the box-order sort. The benchmarks read
 * one shared fixture, generated from a fixed seed on first use and const afterwards. Its cards are
 * sorted before the projections are built from them, so card list and projections describe the
 * same box. Benchmarks that need changed or shuffled cards work on their own copies.
 */
#include "BenchSize.h"

#include "index/CardNeighborhood.h"
#include "index/VaultAnchorProjection.h"
#include "index/VaultContextProjection.h"
#include "model/CardOrders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace sarvinel;

namespace {

// A small deterministic generator of placed cards: a Folgezettel tree of
// a few hundred roots with branches of varied depth, titles and bodies of
// a few hundred words drawn from a vocabulary of pseudo-words (some of them
// non-Latin), update stamps and a few hubs.
class CardTreeGenerator {
public:
    // The vocabulary uses the first draws of the seed and must be complete before words() is
    // called.
    explicit CardTreeGenerator(std::uint64_t seed)
        : m_state(seed)
    {
        static const QStringList syllables{"ka", "ri", "vo", "del", "ta", "mon", "su", "le", "pra", "ne", "ost",
            "gu", "fi", "ra", "lo", "bé", "ωμ", "ης", "ци", "ter"};
        for (int i = 0; i < 6000; ++i) {
            QString word;
            const int length = 2 + int(next() % 3);
            for (int s = 0; s < length; ++s)
                word += syllables.at(int(next() % std::uint64_t(syllables.size())));
            m_vocabulary.append(word);
        }
    }

    QString words(int count)
    {
        QStringList result;
        for (int i = 0; i < count; ++i) {
            // Zipf-like: low indices are much more common.
            const std::uint64_t r = next() % 6000;
            // r = 3000 picks word 1500, so half of the draws fall in the first quarter of the
            // vocabulary. The largest r, 5999, gives 5998 and stays in range.
            result.append(m_vocabulary.at(int((r * r) / 6000)));
        }
        return result.join(u' ');
    }

    QList<ZettelCard> cards(int count)
    {
        QList<ZettelCard> result;
        result.reserve(count);
        QStringList frontier;
        for (int root = 1; result.size() < count; ++root) {
            frontier = {QString::number(root)};
            while (!frontier.isEmpty() && result.size() < count) {
                const QString address = frontier.takeFirst();
                // The serial is the number of cards made so far, starting at 0, and becomes part
                // of the file name.
                result.append(card(address, int(result.size())));
                // The first 49 cards get no children, so they are the lone roots 1 to 49. Branches
                // begin with the fiftieth card.
                const int children = result.size() < 50 ? 0 : int(next() % 4);
                const bool letters = address.back().isDigit();
                // A child's address is one character longer than its parent's, so no address in a
                // branch exceeds 12 characters. The limit ends each branch and makes room for more
                // roots.
                for (int c = 0; c < children && address.size() < 12; ++c)
                    frontier.append(address + (letters ? QString(QChar(u'a' + c)) : QString::number(c + 1)));
            }
        }
        return result;
    }

private:
    ZettelCard card(const QString &address, int serial)
    {
        ZettelCard card;
        card.fileURL = QStringLiteral("/vault/cards/%1--card-%2.md").arg(address).arg(serial);
        card.id = card.fileURL;
        card.zettelID = address;
        card.folgezettel = FolgezettelID::parse(address);
        card.title = words(3 + int(next() % 5));
        card.body = words(120 + int(next() % 150));
        card.metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
        // Days stop at 28, so each stamp is valid in any month. Zero padding gives the stamps
        // equal length, so their text order is also their time order.
        card.metadata.insert(QStringLiteral("updated"),
            QStringLiteral("2026-%1-%2T10:00:00Z").arg(1 + next() % 12, 2, 10, QChar(u'0')).arg(1 + next() % 28, 2, 10, QChar(u'0')));
        // About one card in fifty is a hub. Hubs are the only generated cards with references, and
        // their links go to root addresses from 1 to 300, which a small box need not contain.
        if (next() % 50 == 0) {
            card.metadata.insert(QStringLiteral("hub"), QStringLiteral("yes"));
            for (int i = 0; i < 5; ++i)
                card.references.cardLinks.append(CardLinkReference{QString::number(1 + next() % 300), std::nullopt, {}, i});
        }
        return card;
    }

    std::uint64_t next()
    {
        // A linear congruential step modulo 2^64. Its low bits repeat after short periods, so only
        // the upper 31 bits are returned; callers take small remainders, which would show the
        // pattern.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 33;
    }

    std::uint64_t m_state;
    QStringList m_vocabulary;
};

// The three projections are built from this very card list, so a benchmark can pass any of its
// cards to them as the old value of a patch.
struct Fixture {
    QList<ZettelCard> cards;
    CardNeighborhoodProjection neighborhoods;
    VaultAnchorProjection anchors;
    VaultContextProjection context;
    UnplacedCard longInboxCard;
    // The root with the largest branch: the most descendants to collect.
    ZettelCard largestRoot;
};

const Fixture &fixture()
{
    static const Fixture data = [] {
        Fixture f;
        CardTreeGenerator generator(42);
        f.cards = generator.cards(benchSize(30000, 300));
        // The generator emits each branch level by level, so the list has to be sorted before the
        // projections are built from it.
        sortCardsInBoxOrder(f.cards);
        f.neighborhoods = makeNeighborhoodProjection(f.cards);
        f.anchors = makeAnchorRecords(f.cards);
        f.context = makeContextProjection(f.cards);
        f.longInboxCard.title = generator.words(8);
        f.longInboxCard.body = generator.words(2500);
        // Starting at -1 lets the first root win even without descendants, so largestRoot is set
        // as soon as there is a root. On a tie the earlier root stays.
        qsizetype most = -1;
        for (const ZettelCard &card : std::as_const(f.cards)) {
            // Only cards whose address has a single segment are roots.
            if (card.folgezettel.segments.size() != 1)
                continue;
            const qsizetype count = f.neighborhoods.neighborhood(card).descendants.size();
            if (count > most) {
                most = count;
                f.largestRoot = card;
            }
        }
        return f;
    }();
    return data;
}

void buildNeighborhoods(benchmark::State &state)
{
    // Fetched before the loop, so that the first benchmark to run does not time the generation of
    // the box.
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(makeNeighborhoodProjection(f.cards));
}
BENCHMARK(buildNeighborhoods)->Unit(benchmark::kMillisecond);

void buildContext(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(makeContextProjection(f.cards));
}
BENCHMARK(buildContext)->Unit(benchmark::kMillisecond);

void buildAnchors(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(makeAnchorRecords(f.cards));
}
BENCHMARK(buildAnchors)->Unit(benchmark::kMillisecond);

void neighborhoodOfLargestRoot(benchmark::State &state)
{
    const Fixture &f = fixture();
    const ZettelCard &root = f.largestRoot;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.neighborhoods.neighborhood(root));
    // This extra query runs after the loop and is not timed.
    state.counters["descendants"] = double(f.neighborhoods.neighborhood(root).descendants.size());
}
BENCHMARK(neighborhoodOfLargestRoot)->Unit(benchmark::kMicrosecond);

// Selection moving through the box: one neighbourhood per card.
void neighborhoodOfEachCard(benchmark::State &state)
{
    const Fixture &f = fixture();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.neighborhoods.neighborhood(f.cards.at(i)));
        // Jumps through the list instead of visiting neighbours in turn. With 30,000 cards the
        // positions run 0, 7919, 15838, 23757, 1676; the prime step shares no factor with the
        // size, so each card is visited once before any repeats.
        i = (i + 7919) % f.cards.size();
    }
}
BENCHMARK(neighborhoodOfEachCard)->Unit(benchmark::kMicrosecond);

void suggestionsForLongInboxCard(benchmark::State &state)
{
    const Fixture &f = fixture();
    // The inbox card has 2,500 words, about ten times the 120 to 269 of a generated card.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.anchors.candidates(f.longInboxCard));
}
BENCHMARK(suggestionsForLongInboxCard)->Unit(benchmark::kMicrosecond);

// Each keystroke of a filter word, then a word no card holds (a full pass).
void filterKeystrokes(benchmark::State &state)
{
    const Fixture &f = fixture();
    // No syllable contains a z, so the second word is found in no title or body.
    const QString word = f.cards.at(f.cards.size() / 2).title.section(u' ', 0, 0) + QStringLiteral(" zzqx");
    for (auto _ : state) {
        // One iteration types the whole text, so the reported time covers all its prefixes: kari
        // followed by zzqx makes nine. The keystrokes counter gives the number to divide by.
        for (qsizetype length = 1; length <= word.size(); ++length)
            benchmark::DoNotOptimize(f.anchors.filterMatches(word.left(length)));
    }
    state.counters["keystrokes"] = double(word.size());
}
BENCHMARK(filterKeystrokes)->Unit(benchmark::kMicrosecond);

void filterWithoutMatches(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.anchors.filterMatches(QStringLiteral("kari zzqx")));
}
BENCHMARK(filterWithoutMatches)->Unit(benchmark::kMicrosecond);

// Patches after an in-place edit, and the queries on the patched values.
void patchAndQuery(benchmark::State &state)
{
    const Fixture &f = fixture();
    const ZettelCard &old = f.cards.at(f.cards.size() / 3);
    ZettelCard edited = old;
    edited.title += QStringLiteral(" edited");
    // Later than any generated stamp, so the edit makes this the most recently updated card.
    edited.metadata.insert(QStringLiteral("updated"), QStringLiteral("2027-01-01T00:00:00Z"));
    QList<ZettelCard> cards = f.cards;
    // The position must be the one old was taken from. The list is a copy, so old still refers to
    // the unedited card in the fixture.
    cards[f.cards.size() / 3] = edited;
    // Filled after the replacement, so the map and the list passed to the context patch both hold
    // the edited card.
    QHash<QString, ZettelCard> byID;
    for (const ZettelCard &card : std::as_const(cards))
        byID.insert(card.id, card);
    for (auto _ : state) {
        // Patches start from the fixture's projections each time, not from the previous result, so
        // the iterations do equal work.
        const CardNeighborhoodProjection neighborhoods = f.neighborhoods.replacingCard(old, edited);
        const VaultContextProjection context = f.context.replacingCard(old, edited, byID, cards);
        const VaultAnchorProjection anchors = f.anchors.replacingCard(old, edited);
        benchmark::DoNotOptimize(neighborhoods.neighborhood(edited));
        benchmark::DoNotOptimize(context.recentCardIDs.data());
        benchmark::DoNotOptimize(anchors.filterMatches(QStringLiteral("edited")));
    }
}
BENCHMARK(patchAndQuery)->Unit(benchmark::kMicrosecond);

} // namespace

// The box-order sort of every placed card from a shuffled order, as after a
// scan that lists files in an order unrelated to their addresses.
void sortShuffledInBoxOrder(benchmark::State &state)
{
    QList<ZettelCard> shuffled = fixture().cards;
    std::uint64_t seed = 99;
    // A Fisher-Yates shuffle: going down from the end, each position swaps with a random one at or
    // below it. The fixed seed gives the same starting order on each run.
    for (qsizetype i = shuffled.size() - 1; i > 0; --i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        shuffled.swapItemsAt(i, qsizetype((seed >> 33) % std::uint64_t(i + 1)));
    }
    for (auto _ : state) {
        // Only the sort is timed, not the copy of the list or its release.
        state.PauseTiming();
        QList<ZettelCard> cards = shuffled;
        // The copy above still shares its storage with shuffled. Detaching makes the real copy
        // here, while the clock is stopped; otherwise the first write of the sort would pay for
        // it.
        cards.detach();
        state.ResumeTiming();
        sortCardsInBoxOrder(cards);
        benchmark::DoNotOptimize(cards);
        state.PauseTiming();
        // Releases the sorted list while the clock is still stopped, before the scope would do it.
        cards = {};
        state.ResumeTiming();
    }
}
BENCHMARK(sortShuffledInBoxOrder)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
