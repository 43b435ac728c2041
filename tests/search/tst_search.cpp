/*
 * Runs whole searches on a small vault, then checks the score of single records, and last compares
 * a large search with a plain loop. A query is parsed into terms, the terms are prepared, records
 * are scored, and matches are sorted by falling score with ties in the order of the candidates.
 * The small vault is built once and only read by the tests. Its texts and addresses decide many
 * rows at once, so a changed card can shift several expected lists.
 */
#include "index/VaultIndex.h"
#include "search/CardFieldSearch.h"
#include "support/TestCards.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
using namespace sarvinel::CardFieldSearch;

namespace {

// Reduces items to their display IDs in the same order, so that ranking can be compared as a list
// of strings.
QStringList displayIDs(const QList<CardFieldItem> &items)
{
    QStringList ids;
    for (const CardFieldItem &item : items)
        ids.append(item.displayID());
    return ids;
}

// The title also serves as the entry's id and file name, so entries in one vault need different
// titles.
IndexEntry indexEntry(const QString &title, const QStringList &addresses)
{
    IndexEntry entry;
    entry.id = title;
    entry.title = title;
    entry.fileURL = QStringLiteral("/vault/index/") + title + QStringLiteral(".md");
    for (const QString &address : addresses)
        entry.links.append(IndexEntryLink{address, QString()});
    return entry;
}

// Placed cards in box order 1, 3, 3a, 3b1, 4a, 12, 12a, 12b3, 13, 14a2, 31,
// 123, then the inbox card, a literature note and a pending note.
VaultIndex sampleVault()
{
    VaultIndexSources sources;
    // The addresses are picked to overlap: "12" begins 12a, 12b3 and 123, "3" also occurs inside
    // 13 and 31, and "4a" inside 14a2. That separates matching a whole address from matching a
    // part of one.
    sources.placedCards = {
        placedCard(QStringLiteral("1"), QStringLiteral("Memory"), QStringLiteral("about Café culture")),
        placedCard(QStringLiteral("3"), QStringLiteral("Three")),
        placedCard(QStringLiteral("3a"), QStringLiteral("Three a")),
        placedCard(QStringLiteral("3b1")),
        placedCard(QStringLiteral("4a"), QStringLiteral("Title with 4a")),
        placedCard(QStringLiteral("12"), QStringLiteral("Twelve")),
        hub(placedCard(QStringLiteral("12a"), QStringLiteral("Memory hub"), QStringLiteral("memory"))),
        placedCard(QStringLiteral("12b3")),
        placedCard(QStringLiteral("13"), {}, QStringLiteral("a memory in the body")),
        placedCard(QStringLiteral("14a2")),
        placedCard(QStringLiteral("31")),
        placedCard(QStringLiteral("123"), QStringLiteral("memory"), QStringLiteral("memory - dash")),
    };
    sources.inboxCards = {inboxCard(QStringLiteral("20250101000000--x.md"), QStringLiteral("Inbox memory"))};
    sources.literatureNotes = {literatureNote(QStringLiteral("Smith2020"), QStringLiteral("Memory studies"))};
    // The display ID of this note is built from the citation key in lower case: "SRC12345" shows
    // up as "pending_src12345".
    sources.pendingLiteratureNotes = {pendingNote(QStringLiteral("p.md"), QStringLiteral("SRC12345"), {},
        QStringLiteral("Pending memory"))};
    // The links hold "12A" in capitals, "99", which no card has, and card 1 twice. The "i:" rows
    // expect 12a, no 99, and card 1 once.
    sources.indexEntries = {
        indexEntry(QStringLiteral("Memory"), {QStringLiteral("12A"), QStringLiteral("99"), QStringLiteral("1")}),
        indexEntry(QStringLiteral("Café"), {QStringLiteral("1"), QStringLiteral("3")}),
        indexEntry(QStringLiteral("Draft"), {QStringLiteral("4a")}),
    };
    return buildVaultIndex(sources);
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_vault = sampleVault(); }
    void search_data();
    void search();
    void scores_data();
    void scores();
    void searchWithinCandidatesKeepsTheirOrderForTies();
    void largeVaultSearchIsAStableSortByScore();

private:
    VaultIndex m_vault;
};

void SearchTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("results");

    // The main records are the placed cards and the inbox card. Literature and pending notes are
    // reached through their prefixes only.
    const QStringList allMain{"1", "3", "3a", "3b1", "4a", "12", "12a", "12b3", "13", "14a2", "31", "123",
        "20250101000000"};
    QTest::newRow("blank lists the main records") << QStringLiteral("   ") << allMain;
    QTest::newRow("hub prefix alone") << QStringLiteral("HUB:") << QStringList{"12a"};
    QTest::newRow("pending prefix") << QStringLiteral("p: memory") << QStringList{"20250101000000"};
    QTest::newRow("literature prefix") << QStringLiteral("lit:memory") << QStringList{"Smith2020"};
    QTest::newRow("source prefix") << QStringLiteral("s: memory") << QStringList{"pending_src12345"};
    // A digit after the term makes another address, so 123 is left out. Card 12 scores 200, and
    // 12a and 12b3 tie at 80.
    QTest::newRow("numeric address: the card and letter continuations")
        << QStringLiteral("12") << QStringList{"12", "12a", "12b3"};
    // An excluded number follows the same rule as a wanted one: 3, 3a and 3b1 go, but 13 and 31
    // stay.
    QTest::newRow("excluded address keeps 31 and 13") << QStringLiteral("-3") << QStringList{"1", "4a", "12", "12a",
        "12b3", "13", "14a2", "31", "123", "20250101000000"};
    // With no positive terms the matches all score 0, so the candidate order stands. "three"
    // removes 3 and 3a by title, while 3b1 has no such title and stays.
    QTest::newRow("only exclusions keep candidate order")
        << QStringLiteral("!memory -three") << QStringList{"3b1", "4a", "12", "12b3", "14a2", "31"};
    // A title match gives 30 and a body match 5. Cards 12a and 123 have both and score 35, card 1
    // and the inbox card score 30, and card 13 scores 5.
    QTest::newRow("ranked by score, ties in index order")
        << QStringLiteral("memory") << QStringList{"12a", "123", "1", "20250101000000", "13"};
    QTest::newRow("accents and case fold away") << QStringLiteral("CAFE") << QStringList{"1"};
    // Only the body of 123 holds a hyphen. The inbox card has hyphens in its file name, which is
    // not searched.
    QTest::newRow("lone hyphen is a term") << QStringLiteral("-") << QStringList{"123"};
    QTest::newRow("address-like term") << QStringLiteral("4a") << QStringList{"4a", "14a2"};
    // An empty index query takes the links of every entry. The cards come in box order, not in the
    // order of the links.
    QTest::newRow("index: cards of matching terms, each once")
        << QStringLiteral("i:") << QStringList{"1", "3", "4a", "12a"};
    QTest::newRow("index: folded term") << QStringLiteral("index: cafe") << QStringList{"1", "3"};
    // The exclusion is applied to entry titles. Card 4a is linked from "Draft" alone and so drops
    // out.
    QTest::newRow("index: exclusion") << QStringLiteral("i: -draft") << QStringList{"1", "3", "12a"};
    QTest::newRow("nothing found") << QStringLiteral("zebra") << QStringList();
}

void SearchTest::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, results);
    QCOMPARE(displayIDs(searchRecords(query, m_vault)), results);
}

void SearchTest::scores_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("score"); // -1: no match

    // A numeric term looks at the address alone, so the equal title and body add nothing to the
    // 200.
    QTest::newRow("numeric term equal id") << "12" << "12" << "12" << "12" << 200;
    QTest::newRow("numeric term, id goes on with a letter") << "12a" << "" << "" << "12" << 80;
    QTest::newRow("numeric term, id goes on with a digit") << "123" << "" << "" << "12" << -1;
    QTest::newRow("numeric term never counts title or body") << "7" << "1984" << "1984" << "1984" << -1;
    QTest::newRow("address-like term equal id, title ignored") << "4a" << "4a" << "" << "4a" << 200;
    QTest::newRow("address-like term inside id") << "14a2" << "4a" << "4a" << "4a" << 40;
    // The title counts for an address-like term only when the address does not match. In the row
    // above, "4a" inside the id gives 40 and the title adds nothing.
    QTest::newRow("address-like term only in title") << "9" << "see 4a" << "" << "4a" << 30;
    QTest::newRow("plain word in title and body") << "1" << "Word" << "word" << "word" << 35;
    QTest::newRow("plain word in body only") << "1" << "" << "a word" << "word" << 5;
    // For a plain word the parts add up: 200 for the equal id and 30 for the title.
    QTest::newRow("plain word equal id plus title") << "abc" << "abc" << "" << "abc" << 230;
    QTest::newRow("plain word nowhere") << "1" << "" << "" << "word" << -1;
    // Each "ab" scores 200 + 30 + 5 = 235, and a repeated word counts again, giving 470.
    QTest::newRow("two terms at the top") << "ab" << "ab" << "ab" << "ab ab" << 470;
    // No terms is a match with score 0, unlike no match at all. This is what lets a blank query
    // list its records.
    QTest::newRow("no terms") << "1" << "" << "" << "" << 0;
}

void SearchTest::scores()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, query);
    QFETCH(int, score);

    const CardFieldSearchRecord record = CardFieldSearchRecord::make(CardFieldItem(placedCard(id, title, body)));
    QList<PreparedTerm> terms;
    for (const QString &term : parseQuery(query).positiveTerms)
        terms.append(prepareTerm(term));
    // An empty optional means no match. It is mapped to -1, which no matching row uses as its
    // score.
    QCOMPARE(scoreRecord(record, terms).value_or(-1), score);
}

void SearchTest::searchWithinCandidatesKeepsTheirOrderForTies()
{
    const QList<CardFieldItem> full = searchRecords(QStringLiteral("memory"), m_vault);
    QList<CardFieldItem::ID> reversed;
    for (auto it = full.crbegin(); it != full.crend(); ++it)
        reversed.append(it->id());
    // The candidates come in as 13, inbox, 1, 123, 12a. Sorting by score keeps 123 before 12a at
    // 35 and the inbox card before 1 at 30, the reverse of the full search.
    QCOMPARE(displayIDs(searchRecords(QStringLiteral("memory"), m_vault, reversed)),
        (QStringList{"123", "12a", "20250101000000", "1", "13"}));
}

// Large vaults are built and scored in parallel pieces; the outcome must be
// that of scoring every record in order and sorting stably by score.
void SearchTest::largeVaultSearchIsAStableSortByScore()
{
    const QStringList words{"alpha", "beta", "gamma", "delta", "Émile", "zeta"};
    VaultIndexSources sources;
    // The words repeat every six cards, so many records get equal scores and the order of ties is
    // really tested. For i = 1 the title is "beta beta" and the body "zeta card 1".
    for (int i = 0; i < 6000; ++i) {
        const QString title = words.at(i % 6) + u' ' + words.at(i * 7 % 6);
        const QString body = words.at(i * 5 % 6) + QStringLiteral(" card %1").arg(i);
        sources.placedCards.append(placedCard(QString::number(i + 1), title, body));
    }
    const VaultIndex vault = buildVaultIndex(sources);
    const CardFieldSearchIndex::RecordList records = vault.cardFieldSearchIndex().mainRecords();
    QCOMPARE(records.size(), 6000);
    // A record from the start, the middle and the end must equal one made on its own from the same
    // item.
    for (const qsizetype i : {qsizetype(0), qsizetype(2999), qsizetype(5999)})
        QCOMPARE(records.at(i), CardFieldSearchRecord::make(records.at(i).item));

    for (const QString &query : {QStringLiteral("emile"), QStringLiteral("a -beta"), QStringLiteral("card 1")}) {
        const Query parsed = parseQuery(query);
        QList<PreparedTerm> terms;
        for (const QString &term : parsed.positiveTerms)
            terms.append(prepareTerm(term));
        QList<std::pair<int, CardFieldItem>> expected;
        for (const CardFieldSearchRecord &record : records) {
            bool excluded = false;
            // Looking at title and body is enough here: "beta", the one excluded word, cannot
            // occur in an address made of digits.
            for (const QString &term : parsed.excludedTerms)
                excluded = excluded || record.normalizedTitle.contains(term) || record.normalizedBody.contains(term);
            const std::optional<int> score = scoreRecord(record, terms);
            if (!excluded && score)
                expected.append({*score, record.item});
        }
        // The comparison is strict and looks at the score alone, so stable_sort leaves ties in
        // index order. std::sort could reorder them.
        std::stable_sort(expected.begin(), expected.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
        QList<CardFieldItem> expectedItems;
        for (const auto &[score, item] : expected)
            expectedItems.append(item);
        // Two empty lists would compare equal and prove nothing.
        QVERIFY(!expectedItems.isEmpty());
        QCOMPARE(searchRecords(query, vault), expectedItems);
    }
}

QTEST_GUILESS_MAIN(SearchTest)
#include "tst_search.moc"
