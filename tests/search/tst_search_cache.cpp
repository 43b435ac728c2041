/*
 * Follows a search field while its text changes and checks when the cache may look through the
 * previous results alone and when it must search the whole scope. Each lookup depends on what the
 * one before it left in the cache, so every test makes its own cache and the order of calls
 * matters. The last two tests cover the list beside the field: which item is selected after
 * filtering, and where up and down lead.
 */
#include "index/VaultIndex.h"
#include "search/CardFieldSearch.h"
#include "search/CardFieldSearchCache.h"
#include "support/TestCards.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
using CardFieldSearch::parseQuery;
using ID = CardFieldItem::ID;

namespace {

QStringList displayIDs(const QList<CardFieldItem> &items)
{
    QStringList ids;
    for (const CardFieldItem &item : items)
        ids.append(item.displayID());
    return ids;
}

VaultIndex sampleVault()
{
    VaultIndexSources sources;
    // Cards 1, 1a, 2 and 12 hold "net" in title or body. The body of card 3 mentions "1a", so that
    // word finds a card whose address does not match it.
    sources.placedCards = {
        placedCard(QStringLiteral("1"), QStringLiteral("Network theory"), QStringLiteral("networks of notes")),
        placedCard(QStringLiteral("1a"), QStringLiteral("Nets"), QStringLiteral("draft")),
        hub(placedCard(QStringLiteral("2"), QStringLiteral("Networked memory"))),
        placedCard(QStringLiteral("12"), QStringLiteral("Twelve"), QStringLiteral("network")),
        placedCard(QStringLiteral("3"), QStringLiteral("Other"), QStringLiteral("1a is cited here")),
    };
    sources.indexEntries = {IndexEntry{QStringLiteral("n"), QStringLiteral("Network"), {},
        {IndexEntryLink{QStringLiteral("2"), QString()}}, QStringLiteral("/vault/index/n.md")}};
    return buildVaultIndex(sources);
}

// One step of typing. The text is the whole content of the field after the edit, and narrowed
// tells whether the previous results are expected to be enough.
struct Keystroke {
    QString text;
    bool narrowed;
};

} // namespace

// A whole typing session is one table row, since the steps share a cache and cannot be run apart.
Q_DECLARE_METATYPE(QList<Keystroke>)

class SearchCacheTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_vault = sampleVault(); }
    void typing_data();
    void typing();
    void editBetweenKeystrokesSearchesInFull();
    void indexScopeEmptiesTheCache();
    void narrowedTiesKeepThePreviousOrder();
    void selectionAfterFilter_data();
    void selectionAfterFilter();
    void moving_data();
    void moving();

private:
    VaultIndex m_vault;
};

void SearchCacheTest::typing_data()
{
    QTest::addColumn<QList<Keystroke>>("keystrokes");

    // A new cache has no previous query, so the first step of every session is a full search.
    QTest::newRow("letter by letter narrows")
        << QList<Keystroke>{{"n", false}, {"ne", true}, {"net", true}, {"netw", true}};
    QTest::newRow("deleting a letter searches in full") << QList<Keystroke>{{"net", false}, {"ne", false}};
    // "-draft" takes out card 1a. Once the exclusion is removed the card must come back, and the
    // smaller result list no longer has it.
    QTest::newRow("adding an exclusion narrows, removing it does not")
        << QList<Keystroke>{{"net", false}, {"net -draft", true}, {"net", false}};
    QTest::newRow("adding a word narrows") << QList<Keystroke>{{"net", false}, {"net memory", true}};
    QTest::newRow("changing the scope searches in full") << QList<Keystroke>{{"net", false}, {"hub:net", false}};
    // Blank text lists all the main records, more than "net" had found.
    QTest::newRow("clearing the text searches in full") << QList<Keystroke>{{"net", false}, {"", false}};
    // After an address term the previous results are not a superset: "1"
    // finds 1 and 1a, while "12" finds 12 and "1a" finds the card citing it.
    QTest::newRow("no narrowing after an address term")
        << QList<Keystroke>{{"1", false}, {"12", false}, {"1", false}, {"1a", false}};
    // The added blank leaves the terms as they were. "1a" is not purely numeric, so its results
    // may be reused, unlike those of "1" above.
    QTest::newRow("address-like terms narrow") << QList<Keystroke>{{"1a", false}, {"1a ", true}};
}

void SearchCacheTest::typing()
{
    QFETCH(QList<Keystroke>, keystrokes);

    CardFieldSearchCache cache;
    for (const Keystroke &keystroke : keystrokes) {
        // The previous query and results must be read before cachedResults(), which replaces them.
        const std::optional<CardFieldSearch::Query> previous = cache.previousQuery();
        const QList<ID> previousResults = cache.previousResultIDs();
        const QList<CardFieldItem> results = cache.cachedResults(keystroke.text, m_vault);

        const bool narrowed = previous && CardFieldSearchCache::canNarrowPreviousQuery(parseQuery(keystroke.text), *previous);
        QCOMPARE(narrowed, keystroke.narrowed);
        const qsizetype fullCount = m_vault.cardFieldSearchIndex().records(parseQuery(keystroke.text).scope).size();
        // The candidate count shows which path was taken: as many as the previous results when
        // narrowed, otherwise all records of the scope.
        QCOMPARE(cache.lastCandidateRecordCount(), narrowed ? previousResults.size() : fullCount);
        // Whatever the path, the cards are those of a full search.
        const QList<CardFieldItem> full = CardFieldSearch::searchRecords(keystroke.text, m_vault);
        const QStringList found = displayIDs(results);
        const QStringList expected = displayIDs(full);
        // Compared as sets because a narrowed search may order equal scores differently from a
        // full one.
        QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
        QCOMPARE(cache.previousQuery(), parseQuery(keystroke.text));
    }
}

void SearchCacheTest::editBetweenKeystrokesSearchesInFull()
{
    CardFieldSearchCache cache;
    cache.cachedResults(QStringLiteral("net"), m_vault);
    // Position 3 is card 3 because the vault keeps box order: 1, 1a, 2, 3, 12. In the source list
    // above, card 12 has that position.
    ZettelCard saved = m_vault.cards().at(3);
    saved.body = QStringLiteral("network");
    const VaultIndex edited = m_vault.applyPlacedCardEdit(saved);

    const QList<CardFieldItem> results = cache.cachedResults(QStringLiteral("netw"), edited);
    // By its text "netw" could narrow "net", but card 3 was not among the results for "net". The
    // changed index has to force a full search, or the edited card would be missed.
    QCOMPARE(cache.lastCandidateRecordCount(), edited.cardFieldSearchIndex().records(CardFieldSearch::Scope::main).size());
    QVERIFY(displayIDs(results).contains(QStringLiteral("3")));
    QCOMPARE(cache.previousSourceSignature(), edited.cardFieldSearchIndex().mainRecordsSignature());
}

void SearchCacheTest::indexScopeEmptiesTheCache()
{
    CardFieldSearchCache cache;
    // Fills the cache first, so that its being empty at the end comes from the index queries.
    cache.cachedResults(QStringLiteral("net"), m_vault);
    QCOMPARE(displayIDs(cache.cachedResults(QStringLiteral("i:net"), m_vault)), QStringList{"2"});
    QCOMPARE(displayIDs(cache.cachedResults(QStringLiteral("i:netw"), m_vault)), QStringList{"2"});
    QCOMPARE(cache.lastCandidateRecordCount(), 1);
    // With nothing remembered, the next query in another scope has no results to narrow and starts
    // from all records.
    QVERIFY(!cache.previousQuery() && !cache.previousSourceSignature() && cache.previousResultIDs().isEmpty());
}

void SearchCacheTest::narrowedTiesKeepThePreviousOrder()
{
    VaultIndexSources sources;
    // For "x", card 2 scores 30 + 5 = 35 and card 1 only 5, so card 2 comes first. For "xy" both
    // match in the body alone.
    sources.placedCards = {placedCard(QStringLiteral("1"), QString(), QStringLiteral("xy")),
        placedCard(QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("xy"))};
    const VaultIndex vault = buildVaultIndex(sources);

    CardFieldSearchCache cache;
    QCOMPARE(displayIDs(cache.cachedResults(QStringLiteral("x"), vault)), (QStringList{"2", "1"}));
    // Both score 5 for "xy": a full search ties them in index order, the
    // narrowed one in the order of the previous results.
    QCOMPARE(displayIDs(CardFieldSearch::searchRecords(QStringLiteral("xy"), vault)), (QStringList{"1", "2"}));
    QCOMPARE(displayIDs(cache.cachedResults(QStringLiteral("xy"), vault)), (QStringList{"2", "1"}));
    QCOMPARE(cache.lastCandidateRecordCount(), 2);
}

void SearchCacheTest::selectionAfterFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected");

    // A filter of blanks counts as no filter, so the selection stays as long as it is listed.
    QTest::newRow("blank filter keeps a listed selection") << " " << QStringList{"1", "2"} << "2" << "2";
    // Once something is typed the first result is taken, even though "2" is still in the list.
    QTest::newRow("typed filter takes the first result") << "n" << QStringList{"1", "2"} << "2" << "1";
    QTest::newRow("selection no longer listed") << "" << QStringList{"1", "2"} << "9" << "1";
    QTest::newRow("no selection") << "" << QStringList{"1", "2"} << "" << "1";
    QTest::newRow("no items") << "" << QStringList() << "2" << "";
}

void SearchCacheTest::selectionAfterFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    QFETCH(QString, selected);

    QList<CardFieldItem> list;
    for (const QString &address : items)
        list.append(CardFieldItem(placedCard(address)));
    // An empty string in the table stands for no selection. The path must be the one placedCard()
    // gives its cards, or a listed selection would not be recognised.
    const std::optional<ID> currentID =
        current.isEmpty() ? std::nullopt : std::optional<ID>(ID::placed(cardPath(current + QStringLiteral("--card.md"))));
    const std::optional<ID> id = resolveSelectionAfterFilter(filter, list, currentID);
    const std::optional<CardFieldItem> item = resolveSelectedItemAfterFilter(filter, list, currentID);
    QCOMPARE(item ? item->displayID() : QString(), selected);
    // Both functions must agree: either neither finds anything or both name the same item.
    QCOMPARE(id.has_value(), item.has_value());
    if (id)
        QCOMPARE(*id, item->id());
}

void SearchCacheTest::moving_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("target");

    QTest::newRow("up without selection: last") << true << "" << "3";
    QTest::newRow("down without selection: first") << false << "" << "1";
    // A selection that is not in the list counts as none, so up leads to the last item.
    QTest::newRow("unlisted selection, up: last") << true << "9" << "3";
    QTest::newRow("up") << true << "2" << "1";
    QTest::newRow("down") << false << "2" << "3";
    // Movement stops at both ends and does not wrap round.
    QTest::newRow("up on the first stays") << true << "1" << "1";
    QTest::newRow("down on the last stays") << false << "3" << "3";
}

void SearchCacheTest::moving()
{
    QFETCH(bool, up);
    QFETCH(QString, current);
    QFETCH(QString, target);

    const QList<CardFieldItem> items{CardFieldItem(placedCard(QStringLiteral("1"))),
        CardFieldItem(placedCard(QStringLiteral("2"))), CardFieldItem(placedCard(QStringLiteral("3")))};
    const std::optional<ID> currentID =
        current.isEmpty() ? std::nullopt : std::optional<ID>(ID::placed(cardPath(current + QStringLiteral("--card.md"))));
    const MoveDirection direction = up ? MoveDirection::up : MoveDirection::down;
    QCOMPARE(adjacentItemID(direction, items, currentID), std::optional<ID>(ID::placed(cardPath(target + QStringLiteral("--card.md")))));
    // An empty list has no target in either direction, with or without a selection.
    QCOMPARE(adjacentItemID(direction, {}, currentID), std::nullopt);
}

QTEST_GUILESS_MAIN(SearchCacheTest)
#include "tst_search_cache.moc"
