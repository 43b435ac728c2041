#include "workbench/MainBoxSearch.h"

#include "search/CardFieldSearch.h"

#include "support/TestCards.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

VaultIndex cards(const QString &firstTitle)
{
    VaultIndexSources sources;
    sources.placedCards = {placedCard(QStringLiteral("1"), firstTitle),
        placedCard(QStringLiteral("1a"), QStringLiteral("Alpha two")),
        placedCard(QStringLiteral("2"), QStringLiteral("Beta three")),
        placedCard(QStringLiteral("12"), QStringLiteral("Beta alpha four"))};
    return buildVaultIndex(sources);
}

QList<ID> ids(const QList<CardFieldItem> &items)
{
    QList<ID> result;
    for (const CardFieldItem &item : items)
        result.append(item.id());
    return result;
}

// The results once the search beside the main thread has brought them.
std::optional<QList<ID>> searchedBeside(MainBoxSearch &search, const QString &filter, const VaultIndex &index)
{
    if (search.results(filter, index))
        return std::nullopt; // found at once: not what is tested
    QSignalSpy arrived(&search, &MainBoxSearch::resultsArrived);
    if (!arrived.wait())
        return std::nullopt;
    const std::optional<QList<CardFieldItem>> found = search.results(filter, index);
    return found ? std::optional(ids(*found)) : std::nullopt;
}

} // namespace

class MainBoxSearchTest : public QObject {
    Q_OBJECT

private slots:
    void searchBesideRanksAsASearchAtOnce_data();
    void searchBesideRanksAsASearchAtOnce();
    void onlyTheNewestFilterIsShown();
    void aNewIndexValueIsSearchedAnew();
    void smallScopesAreSearchedAtOnce();
    void onlyAVaultsFirstResultsAreAwaited();
};

void MainBoxSearchTest::searchBesideRanksAsASearchAtOnce_data()
{
    QTest::addColumn<QStringList>("typed");
    // Each filter after the one before, as typed: refinements narrow the
    // previous results.
    QTest::newRow("refined") << QStringList{"a", "al", "alpha", "alpha t"};
    QTest::newRow("excluded term") << QStringList{"alpha -two"};
    QTest::newRow("address") << QStringList{"1", "12"};
    QTest::newRow("blank") << QStringList{""};
}

void MainBoxSearchTest::searchBesideRanksAsASearchAtOnce()
{
    QFETCH(QStringList, typed);
    const VaultIndex index = cards(QStringLiteral("Alpha one"));
    MainBoxSearch search(0);
    // What the main thread would show, searching the same filters at once
    // (a refinement may keep the order of ties from the filter before).
    CardFieldSearchCache atOnce;
    for (const QString &filter : typed) {
        const std::optional<QList<ID>> found = searchedBeside(search, filter, index);
        QVERIFY2(found, qPrintable(filter));
        QCOMPARE(*found, ids(atOnce.cachedResults(filter, index)));
    }
}

void MainBoxSearchTest::onlyTheNewestFilterIsShown()
{
    const VaultIndex index = cards(QStringLiteral("Alpha one"));
    MainBoxSearch search(0);
    QSignalSpy arrived(&search, &MainBoxSearch::resultsArrived);
    QVERIFY(!search.results(QStringLiteral("alpha"), index));
    // Typed on before the first search is back: its results are dropped.
    QVERIFY(!search.results(QStringLiteral("beta"), index));
    QVERIFY(arrived.wait());
    const std::optional<QList<CardFieldItem>> beta = search.results(QStringLiteral("beta"), index);
    QVERIFY(beta);
    QCOMPARE(ids(*beta), ids(CardFieldSearch::searchRecords(QStringLiteral("beta"), index)));
    // The list shows the newest results while an older filter is asked again.
    QCOMPARE(ids(search.resultsOrLatest(QStringLiteral("alpha"), index)), ids(*beta));
}

void MainBoxSearchTest::aNewIndexValueIsSearchedAnew()
{
    MainBoxSearch search(0);
    const VaultIndex before = cards(QStringLiteral("Alpha one"));
    const std::optional<QList<ID>> found = searchedBeside(search, QStringLiteral("alpha"), before);
    QVERIFY(found);
    QCOMPARE(found->size(), 3);
    // A copy is the same value; an edited vault is another.
    const VaultIndex copy = before;
    QVERIFY(search.results(QStringLiteral("alpha"), copy));
    const VaultIndex after = cards(QStringLiteral("Gamma one"));
    QCOMPARE(searchedBeside(search, QStringLiteral("alpha"), after), std::optional(ids(
        CardFieldSearch::searchRecords(QStringLiteral("alpha"), after))));
    QCOMPARE(search.results(QStringLiteral("alpha"), after).value_or(QList<CardFieldItem>()).size(), 2);
}

void MainBoxSearchTest::smallScopesAreSearchedAtOnce()
{
    const VaultIndex index = cards(QStringLiteral("Alpha one"));
    MainBoxSearch search(4);
    const std::optional<QList<CardFieldItem>> found = search.results(QStringLiteral("beta"), index);
    QVERIFY(found);
    QCOMPARE(ids(*found), ids(CardFieldSearch::searchRecords(QStringLiteral("beta"), index)));
    // A waiting key has nothing to wait for.
    bool acted = false;
    search.afterNextResults([&acted] { acted = true; });
    QVERIFY(search.results(QStringLiteral("beta t"), index));
    QTRY_VERIFY(acted);
}

void MainBoxSearchTest::onlyAVaultsFirstResultsAreAwaited()
{
    MainBoxSearch search(0);
    // The window starts on the empty index, searched at once.
    QVERIFY(search.results(QString(), VaultIndex::empty()));
    QVERIFY(!search.awaitsFirstResults(QString(), VaultIndex::empty()));

    // The loaded vault's first results say something only once they are there.
    const VaultIndex loaded = cards(QStringLiteral("Alpha one"));
    QVERIFY(search.awaitsFirstResults(QString(), loaded));
    QSignalSpy arrived(&search, &MainBoxSearch::resultsArrived);
    QVERIFY(arrived.wait());
    QVERIFY(!search.awaitsFirstResults(QString(), loaded));

    // Later searches of the vault show what was found last meanwhile, even
    // when that was nothing: a filter typed on, an edited vault.
    QCOMPARE(searchedBeside(search, QStringLiteral("nothing"), loaded), std::optional(QList<ID>()));
    QVERIFY(!search.awaitsFirstResults(QStringLiteral("nothing more"), loaded));
    QVERIFY(!search.awaitsFirstResults(QStringLiteral("nothing more"), cards(QStringLiteral("Gamma one"))));
}

QTEST_MAIN(MainBoxSearchTest)
#include "tst_main_box_search.moc"
