/*
 * Tests the order and the search of a keyed bibliography. Sources are written as BibTeX text and
 * go through the parser, the keying step and the BibTeXBibliography constructor, which yields
 * sorted entries and lower-cased search records. The ranking table settles what a plain search
 * lists; the limited and the narrowing search are then compared with plain searches instead of
 * fixed lists. BibTeXNarrowingSearch carries state from one query to the next, so its tests depend
 * on the order of the calls.
 */
#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXLimitedSearch.h"
#include "bibliography/BibTeXNarrowingSearch.h"
#include "bibliography/BibTeXParser.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;

namespace {

// Takes the same steps for each test: parse, key without regard to case, then sort and build the
// records in the constructor. The path is only a label here, as no file is opened.
BibTeXBibliography bibliographyOf(const QString &source)
{
    const QString file = QStringLiteral("/v/refs.bib");
    return BibTeXBibliography(file, keyBibTeXEntries(parseBibTeX(source, file)));
}

QStringList keysOf(const QList<BibTeXEntry> &entries)
{
    QStringList keys;
    for (const BibTeXEntry &entry : entries)
        keys.append(entry.key);
    return keys;
}

// The entries are chosen to compete. Two share the creator Smith, while jones-smith holds "Smith
// 2020" only in its title; doe and doe-b share a creator but not a journal; the last one has
// accents in key, editor and title.
const QString searched = QStringLiteral(
    "@article{smith2020, author = {Smith, Anna}, title = {Banana Studies}, year = 2020, journal = {Fruit}}\n"
    "@article{smith2020b, author = {Smith, Anna}, title = {apple studies}, year = 2020}\n"
    "@article{jones-smith, author = {Jones, Bo}, title = {On Smith 2020 and after}, year = {2021}}\n"
    "@article{doe, author = {Doe, Jane}, title = {Cells}, journal = {Nature}, year = 2019}\n"
    "@book{doe-b, author = {Doe, Jane}, title = {Other}, date = {2018-05}}\n"
    "@misc{M\u00FCller, editor = {M\u00FCller, \u00C9mile}, title = {Caf\u00E9s}}\n");

} // namespace

class BibliographySearchTest : public QObject {
    Q_OBJECT

private slots:
    // Sorting by creator and title is expected in English order, so the default locale is fixed
    // before each test function and row.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void sortsByCreatorYearAndTitle();
    void keepsTheFirstOfKeysDifferingInCase();
    void buildsSearchRecords();
    void ranksMatches_data();
    void ranksMatches();
    void blankQueryShowsTheFirstForty();
    void limitedSearchIsTheHeadOfTheWholeOne();
    void typedQueriesFindWhatAFreshSearchFinds_data();
    void typedQueriesFindWhatAFreshSearchFinds();
    void aNewBibliographyIsSearchedWhole();
    void emptyBibliographyFindsNothing();
};

void BibliographySearchTest::sortsByCreatorYearAndTitle()
{
    // The source order differs from the expected one, so the result cannot come from leaving
    // entries where they were. "Author 9" goes before "Author 10" because digits compare by value,
    // and the two Roe entries of 2000 are left to their titles, where "apple" precedes "Banana" in
    // spite of its lower case.
    const BibTeXBibliography bibliography = bibliographyOf(QStringLiteral(
        "@book{doe999, author = {Doe, Jane}, title = {A}, year = {999}}\n"
        "@book{doe2019, author = {Doe, Jane}, title = {B}, year = {2019}}\n"
        "@book{doeDate, author = {Doe, Jane}, title = {C}, date = {2018-05}}\n"
        "@book{adams, author = {adams, Zoe}, title = {Z}, year = {2030}}\n"
        "@book{anon, title = {Zeta}}\n"
        "@book{banana, author = {Roe, R}, title = {Banana}, year = {2000}}\n"
        "@book{apple, author = {Roe, R}, title = {apple}, year = {2000}}\n"
        "@book{author10, author = {Author 10}}\n"
        "@book{author9, author = {Author 9}}\n"));

    // No creator first; creators in standard order (case-insensitive,
    // numeric); years as plain text ("2018-05" < "2019" < "999"); titles.
    QCOMPARE(keysOf(bibliography.sortedEntries),
             (QStringList{"anon", "adams", "author9", "author10", "doeDate", "doe2019", "doe999", "apple", "banana"}));
    // A sort needs a strict order: if the first entry goes before the second, the reverse question
    // must be answered with no.
    QVERIFY(bibTeXEntryOrder(bibliography.sortedEntries.at(0), bibliography.sortedEntries.at(1)));
    QVERIFY(!bibTeXEntryOrder(bibliography.sortedEntries.at(1), bibliography.sortedEntries.at(0)));
}

void BibliographySearchTest::keepsTheFirstOfKeysDifferingInCase()
{
    // "Smith" and "smith" fall on one key, and the entry that comes first in the source stays. The
    // map, the sorted list and the search records must agree on that single entry.
    const BibTeXBibliography bibliography =
        bibliographyOf(QStringLiteral("@misc{Smith, title = {First}}\n@misc{smith, title = {Second}}"));
    QCOMPARE(bibliography.entriesByKey.size(), 1);
    QCOMPARE(bibliography.entry(QStringLiteral("SMITH"))->displayTitle(), QStringLiteral("First"));
    QCOMPARE(bibliography.sortedEntries.size(), 1);
    QCOMPARE(bibliography.searchRecords.size(), 1);
}

void BibliographySearchTest::buildsSearchRecords()
{
    // The source names the searched fields in exactly the reverse of the expected order, so that
    // order has to come from bibTeXSearchText(). The empty author is kept as an empty piece, which
    // is why two blanks stand between "Sh" and "Ed".
    const BibTeXEntry entry = parseBibTeX(QStringLiteral(
        "@Book{Key1, series = {Se}, publisher = {Pu}, booktitle = {Bo}, journaltitle = {Jt}, journal = {Jo},"
        " date = {1990}, translator = {Tr}, editor = {Ed}, author = {}, shorttitle = {Sh}, title = {\u00C4 Ti},"
        " note = {not searched}}"), QString()).first();
    // Fields in a fixed order, an empty one still present; the date stands in
    // for the missing year.
    QCOMPARE(bibTeXSearchText(entry), QStringLiteral("Key1 book \u00C4 Ti Sh  Ed Tr 1990 Jo Jt Bo Pu Se"));

    // Built directly from a map, with the lower-case key that keying would give.
    const BibTeXBibliography bibliography(QString(), {{QStringLiteral("key1"), entry}});
    const BibTeXSearchRecord &record = bibliography.searchRecords.first();
    QCOMPARE(record.key, QStringLiteral("key1"));
    QCOMPARE(record.searchText, QStringLiteral("key1 book \u00E4 ti sh  ed tr 1990 jo jt bo pu se"));
    // An empty string, not an absent value: the author field is present, so it hides the editor
    // "Ed" although it holds nothing.
    QCOMPARE(record.creator, std::optional<QString>(QString()));
    QCOMPARE(record.displayTitle, QStringLiteral("\u00E4 ti"));
}

void BibliographySearchTest::ranksMatches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("keys");

    // The case of the query does not matter. jones-smith is not listed, because its title has a
    // blank between "Smith" and "2020".
    QTest::newRow("whole key scores 100, key prefix 40")
        << QStringLiteral("Smith2020") << QStringList{"smith2020", "smith2020b"};
    // Words match anywhere; only the title holds the whole query (+10); the
    // rest score 0 and go by title ignoring case.
    QTest::newRow("several words, title bonus, ties by title")
        << QStringLiteral(" smith 2020\t") << QStringList{"jones-smith", "smith2020b", "smith2020"};
    // doe-b has the creator but no field with "nature", so one word alone is not enough.
    QTest::newRow("every word must occur") << QStringLiteral("doe nature") << QStringList{"doe"};
    // Both creators hold "doe", so the bonus favours neither; the whole key puts doe ahead of
    // doe-b, where the query is only a prefix.
    QTest::newRow("creator bonus adds to the key score") << QStringLiteral("DOE") << QStringList{"doe", "doe-b"};
    // The sample has "Cafés", and "e" is not taken for "é".
    QTest::newRow("diacritics are not folded") << QStringLiteral("cafes") << QStringList{};
    // Lower-casing reaches accented letters too: "CAFÉ" becomes "café", which occurs in "cafés".
    QTest::newRow("upper-case accented query") << QStringLiteral("CAF\u00C9") << QStringList{"M\u00FCller"};
    QTest::newRow("nothing matches") << QStringLiteral("zebra") << QStringList{};
}

void BibliographySearchTest::ranksMatches()
{
    QFETCH(QString, query);
    QFETCH(QStringList, keys);
    QCOMPARE(keysOf(searchBibliography(bibliographyOf(searched), query)), keys);
}

void BibliographySearchTest::blankQueryShowsTheFirstForty()
{
    QString source;
    // 41 entries are one more than a blank query shows. Since the numbers sort by value, the order
    // is k0 to k40, and the fortieth entry is k39.
    for (int i = 0; i < 41; ++i)
        source += QStringLiteral("@misc{k%1, author = {Author %1}}\n").arg(i);
    const BibTeXBibliography large = bibliographyOf(source);
    QCOMPARE(large.search(QStringLiteral(" \n\t")), large.sortedEntries.mid(0, 40));
    QCOMPARE(keysOf(large.search(QString())).last(), QStringLiteral("k39"));

    // The same entries without the last give exactly forty, the boundary at which nothing may be
    // cut off.
    const BibTeXBibliography forty(large.fileURL, [&] {
        QHash<QString, BibTeXEntry> keyed = large.entriesByKey;
        keyed.remove(QStringLiteral("k40"));
        return keyed;
    }());
    QCOMPARE(forty.search(QString()), forty.sortedEntries);
    QCOMPARE(forty.search(QString()).size(), 40);
}

void BibliographySearchTest::limitedSearchIsTheHeadOfTheWholeOne()
{
    // Equal scores and equal titles: the cut must keep the whole search's
    // order, bibliography order included.
    QString source;
    // The author numbers run against the keys, so bibliography order is the reverse of source
    // order and a tie broken by source order would show. Every third entry, ten in all, has the
    // title "Same title"; the others share a few numbered titles.
    for (int i = 0; i < 30; ++i)
        source += QStringLiteral("@misc{k%1, author = {Author %2}, title = {%3}}\n")
                      .arg(i)
                      .arg(29 - i)
                      .arg(i % 3 == 0 ? QStringLiteral("Same title") : QStringLiteral("Title %1").arg(i % 7));
    const BibTeXBibliography bibliography = bibliographyOf(source);
    for (const QString &query : {QStringLiteral("t"), QStringLiteral("k1"), QStringLiteral("same"), QString()}) {
        const QList<BibTeXEntry> whole = bibliography.search(query);
        // 0 must give an empty list, and 100 lies beyond the 30 entries, where mid() returns the
        // whole list.
        for (const qsizetype limit : {0, 1, 5, 12, 100})
            QCOMPARE(searchBibliography(bibliography, query, limit), whole.mid(0, limit));
    }
}

void BibliographySearchTest::typedQueriesFindWhatAFreshSearchFinds_data()
{
    QTest::addColumn<QStringList>("queries");

    // Returns the text as it grows under the user's hands: "doe" gives "d", "do", "doe".
    const auto typed = [](const QString &text) {
        QStringList steps;
        for (qsizetype length = 1; length <= text.size(); ++length)
            steps.append(text.left(length));
        return steps;
    };
    QTest::newRow("typed letter by letter") << typed(QStringLiteral("smith 2020 studies"));
    // Erasing widens the query again, so the matches of "doe n" are not enough to answer "doe".
    QTest::newRow("typed, then erased") << typed(QStringLiteral("doe na")) + QStringList{"doe n", "doe ", "doe", "do", "d"};
    QTest::newRow("a word typed in front") << QStringList{"2020", "s 2020", "sm 2020", "smith 2020"};
    // The first step looks like a small edit but widens the result: "ban" occurs only in
    // smith2020, while "b" also occurs in smith2020b and in "Jones, Bo". One match becomes three.
    QTest::newRow("a word changed in the middle") << QStringList{"smith ban 2020", "smith b 2020", "smith a 2020"};
    // The words are the same, but a score may look at the query as a whole, so the order has to be
    // worked out afresh.
    QTest::newRow("words swapped") << QStringList{"anna smith", "smith anna"};
    // A blank query lists the head of the bibliography and not matches, so the next query has to
    // start from the full set.
    QTest::newRow("blank between") << QStringList{"doe", "", "  ", "doe", "doe jane"};
    // "smith2020" finds two entries, but "smith 2020" finds three, since jones-smith holds the two
    // words apart. Splitting a word is therefore not a narrowing.
    QTest::newRow("one word split in two") << QStringList{"smith2020", "smith 2020"};
    QTest::newRow("case and accents") << QStringList{"M\u00DC", "m\u00FCl", "caf", "CAF\u00C9", "cafe"};
    QTest::newRow("nothing, then more") << QStringList{"zeb", "zebr", "zebra", "zebra doe"};
}

// Typing narrows most queries: each must still list exactly what a search
// from scratch lists, in its order, also when the list is cut short of the
// matches the next query narrows.
void BibliographySearchTest::typedQueriesFindWhatAFreshSearchFinds()
{
    QFETCH(QStringList, queries);
    const BibTeXBibliography bibliography = bibliographyOf(searched);
    for (const qsizetype limit : {1, 2, 50}) {
        // One search object serves all queries of a row, because the matches it carries over are
        // what is being tested. A new one is made for each limit.
        BibTeXNarrowingSearch search(limit);
        for (const QString &query : std::as_const(queries))
            QCOMPARE(keysOf(search.search(bibliography, query)), keysOf(searchBibliography(bibliography, query, limit)));
    }
}

void BibliographySearchTest::aNewBibliographyIsSearchedWhole()
{
    BibTeXNarrowingSearch search(50);
    QCOMPARE(keysOf(search.search(bibliographyOf(searched), QStringLiteral("jane"))), (QStringList{"doe", "doe-b"}));
    const BibTeXBibliography grown = bibliographyOf(searched + QStringLiteral("@misc{roe, author = {Roe, Jane}}\n"));
    // The same query over a bibliography that gained a source finds it.
    const QList<BibTeXEntry> found = search.search(grown, QStringLiteral("jane"));
    QVERIFY(keysOf(found).contains(QStringLiteral("roe")));
    QCOMPARE(found, searchBibliography(grown, QStringLiteral("jane"), 50));
    // Narrowing must now start from the matches in the grown bibliography, where roe is one of
    // them.
    QCOMPARE(search.search(grown, QStringLiteral("jane roe")), searchBibliography(grown, QStringLiteral("jane roe"), 50));
}

void BibliographySearchTest::emptyBibliographyFindsNothing()
{
    const BibTeXBibliography &empty = BibTeXBibliography::empty();
    QVERIFY(!empty.fileURL);
    QVERIFY(empty.search(QStringLiteral("a")).isEmpty());
    QVERIFY(empty.search(QString()).isEmpty());
    // The addresses are compared: empty() returns one shared object and does not build a new one
    // on each call.
    QCOMPARE(&BibTeXBibliography::empty(), &empty);
    // A file without entries is told apart from the empty bibliography.
    QVERIFY(bibliographyOf(QString()) != empty);
}

QTEST_GUILESS_MAIN(BibliographySearchTest)
#include "tst_bibliography_search.moc"
