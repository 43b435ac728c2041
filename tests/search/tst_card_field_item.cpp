/*
 * Checks how CardFieldItem wraps four kinds of card (placed, inbox, literature and pending) and
 * how such items are compared. Three relations are kept apart: equal ids, equal items, and
 * isSameCard, which can hold even when ids and contents differ. The table tests pass finished
 * items through the columns, so a row shows the two cards and the answer side by side. The cards
 * come from the helpers in TestCards.h and no test leaves state for another.
 */
#include "search/CardFieldItem.h"
#include "support/TestCards.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class CardFieldItemTest : public QObject {
    Q_OBJECT

private slots:
    void idsOfDifferentKindsNeverMeet();
    void editedCardIsANewItemOfTheSameCard();
    void sameCard_data();
    void sameCard();
    void displayID_data();
    void displayID();
};

// Both cards use the path x.md, so the id strings are equal and only the kind tells the ids apart.
// The kind must also enter the hash, or the check on the hashes would fail.
void CardFieldItemTest::idsOfDifferentKindsNeverMeet()
{
    const ZettelCard placed = placedCard(QStringLiteral("1"), {}, {}, {}, QStringLiteral("x.md"));
    const UnplacedCard inbox = inboxCard(QStringLiteral("x.md"));
    const CardFieldItem::ID placedID = CardFieldItem(placed).id();
    const CardFieldItem::ID inboxID = CardFieldItem(inbox).id();
    QCOMPARE(placedID.id, inboxID.id);
    QVERIFY(placedID != inboxID);
    QVERIFY(qHash(placedID) != qHash(inboxID));
    QVERIFY(!CardFieldItem(placed).isSameCard(CardFieldItem(inbox)));
}

// An edit of the title keeps the id but makes the item unequal, so a changed card can be noticed
// while it is still recognised as the same one. Equal items must also hash alike, or hashed
// containers would not find them.
void CardFieldItemTest::editedCardIsANewItemOfTheSameCard()
{
    const ZettelCard before = placedCard(QStringLiteral("4a"), QStringLiteral("Old"));
    ZettelCard after = before;
    after.title = QStringLiteral("New");
    const CardFieldItem first(before);
    const CardFieldItem second(after);
    QCOMPARE(first.id(), second.id());
    QVERIFY(first != second);
    QVERIFY(first == CardFieldItem(before));
    QCOMPARE(qHash(first), qHash(CardFieldItem(before)));
    QVERIFY(first.isSameCard(second));
}

void CardFieldItemTest::sameCard_data()
{
    QTest::addColumn<CardFieldItem>("first");
    QTest::addColumn<CardFieldItem>("second");
    QTest::addColumn<bool>("same");

    // Puts the three values that matter in row order; the helper takes the uuid fourth and the
    // file last. Passing {} for the uuid means that the card has none.
    const auto placed = [](const QString &address, const QString &file, std::optional<QString> uuid) {
        return CardFieldItem(placedCard(address, {}, {}, std::move(uuid), file));
    };
    // The files differ in these rows, so a match cannot come from the path.
    QTest::newRow("addresses differ in case, no uuid")
        << placed(QStringLiteral("4a"), QStringLiteral("a.md"), {}) << placed(QStringLiteral("4A"), QStringLiteral("b.md"), {})
        << true;
    QTest::newRow("uuids differ in blanks and case")
        << placed(QStringLiteral("1"), QStringLiteral("a.md"), QStringLiteral(" abc-1 "))
        << placed(QStringLiteral("2"), QStringLiteral("b.md"), QStringLiteral("ABC-1")) << true;
    // A uuid on one side only proves nothing, so the comparison falls back to the addresses, and 1
    // differs from 2.
    QTest::newRow("uuid missing on one side: addresses decide")
        << placed(QStringLiteral("1"), QStringLiteral("a.md"), QStringLiteral("abc"))
        << placed(QStringLiteral("2"), QStringLiteral("b.md"), {}) << false;
    // Unequal uuids do not rule out a match: equal addresses are enough.
    QTest::newRow("different uuids, equal addresses")
        << placed(QStringLiteral("3"), QStringLiteral("a.md"), QStringLiteral("abc"))
        << placed(QStringLiteral("3"), QStringLiteral("b.md"), QStringLiteral("def")) << true;
    // Blank uuids count as missing. Compared as plain strings they would match and join two
    // unrelated cards.
    QTest::newRow("blank uuids: addresses decide")
        << placed(QStringLiteral("1"), QStringLiteral("a.md"), QStringLiteral(" "))
        << placed(QStringLiteral("2"), QStringLiteral("b.md"), QStringLiteral(" ")) << false;

    QTest::newRow("inbox cards by uuid ignoring case")
        << CardFieldItem(inboxCard(QStringLiteral("a.md"), {}, {}, QStringLiteral("Id-1")))
        << CardFieldItem(inboxCard(QStringLiteral("b.md"), {}, {}, QStringLiteral("ID-1"))) << true;
    QTest::newRow("literature notes by citekey ignoring case")
        << CardFieldItem(literatureNote(QStringLiteral("Smith2020"))) << CardFieldItem(literatureNote(QStringLiteral("smith2020")))
        << true;
    QTest::newRow("pending notes by source id, own id trimmed")
        << CardFieldItem(pendingNote(QStringLiteral("a.md"), QStringLiteral(" src-1 ")))
        << CardFieldItem(pendingNote(QStringLiteral("b.md"), QStringLiteral("SRC-1"))) << true;
    // As with blank uuids, two blank source ids must not match each other; the paths differ too,
    // so nothing else makes these the same card.
    QTest::newRow("pending note with a blank source id is never matched by source")
        << CardFieldItem(pendingNote(QStringLiteral("a.md"), QStringLiteral("  ")))
        << CardFieldItem(pendingNote(QStringLiteral("b.md"), QStringLiteral("  "))) << false;
    // The source ids are no help here, one being empty and the other not; the shared path decides.
    QTest::newRow("same path of one kind")
        << CardFieldItem(pendingNote(QStringLiteral("a.md"), QString()))
        << CardFieldItem(pendingNote(QStringLiteral("a.md"), QStringLiteral("other"))) << true;
}

void CardFieldItemTest::sameCard()
{
    QFETCH(CardFieldItem, first);
    QFETCH(CardFieldItem, second);
    QFETCH(bool, same);
    QCOMPARE(first.isSameCard(second), same);
}

void CardFieldItemTest::displayID_data()
{
    QTest::addColumn<CardFieldItem>("item");
    QTest::addColumn<QString>("displayID");

    QTest::newRow("placed: the address") << CardFieldItem(placedCard(QStringLiteral("4A1"))) << QStringLiteral("4A1");
    // The label is the first 14 characters of the file name, which is just the length of this time
    // stamp.
    QTest::newRow("inbox: the time stamp")
        << CardFieldItem(inboxCard(QStringLiteral("20250101120000--idea.md"))) << QStringLiteral("20250101120000");
    QTest::newRow("inbox: a short name whole") << CardFieldItem(inboxCard(QStringLiteral("idea.md")))
                                               << QStringLiteral("idea.md");
    // Each e with its combining accent is one character but two code units. The cut keeps 7 of
    // them and 7 of the x, 14 characters in 21 units; counting units would cut earlier.
    QTest::newRow("inbox: characters, not code units")
        << CardFieldItem(inboxCard(QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301xxxxxxxx.md")))
        << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301xxxxxxx");
    QTest::newRow("literature: the citekey") << CardFieldItem(literatureNote(QStringLiteral("Smith2020")))
                                             << QStringLiteral("Smith2020");
    // The temporary key wins over the source id x, which is used only when there is no key, as in
    // the next row.
    QTest::newRow("pending: the temporary key trimmed")
        << CardFieldItem(pendingNote(QStringLiteral("p.md"), QStringLiteral("x"), QStringLiteral(" tmp2024 ")))
        << QStringLiteral("tmp2024");
    // Trimming comes before the cut, or the two leading blanks would use up part of the 8
    // characters taken.
    QTest::newRow("pending: the start of the source id in lower case")
        << CardFieldItem(pendingNote(QStringLiteral("p.md"), QStringLiteral("  AbCdEfGhIj  ")))
        << QStringLiteral("pending_abcdefgh");
}

void CardFieldItemTest::displayID()
{
    QFETCH(CardFieldItem, item);
    QFETCH(QString, displayID);
    QCOMPARE(item.displayID(), displayID);
}

QTEST_GUILESS_MAIN(CardFieldItemTest)
#include "tst_card_field_item.moc"
