/*
 * Checks the orders in which cards, literature notes, pending notes, inbox cards and index entries
 * are listed, and the stem taken from a card's file name. Small hand-written lists pin down the
 * rules, while larger seeded random lists compare the sorts with std::stable_sort over the
 * matching comparison function. Several tests repeat under two default locales and finish by
 * setting US English again, since the locale is shared by the whole process and later tests start
 * from it. The comparisons are also tried on every triple of awkward values, because a stable sort
 * is only defined for a strict weak order.
 */
#include "model/CardOrders.h"
#include "store/IndexEntry.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Reduces the cards to the part after the last slash, so expected results can be written as short
// names. Cards with one name in different folders look alike here.
QStringList fileNames(const QList<ZettelCard> &cards)
{
    QStringList names;
    for (const ZettelCard &card : cards)
        names.append(card.fileURL.mid(card.fileURL.lastIndexOf(u'/') + 1));
    return names;
}

// The address is the text before the first dash: "1a1-a.md" gives a card at 1a1. What follows the
// dash only serves to tell cards at one address apart.
QList<ZettelCard> cardsAt(const QStringList &fileNames)
{
    QList<ZettelCard> cards;
    for (const QString &name : fileNames) {
        const QString address = name.left(name.indexOf(u'-'));
        cards.append(placedCard(address, {}, {}, {}, name));
    }
    return cards;
}

// What std::stable_sort relies on: irreflexive, asymmetric, transitive, and
// "neither comes first" transitive too. Checked over every triple.
template<typename T, typename Less>
void verifyStrictWeakOrder(const QList<T> &values, Less less, const char *what)
{
    for (const T &a : values) {
        QVERIFY2(!less(a, a), what);
        for (const T &b : values) {
            QVERIFY2(!(less(a, b) && less(b, a)), what);
            for (const T &c : values) {
                if (less(a, b) && less(b, c))
                    QVERIFY2(less(a, c), what);
                // A tie means neither value precedes the other. If a ties with b and b with c but
                // a precedes c, the result of a sort would depend on which pairs it happened to
                // compare.
                const bool abTie = !less(a, b) && !less(b, a);
                const bool bcTie = !less(b, c) && !less(c, b);
                if (abTie && bcTie)
                    QVERIFY2(!less(a, c) && !less(c, a), what);
            }
        }
    }
}

// Places a card by its file name, as cardsAt does, and adds "key=value" pairs to its metadata. The
// split is at the first equals sign, so "updated=" stores the key with an empty value, which
// differs from leaving the key out.
ZettelCard stamped(const QString &fileName, const QStringList &pairs)
{
    const QString address = fileName.left(fileName.indexOf(u'-'));
    ZettelCard card = placedCard(address, {}, {}, {}, fileName);
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        card.metadata.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return card;
}

// Comparing text can depend on the default locale, so the tests loop over a plain one and a
// language one.
const QList<QLocale> locales{QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)};

} // namespace

class CardOrdersTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. Tests that switch the locale restore this one at their end.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void boxOrder_data();
    void boxOrder();
    void insertionPassSortsOnlyItsRange();
    void boxSortMatchesComparatorOnShuffledCards();
    void literatureOrder();
    void pendingOrder();
    void listOrdersMatchTheirComparisons();
    void recencyOrder_data();
    void recencyOrder();
    void inboxAndIndexEntryOrders();
    void ordersAreStrictWeakInEveryLocale();
    void fileNameStem_data();
    void fileNameStem();

private:
    void checkBoxSortOfShuffledCards(const QStringList &runs, int count);
};

void CardOrdersTest::boxOrder_data()
{
    QTest::addColumn<QStringList>("incoming");
    QTest::addColumn<QStringList>("sorted");

    // A card comes right before its own descendants and ahead of its next sibling: 1, 1a, 1a1, 1b.
    // Numbers compare by value, so 2 precedes 10.
    QTest::newRow("addresses") << QStringList{"10-a.md", "2-a.md", "1a-a.md", "1-a.md", "1b-a.md", "1a1-a.md"}
                               << QStringList{"1-a.md", "1a-a.md", "1a1-a.md", "1b-a.md", "2-a.md", "10-a.md"};
    // A shorter run of letters comes first, as in counting past z to aa; plain text order would
    // put 4aa ahead of 4b.
    QTest::newRow("z before aa") << QStringList{"4aa-a.md", "4z-a.md", "4b-a.md"}
                                 << QStringList{"4b-a.md", "4z-a.md", "4aa-a.md"};
    // File names also read digits as numbers, so b9 precedes b10.
    QTest::newRow("same address by file name") << QStringList{"4-b10.md", "4-b9.md"}
                                               << QStringList{"4-b9.md", "4-b10.md"};
    // An address starting with a letter is invalid and goes after the valid ones, and even there
    // x2 precedes x10.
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

    // The insertion sort must agree with the full sort when its range is the whole list, including
    // the empty one.
    QList<ZettelCard> byInsertion = cardsAt(incoming);
    insertionSortCardsInBoxOrder(byInsertion, 0, byInsertion.size());
    QCOMPARE(fileNames(byInsertion), sorted);
}

void CardOrdersTest::boxSortMatchesComparatorOnShuffledCards()
{
    // Deep, mixed-case, non-ASCII, legacy and invalid addresses, twins at one
    // address and twins of one file name in several folders, shuffled: the
    // sort must give exactly what a stable sort by the comparator gives.
    // The last two runs both saturate the letter value. A large box is
    // sorted in parts on several threads, which are then merged.
    const QStringList runs{"1", "2", "10", "0", "a", "b", "z", "aa", "A", "\u00E9", "eg", "!",
        "zzzzzzzzzzzzzzzz", "yzzzzzzzzzzzzzzz"};
    for (const int count : {600, 7000})
        checkBoxSortOfShuffledCards(runs, count);
}

void CardOrdersTest::checkBoxSortOfShuffledCards(const QStringList &runs, int count)
{
    // The fixed seed gives the same cards on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QList<ZettelCard> cards;
    for (int i = 0; i < count; ++i) {
        QString address;
        const int depth = 1 + int(random.bounded(4));
        // Joins one to four runs without a separator. Neighbours can merge, as "1" and "0" into
        // 10, and a leading letter makes the address invalid.
        for (int d = 0; d < depth; ++d)
            address += runs.at(random.bounded(runs.size()));
        const QString name = QStringLiteral("%1-%2.md").arg(address).arg(random.bounded(3));
        // The title holds the creation index, which is unique. Tied cards can therefore be told
        // apart, and the comparison of whole lists notices if a sort swaps them.
        ZettelCard card = placedCard(address, QString::number(i), {}, {}, name);
        // With three possible names per address and two folders, some cards share a file name and
        // differ only in the folder.
        card.fileURL = QStringLiteral("/vault/cards/%1/%2").arg(random.bounded(2)).arg(name);
        cards.append(card);
    }
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        // The expected order is worked out again under each locale, because the comparison
        // function itself may answer differently.
        QList<ZettelCard> expected = cards;
        std::stable_sort(expected.begin(), expected.end(), precedesInBoxOrder);
        QList<ZettelCard> sorted = cards;
        sortCardsInBoxOrder(sorted);
        QCOMPARE(sorted, expected);

        // A box in order but for two cards in its middle, where the parts
        // that check the order meet, is sorted too.
        qsizetype swapped = expected.size() / 2;
        // Looks for neighbours where the first strictly precedes the second, starting at the
        // middle. Swapping tied cards would not do: a stable sort would rightly keep their new
        // order and the result would differ from expected. A strict pair must exist from the
        // middle on, or the search would run off the list.
        while (!precedesInBoxOrder(expected.at(swapped - 1), expected.at(swapped)))
            ++swapped;
        QList<ZettelCard> almost = expected;
        // One swapped neighbour pair is the smallest disorder there is, so a check for an already
        // sorted list has a single place to notice it.
        almost.swapItemsAt(swapped - 1, swapped);
        sortCardsInBoxOrder(almost);
        QCOMPARE(almost, expected);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CardOrdersTest::insertionPassSortsOnlyItsRange()
{
    // Two cards at the same address with the same file name (in different
    // folders) keep their incoming order.
    QList<ZettelCard> cards = cardsAt({"9-a.md", "3-a.md", "2-a.md", "1-a.md", "0-a.md"});
    ZettelCard twin = placedCard(QStringLiteral("2"), QStringLiteral("twin"), {}, {}, QStringLiteral("2-a.md"));
    twin.fileURL = QStringLiteral("/vault/cards/sub/2-a.md");
    twin.id = twin.fileURL;
    // The list is now 9, 3, twin, 2, 1, 0, with the twin ahead of the other card at address 2.
    cards.insert(2, twin);
    // The range starts at index 1 and stops before 5, so 3, twin, 2, 1 becomes 1, twin, 2, 3. The
    // 9 in front and the 0 behind stay put although both are out of order.
    insertionSortCardsInBoxOrder(cards, 1, 5, 2);
    QCOMPARE(fileNames(cards), (QStringList{"9-a.md", "1-a.md", "2-a.md", "2-a.md", "3-a.md", "0-a.md"}));
    // The file names alone cannot show which of the two equal cards came first; the title can.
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
    // adams9 precedes Adams10 because case is passed over and digits count as numbers. The two
    // spellings of smith2020 come out by title, A before B, although B came in first.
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
    // The later stamp comes first, which puts C on top. A and B share a stamp and follow by title,
    // not in their incoming order.
    QCOMPARE(titles, (QStringList{"C", "A", "B"}));
}

// The sorts take their keys once; their outcome is the stable sort by the
// comparisons, ties and case variants included.
void CardOrdersTest::listOrdersMatchTheirComparisons()
{
    QRandomGenerator random(11);
    // The list mixes case variants, composed and decomposed accents, date-like text and an empty
    // string. With 300 draws from eleven texts, ties are certain.
    const QStringList texts{"smith2020", "Smith2020", "SMITH2020", "adams9", "Adams10", QString::fromUtf8("\u00e9mile"),
        QString::fromUtf8("e\u0301mile"), QString::fromUtf8("\u00c9mile"), "2025-01-01", "2025-01-02", ""};
    const QStringList titles{"A", "a", "B", "10", "9", ""};
    const auto pick = [&random](const QStringList &from) { return from.at(random.bounded(from.size())); };
    QList<UnplacedCard> inbox;
    QList<LiteratureNote> literature;
    QList<PendingLiteratureNote> pending;
    for (int i = 0; i < 300; ++i) {
        UnplacedCard card = inboxCard(pick(texts) + QStringLiteral("--x.md"));
        // The running number goes into a field that marks each value as distinct, so a change in
        // the order of ties shows up. Literature notes carry it in the body, as their title takes
        // part in the order, and pending notes in the file name.
        card.title = QString::number(i);
        inbox.append(card);
        LiteratureNote note = literatureNote(pick(texts), pick(titles));
        note.body = QString::number(i);
        literature.append(note);
        // The qualified name is required: the variable being declared has the same name as the
        // helper and already hides it in its own initializer.
        PendingLiteratureNote pendingNote = testing::pendingNote(
            QStringLiteral("%1.md").arg(i), {}, {}, pick(titles), pick(texts));
        pending.append(pendingNote);
    }
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        // The reference sort runs inside the loop so that it uses the same locale as the sort it
        // is compared with.
        QList<UnplacedCard> expectedInbox = inbox;
        std::stable_sort(expectedInbox.begin(), expectedInbox.end(), precedesInInboxOrder);
        QList<UnplacedCard> sortedInbox = inbox;
        sortInboxCards(sortedInbox);
        QCOMPARE(sortedInbox, expectedInbox);

        QList<LiteratureNote> expectedLiterature = literature;
        std::stable_sort(expectedLiterature.begin(), expectedLiterature.end(), precedesInLiteratureOrder);
        QList<LiteratureNote> sortedLiterature = literature;
        sortLiteratureNotes(sortedLiterature);
        QCOMPARE(sortedLiterature, expectedLiterature);

        QList<PendingLiteratureNote> expectedPending = pending;
        std::stable_sort(expectedPending.begin(), expectedPending.end(), precedesInPendingOrder);
        QList<PendingLiteratureNote> sortedPending = pending;
        sortPendingLiteratureNotes(sortedPending);
        QCOMPARE(sortedPending, expectedPending);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CardOrdersTest::recencyOrder_data()
{
    QTest::addColumn<QList<ZettelCard>>("incoming");
    QTest::addColumn<QStringList>("sorted");

    // The first card counts as 2025-01-01 despite its later created stamp, so the card stamped
    // 2025-02-01 goes ahead of it.
    QTest::newRow("updated wins over a newer created")
        << QList<ZettelCard>{stamped("1-a.md", {"created=2025-03-01", "updated=2025-01-01"}),
               stamped("2-a.md", {"created=2025-02-01"})}
        << QStringList{"2-a.md", "1-a.md"};
    QTest::newRow("no stamp ranks last")
        << QList<ZettelCard>{stamped("1-a.md", {}), stamped("2-a.md", {"created=2020"})}
        << QStringList{"2-a.md", "1-a.md"};
    // The key is present, so its empty value is the stamp. It ranks below 2020, and the created
    // value of 2030 is not looked at.
    QTest::newRow("blank updated does not fall back to created")
        << QList<ZettelCard>{stamped("1-a.md", {"updated=", "created=2030"}), stamped("2-a.md", {"created=2020"})}
        << QStringList{"2-a.md", "1-a.md"};
    // The box order that settles ties goes by address first, 2 before 10, and then by file name, a
    // before b.
    QTest::newRow("equal stamps in box order")
        << QList<ZettelCard>{stamped("10-a.md", {"updated=2025"}), stamped("2-a.md", {"updated=2025"}),
               stamped("2-b.md", {"updated=2025"})}
        << QStringList{"2-a.md", "2-b.md", "10-a.md"};
    // Plain text order, not numeric and not as dates.
    QTest::newRow("code points, not numbers")
        << QList<ZettelCard>{stamped("1-a.md", {"updated=9"}), stamped("2-a.md", {"updated=10"})}
        << QStringList{"1-a.md", "2-a.md"};
    QTest::newRow("empty") << QList<ZettelCard>() << QStringList();
}

void CardOrdersTest::recencyOrder()
{
    QFETCH(QList<ZettelCard>, incoming);
    QFETCH(QStringList, sorted);
    // Stamps are compared as plain text, so one expected list has to hold under both locales.
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        QList<ZettelCard> cards = incoming;
        sortCardsByRecency(cards);
        QCOMPARE(fileNames(cards), sorted);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CardOrdersTest::inboxAndIndexEntryOrders()
{
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        // Newest first; numbers in names read as numbers.
        QList<UnplacedCard> inbox{inboxCard(QStringLiteral("20250101090000--a.md")),
            inboxCard(QStringLiteral("20250102090000--b.md")), inboxCard(QStringLiteral("9--c.md")),
            inboxCard(QStringLiteral("10--d.md"))};
        sortInboxCards(inbox);
        QStringList names;
        for (const UnplacedCard &card : inbox)
            names.append(card.fileURL.mid(card.fileURL.lastIndexOf(u'/') + 1));
        // The order is descending by the number the name starts with, so 10 precedes 9, where
        // descending text order would put 9 on top.
        QCOMPARE(names, (QStringList{"20250102090000--b.md", "20250101090000--a.md", "10--d.md", "9--c.md"}));

        QList<IndexEntry> entries;
        for (const QString &title : QStringList{"zebra", "Item 10", "apple", "Item 9", "Apple"})
            entries.append(IndexEntry{title, title, {}, {}, QStringLiteral("/vault/index/") + title + QStringLiteral(".md")});
        sortIndexEntries(entries);
        QStringList titles;
        for (const IndexEntry &entry : entries)
            titles.append(entry.title);
        // Ascending this time, with Item 9 before Item 10. Plain code point order would place the
        // capitals first; here apple stays ahead of Apple, as it came in, under both locales.
        QCOMPARE(titles, (QStringList{"apple", "Apple", "Item 9", "Item 10", "zebra"}));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CardOrdersTest::ordersAreStrictWeakInEveryLocale()
{
    // Keys that differ only in case, width or accents, letter runs beyond
    // z, legacy and invalid addresses, and twins at one address.
    const QStringList keys{"ab", "AB", "Ab", "\uFF41\uFF42", "\u00E1b", "ab2", "ab10", "b", ""};
    QList<LiteratureNote> notes;
    QList<PendingLiteratureNote> pending;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Titles count down from 9 to 1 while the keys go forward, so wherever two keys tie, the
        // title pulls against the incoming order.
        const QString title = QString::number(keys.size() - i);
        notes.append(literatureNote(keys.at(i), title));
        // Here the awkward keys serve as the stamps, which exercises the pending order on text
        // that is not a date.
        pending.append(pendingNote(QStringLiteral("p%1.md").arg(i), {}, {}, title, keys.at(i)));
    }
    QList<ZettelCard> cards = cardsAt({"1-a.md", "1-b.md", "0-a.md", "1eg-a.md", "1\u00E9-a.md", "1z-a.md",
        "1aa-a.md", "1A-a.md", "x!-a.md", "x!-b.md", "y!-a.md"});
    // The two cards carry the same stamp under different keys, so recency ties them and must fall
    // back to the box order. The cards above have no stamp and tie among themselves.
    cards.append(stamped("3-a.md", {"updated=2025"}));
    cards.append(stamped("3-b.md", {"created=2025"}));

    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        verifyStrictWeakOrder(notes, precedesInLiteratureOrder, "literature");
        verifyStrictWeakOrder(pending, precedesInPendingOrder, "pending");
        verifyStrictWeakOrder(cards, precedesInBoxOrder, "box");
        verifyStrictWeakOrder(cards, isMoreRecent, "recency");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The stem ends at the first double dash, or at the last dot if there is none. An empty stem is
// reported as absent, not as an empty string.
void CardOrdersTest::fileNameStem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stem"); // null: absent

    QTest::newRow("stem and slug") << "/v/cards/4a1--my-title.md" << "4a1";
    QTest::newRow("no separator") << "/v/cards/20250101120000.md" << "20250101120000";
    QTest::newRow("first separator") << "/v/cards/a--b--c.md" << "a";
    // Only ".md" is removed; the dot inside the name stays, giving 4a.b.
    QTest::newRow("only the last extension") << "/v/cards/4a.b.md" << "4a.b";
    // A null QString stands for the absent result, since the column type has no other way to say
    // it.
    QTest::newRow("empty stem") << "/v/cards/--title.md" << QString();
    QTest::newRow("no extension") << "/v/cards/plain" << "plain";
}

void CardOrdersTest::fileNameStem()
{
    QFETCH(QString, path);
    QFETCH(QString, stem);
    const std::optional<QString> result = cardFileNameStem(path);
    // The test is on isNull, not isEmpty: an expected empty but non-null string would mean a
    // present, empty stem.
    QCOMPARE(result.has_value(), !stem.isNull());
    // An absent result is correct for the empty stem row, so the value may be read only behind
    // this check.
    if (result)
        QCOMPARE(*result, stem);
}

// No GUI is started, only a QCoreApplication.
QTEST_GUILESS_MAIN(CardOrdersTest)
#include "tst_card_orders.moc"
