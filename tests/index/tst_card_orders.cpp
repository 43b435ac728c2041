/*
 * Checks the sort orders of cards, literature notes and pending notes, and how a stem is cut from
 * a card's file name. Card lists are written as file names, turned into cards, sorted and turned
 * back into file names, so that a row reads as a plain before and after. Both box-order sorts get
 * the same rows and must agree.
 */
#include "index/CardOrders.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

QStringList fileNames(const QList<ZettelCard> &cards)
{
    QStringList names;
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    for (const ZettelCard &card : cards)
        names.append(card.fileURL.mid(card.fileURL.lastIndexOf(u'/') + 1));
    return names;
}

QList<ZettelCard> cardsAt(const QStringList &fileNames)
{
    QList<ZettelCard> cards;
    for (const QString &name : fileNames) {
        // The text before the first dash becomes the address: "4-b10.md" gives 4, and "x2-a.md"
        // gives x2, which does not parse as an address.
        const QString address = name.left(name.indexOf(u'-'));
        cards.append(placedCard(address, {}, {}, {}, name));
    }
    return cards;
}

} // namespace

class CardOrdersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void boxOrder_data();
    void boxOrder();
    void insertionPassSortsOnlyItsRange();
    void literatureOrder();
    void pendingOrder();
    void fileNameStem_data();
    void fileNameStem();
};

void CardOrdersTest::boxOrder_data()
{
    QTest::addColumn<QStringList>("incoming");
    QTest::addColumn<QStringList>("sorted");

    // Numbers compare by value, so 2 precedes 10, and a card's branch follows it directly: 1a,
    // 1a1, then 1b.
    QTest::newRow("addresses") << QStringList{"10-a.md", "2-a.md", "1a-a.md", "1-a.md", "1b-a.md", "1a1-a.md"}
                               << QStringList{"1-a.md", "1a-a.md", "1a1-a.md", "1b-a.md", "2-a.md", "10-a.md"};
    QTest::newRow("z before aa") << QStringList{"4aa-a.md", "4z-a.md", "4b-a.md"}
                                 << QStringList{"4b-a.md", "4z-a.md", "4aa-a.md"};
    // Digits in file names also count as numbers; plain text order would put b10 before b9.
    QTest::newRow("same address by file name") << QStringList{"4-b10.md", "4-b9.md"}
                                               << QStringList{"4-b9.md", "4-b10.md"};
    QTest::newRow("invalid addresses last, by text") << QStringList{"x2-a.md", "x10-a.md", "3-a.md"}
                                                     << QStringList{"3-a.md", "x2-a.md", "x10-a.md"};
    QTest::newRow("empty") << QStringList() << QStringList();
}

void CardOrdersTest::boxOrder()
{
    QFETCH(QStringList, incoming);
    QFETCH(QStringList, sorted);

    QList<ZettelCard> cards = cardsAt(incoming);
    sortCardsInBoxOrder(cards);
    QCOMPARE(fileNames(cards), sorted);

    // Starts again from the incoming order, since sorting the list sorted above would prove
    // nothing.
    QList<ZettelCard> byInsertion = cardsAt(incoming);
    insertionSortCardsInBoxOrder(byInsertion, 0, byInsertion.size());
    QCOMPARE(fileNames(byInsertion), sorted);
}

void CardOrdersTest::insertionPassSortsOnlyItsRange()
{
    // Two cards at the same address with the same file name (in different
    // folders) keep their incoming order.
    QList<ZettelCard> cards = cardsAt({"9-a.md", "3-a.md", "2-a.md", "1-a.md", "0-a.md"});
    ZettelCard twin = placedCard(QStringLiteral("2"), QStringLiteral("twin"), {}, {}, QStringLiteral("2-a.md"));
    twin.fileURL = QStringLiteral("/vault/cards/sub/2-a.md");
    twin.id = twin.fileURL;
    // The twin goes in ahead of the other card at 2, giving 9, 3, twin, 2, 1, 0.
    cards.insert(2, twin);
    // The range is positions 1 to 4, with 5 excluded. So 9 and 0 stay at the ends although both
    // are out of order, and 3, twin, 2, 1 becomes 1, twin, 2, 3.
    insertionSortCardsInBoxOrder(cards, 1, 5, 2);
    QCOMPARE(fileNames(cards), (QStringList{"9-a.md", "1-a.md", "2-a.md", "2-a.md", "3-a.md", "0-a.md"}));
    // The file names of the two cards are equal, so only the title shows that the twin is still
    // first.
    QCOMPARE(cards.at(2).title, QStringLiteral("twin"));
}

void CardOrdersTest::literatureOrder()
{
    QList<LiteratureNote> notes{literatureNote(QStringLiteral("smith2020"), QStringLiteral("B")),
        literatureNote(QStringLiteral("Adams10"), QStringLiteral("Z")),
        literatureNote(QStringLiteral("Smith2020"), QStringLiteral("A")),
        literatureNote(QStringLiteral("adams9"), QStringLiteral("Y"))};
    sortLiteratureNotes(notes);
    QStringList titles;
    for (const LiteratureNote &note : notes)
        titles.append(note.title);
    // Case is ignored and digits count as numbers, so adams9 precedes Adams10. The two Smith keys
    // differ only in case, and title A comes before B, against their incoming order.
    QCOMPARE(titles, (QStringList{"Y", "Z", "A", "B"}));
}

void CardOrdersTest::pendingOrder()
{
    QList<PendingLiteratureNote> notes{
        pendingNote(QStringLiteral("a.md"), {}, {}, QStringLiteral("B"), QStringLiteral("2025-01-01T00:00:00Z")),
        pendingNote(QStringLiteral("b.md"), {}, {}, QStringLiteral("C"), QStringLiteral("2025-02-01T00:00:00Z")),
        pendingNote(QStringLiteral("c.md"), {}, {}, QStringLiteral("A"), QStringLiteral("2025-01-01T00:00:00Z"))};
    sortPendingLiteratureNotes(notes);
    QStringList titles;
    for (const PendingLiteratureNote &note : notes)
        titles.append(note.title);
    // The latest stamp comes first. Of the two equal stamps, A precedes B although its file name,
    // c.md, sorts later and it came in last.
    QCOMPARE(titles, (QStringList{"C", "A", "B"}));
}

void CardOrdersTest::fileNameStem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stem"); // null: absent

    QTest::newRow("stem and slug") << "/v/cards/4a1--my-title.md" << "4a1";
    QTest::newRow("no separator") << "/v/cards/20250101120000.md" << "20250101120000";
    QTest::newRow("first separator") << "/v/cards/a--b--c.md" << "a";
    QTest::newRow("empty stem") << "/v/cards/--title.md" << QString();
    QTest::newRow("no extension") << "/v/cards/plain" << "plain";
}

void CardOrdersTest::fileNameStem()
{
    QFETCH(QString, path);
    QFETCH(QString, stem);
    const std::optional<QString> result = cardFileNameStem(path);
    // A null string, not merely an empty one, marks a row in which no stem is expected, as for
    // "--title.md".
    QCOMPARE(result.has_value(), !stem.isNull());
    if (result)
        QCOMPARE(*result, stem);
}

QTEST_GUILESS_MAIN(CardOrdersTest)
#include "tst_card_orders.moc"
