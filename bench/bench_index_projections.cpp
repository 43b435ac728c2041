/*
 * Times how long it takes to build, query and patch the Index entry projection and the map
 * projection. Each benchmark turns its argument into a card count, fetches the generated vault of
 * that size and does its setup before the timed loop. Vaults are cached by size and handed out
 * const, so benchmarks of one size share the same data and none can alter it for the next. The
 * data comes from one fixed-seed generator, so adding, dropping or reordering a draw changes the
 * values generated after it.
 */
#include "BenchSize.h"

#include "index/VaultIndexEntryProjection.h"
#include "index/VaultMapProjection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

using namespace sarvinel;

namespace {

// A deterministic vault of placed cards, literature notes and Index
// entries, built as values: a Folgezettel tree of roots with branches,
// titles from a vocabulary of pseudo-words (some Greek and Cyrillic), bodies
// with a few card links and citations, and one Index entry per five cards
// filing a few cards each.
class ProjectionVault {
public:
    // The steps depend on each other: words() needs the full vocabulary, references() needs the
    // citekeys and the complete address list, and the entries pick from finished cards. Vaults of
    // different sizes share the vocabulary but not the rest, because the number of citekeys
    // already shifts the later draws.
    explicit ProjectionVault(int cardCount)
    {
        static const QStringList syllables{"ka", "ri", "vo", "del", "ta", "mon", "su", "le", "pra", "ne", "ost", "gu",
            "fi", "ra", "lo", "bé", "ωμ", "ης", "ци", "ter"};
        for (int i = 0; i < 4000; ++i) {
            QString word;
            // Two to four syllables per word.
            const int length = 2 + int(next() % 3);
            for (int s = 0; s < length; ++s)
                word += syllables.at(int(next() % std::uint64_t(syllables.size())));
            m_vocabulary.append(word);
        }

        // Fewer than 20 cards give no notes and no citekeys, a case references() has to allow for.
        const int noteCount = cardCount / 20;
        // The trailing i keeps the keys distinct even when word and year repeat: i = 75 gives a
        // word followed by 1955 and 75.
        for (int i = 0; i < noteCount; ++i)
            m_citekeys.append(words(1) + QString::number(1950 + i % 70) + QString::number(i));

        QStringList addresses;
        // A new root starts only when the branch of the previous one has died out. A card has 1.5
        // children on average, so a branch that survives its first levels tends to grow until the
        // card count is reached.
        for (int root = 1; addresses.size() < cardCount; ++root) {
            QStringList frontier{QString::number(root)};
            while (!frontier.isEmpty() && addresses.size() < cardCount) {
                // Taking from the front and appending children at the back walks the branch level
                // by level, so cards are not stored in depth-first order.
                const QString address = frontier.takeFirst();
                addresses.append(address);
                const int children = int(next() % 4);
                // Letters and numbers alternate along an address: 1 gets the children 1a, 1b and
                // 1c, and 1a gets 1a1, 1a2 and 1a3.
                const bool endsInLetter = !address.back().isDigit();
                for (int c = 0; c < children; ++c)
                    frontier.append(address + (endsInLetter ? QString::number(c + 1) : QString(QChar(u'a' + c))));
            }
        }
        // The whole address list is passed in, so a card can link to itself or to a card created
        // after it.
        for (const QString &address : addresses)
            cards.append(card(address, addresses));
        for (int i = 0; i < noteCount; ++i)
            notes.append(note(i));

        for (int i = 0; i < cardCount / 5; ++i) {
            IndexEntry entry;
            entry.title = words(1 + int(next() % 2));
            // words() yields lower-case text. The capital gives the titles initials such as K, Ω
            // or Ц, which the letter benchmark asks for.
            entry.title[0] = entry.title.at(0).toUpper();
            // Titles are drawn at random and can repeat, and then the ids repeat with them.
            entry.id = entry.title;
            entry.fileURL = QStringLiteral("/vault/index/") + QString::number(i) + QStringLiteral(".md");
            const int links = 1 + int(next() % 5);
            for (int l = 0; l < links; ++l) {
                // Cards are picked independently, so one entry can file the same card twice. At
                // least one link is made, which BM_IndexEntryReplacingCardID relies on.
                const ZettelCard &filed = cards.at(int(next() % std::uint64_t(cards.size())));
                entry.links.append(IndexEntryLink{filed.zettelID, filed.title});
            }
            entries.append(entry);
        }
        // The Index hands its entries over sorted by title; plain order is
        // close enough for timing.
        std::sort(
            entries.begin(), entries.end(), [](const IndexEntry &a, const IndexEntry &b) { return a.title < b.title; });
        // Keys are lower-case addresses, and a lookup has to lower its address in the same way.
        // The first card would win a shared key, though the generated addresses are distinct.
        for (const ZettelCard &placed : std::as_const(cards)) {
            const QString key = placed.zettelID.toLower();
            if (!cardsByZettelID.contains(key))
                cardsByZettelID.insert(key, placed);
        }
    }

    QList<ZettelCard> cards;
    QList<LiteratureNote> notes;
    QList<IndexEntry> entries;
    QHash<QString, ZettelCard> cardsByZettelID;

    std::uint64_t next()
    {
        // SplitMix64: the state advances by a fixed odd step and the result is a scrambled copy of
        // it, so equal seeds give equal sequences.
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    QString words(int count)
    {
        QStringList result;
        for (int i = 0; i < count; ++i) {
            // Squaring favours low indices, so some words are far more common than others: r =
            // 2000 picks word 1000, which puts half of the draws in the first quarter of the
            // vocabulary. The largest r, 3999, gives 3998 and stays in range. The constant has to
            // match the vocabulary size.
            const std::uint64_t r = next() % 4000;
            result.append(m_vocabulary.at(int((r * r) / 4000)));
        }
        return result.join(u' ');
    }

    // References as the body parser would report them: a few links to cards
    // (some to no card) and a citation now and then.
    CardReferences references(const QStringList &addresses)
    {
        CardReferences result;
        const int links = int(next() % 5);
        for (int l = 0; l < links; ++l) {
            // About one link in ten goes to 999z. Children get only the letters a to c, so no
            // generated card has that address at any size.
            const QString target = (next() % 10 == 0) ? QStringLiteral("999z")
                                                      : addresses.at(int(next() % std::uint64_t(addresses.size())));
            result.cardLinks.append(
                CardLinkReference{target, std::nullopt, QStringLiteral("[[") + target + QStringLiteral("]]"), l});
        }
        // The empty check comes first because the modulo below would divide by zero without
        // citekeys.
        if (!m_citekeys.isEmpty() && next() % 3 == 0) {
            const QString key = m_citekeys.at(int(next() % std::uint64_t(m_citekeys.size())));
            result.citationReferences.append(
                CitationReference{key, std::nullopt, QStringLiteral("[@") + key + u']', 0});
        }
        return result;
    }

    ZettelCard card(const QString &address, const QStringList &addresses)
    {
        ZettelCard result;
        // The address is unique, so the path is too, and the path doubles as the card's id.
        result.fileURL = QStringLiteral("/vault/cards/") + address + QStringLiteral("--card.md");
        result.id = result.fileURL;
        result.zettelID = address;
        result.folgezettel = FolgezettelID::parse(address);
        result.title = words(3 + int(next() % 4));
        result.references = references(addresses);
        result.metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
        // About one card in fifty is a hub.
        if (next() % 50 == 0)
            result.metadata.insert(QStringLiteral("hub"), QStringLiteral("yes"));
        return result;
    }

    LiteratureNote note(int i)
    {
        LiteratureNote result;
        result.fileURL = QStringLiteral("/vault/cards/lit-") + QString::number(i) + QStringLiteral(".md");
        result.id = result.uuid = result.fileURL;
        // Requires i to be below the number of citekeys; the constructor makes one note per key.
        result.citekey = m_citekeys.at(i);
        result.title = words(4);
        result.metadata.insert(QStringLiteral("type"), QStringLiteral("lit"));
        return result;
    }

private:
    // The fixed seed makes each run build the same vault for a given card count.
    std::uint64_t m_state = 20261213;
    QStringList m_vocabulary;
    QStringList m_citekeys;
};

const ProjectionVault &vault(int cardCount)
{
    static std::map<int, std::unique_ptr<ProjectionVault>> vaults;
    // The lookup inserts an empty pointer for a new size, and the reference lets it be filled in
    // place. Callers fetch the vault before their timed loop, so building it is never measured.
    std::unique_ptr<ProjectionVault> &found = vaults[cardCount];
    if (!found)
        found = std::make_unique<ProjectionVault>(cardCount);
    return *found;
}

int cards(const benchmark::State &state)
{
    // The count is adjusted by benchSize, while the benchmark's name still shows the registered
    // argument.
    return benchSize(int(state.range(0)));
}

void BM_IndexEntryProjectionBuild(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    // The result is a temporary destroyed within the iteration, so the time includes releasing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(makeIndexEntryProjection(v.entries, v.cardsByZettelID));
    state.counters["entries"] = double(v.entries.size());
}

// Typing a filter into the Index tab, one keystroke per iteration: the
// prefixes of a few words, so short and long filters alternate.
void BM_IndexEntryFilterKeystroke(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultIndexEntryProjection projection = makeIndexEntryProjection(v.entries, v.cardsByZettelID);
    QStringList keystrokes;
    for (const QString &word : {QStringLiteral("kari"), QStringLiteral("ωμης"), QStringLiteral("Bédel"),
             QStringLiteral("prane"), QStringLiteral("zz")}) {
        // Starts at one character, so the empty filter is left to BM_IndexEntryLetter. The word
        // kari gives k, ka, kar and kari; zz occurs in no title because no syllable contains a z.
        for (qsizetype length = 1; length <= word.size(); ++length)
            keystrokes.append(word.left(length));
    }
    qsizetype i = 0;
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<IndexEntry> found = projection.entries(keystrokes.at(i++ % keystrokes.size()), QStringLiteral("K"));
        matches += found.size();
        benchmark::DoNotOptimize(found);
    }
    // Computed after the loop, when the iteration count is final. It is an average over the
    // prefixes visited, not the result of a single one.
    state.counters["matches/keystroke"] = double(matches) / double(state.iterations());
}

void BM_IndexEntryLetter(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultIndexEntryProjection projection = makeIndexEntryProjection(v.entries, v.cardsByZettelID);
    // Covers Latin, Greek and Cyrillic initials, plus 0, with which no generated title begins.
    const QStringList letters{"K", "R", "V", "D", "T", "M", "0", "Ω", "Ц", "B"};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(projection.entries(QString(), letters.at(i++ % letters.size())));
}

// What the Index tab and a Main Box row ask when the selection moves to a
// card while a term is typed: the card's memberships and the term's
// resolution for it.
void BM_IndexEntrySelectionChange(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultIndexEntryProjection projection = makeIndexEntryProjection(v.entries, v.cardsByZettelID);
    // The terms are an existing title with an added s, a word made of vocabulary syllables, a term
    // with surplus spaces, and an unchanged existing title. Taking the first and last entry
    // requires a vault of at least five cards.
    const QStringList terms{v.entries.at(0).title + u's', QStringLiteral("Karidel"), QStringLiteral("  new   term "),
        v.entries.last().title};
    qsizetype i = 0;
    for (auto _ : state) {
        // Card and term advance together, so when the card count is a multiple of four a given
        // card meets the same term on each round.
        const ZettelCard &card = v.cards.at(i % v.cards.size());
        benchmark::DoNotOptimize(projection.membershipTitlesByItemID.value(CardFieldItem::ID::placed(card.id)));
        benchmark::DoNotOptimize(projection.resolveTerm(terms.at(i % terms.size()), card));
        ++i;
    }
}

void BM_IndexEntryReplacingCardID(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultIndexEntryProjection projection = makeIndexEntryProjection(v.entries, v.cardsByZettelID);
    // Starts from a card that an entry files, so the replaced id belongs to a card with a
    // membership. The address is lowered to match the keys of cardsByZettelID.
    const QString from = v.entries.at(0).links.at(0).zettelID.toLower();
    const QString id = v.cardsByZettelID.value(from).id;
    // Each iteration patches the same original projection, so renames do not pile up.
    for (auto _ : state)
        benchmark::DoNotOptimize(projection.replacingCardID(id, id + QStringLiteral(".renamed")));
}

void BM_MapProjectionBuild(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(makeVaultMapProjection(v.cards, v.notes));
}

// An in-place body edit of one card: its outgoing edges become an override.
void BM_MapPatchBodyEdit(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultMapProjection projection = makeVaultMapProjection(v.cards, v.notes);
    // A card from the middle of the list. It stays a reference into the shared vault, and the edit
    // is made on a copy.
    const ZettelCard &old = v.cards.at(v.cards.size() / 2);
    ZettelCard edited = old;
    // The added link names card 1, the first root, which is in any vault that has cards. Id and
    // title stay as they were, so only the references differ.
    edited.references.cardLinks.append(
        CardLinkReference{QStringLiteral("1"), std::nullopt, QStringLiteral("[[1]]"), 9});
    for (auto _ : state)
        benchmark::DoNotOptimize(projection.replacingCard(old, edited));
}

// A title edit also replaces the card's node.
void BM_MapPatchTitleEdit(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultMapProjection projection = makeVaultMapProjection(v.cards, v.notes);
    const ZettelCard &old = v.cards.at(v.cards.size() / 2);
    ZettelCard edited = old;
    edited.title += QStringLiteral(" (edited)");
    for (auto _ : state)
        benchmark::DoNotOptimize(projection.replacingCard(old, edited));
}

// A save under a new file name: every edge is moved in one pass.
void BM_MapPatchRename(benchmark::State &state)
{
    const ProjectionVault &v = vault(cards(state));
    const VaultMapProjection projection = makeVaultMapProjection(v.cards, v.notes);
    const ZettelCard &old = v.cards.at(v.cards.size() / 2);
    ZettelCard edited = old;
    // Id and path change together because the generated cards use the path as id. The address
    // stays, so links written as addresses still name this card.
    edited.id = edited.fileURL = old.fileURL + QStringLiteral(".renamed");
    for (auto _ : state)
        benchmark::DoNotOptimize(projection.replacingCard(old, edited));
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    // Two sizes show how the cost grows with the vault.
    benchmark->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
}

} // namespace

// Each benchmark fetches its own vault, so any subset can be run alone. The first one of a given
// size pays for building it, outside its timing.
BENCHMARK(BM_IndexEntryProjectionBuild)->Apply(sizes);
BENCHMARK(BM_IndexEntryFilterKeystroke)->Apply(sizes);
BENCHMARK(BM_IndexEntryLetter)->Apply(sizes);
BENCHMARK(BM_IndexEntrySelectionChange)->Apply(sizes);
BENCHMARK(BM_IndexEntryReplacingCardID)->Apply(sizes);
BENCHMARK(BM_MapProjectionBuild)->Apply(sizes);
BENCHMARK(BM_MapPatchBodyEdit)->Apply(sizes);
BENCHMARK(BM_MapPatchTitleEdit)->Apply(sizes);
BENCHMARK(BM_MapPatchRename)->Apply(sizes);

BENCHMARK_MAIN();
