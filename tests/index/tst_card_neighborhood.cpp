/*
 * Builds the tree and box-order neighbourhoods of a small set of cards and checks them as text.
 * The whole projection is first compared with a written-out expectation. After that, a projection
 * patched with one edited card must read the same as one built afresh from the edited list, so the
 * fresh build serves as the reference for the patch. The edit helpers take a card by value and
 * return the changed copy, which leaves the sample box as it was. Edits that the patch does not
 * take must give back an equal projection.
 */
#include "index/CardNeighborhood.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

// The meta-type system must know the card before addColumn and QFETCH can carry it through the
// data table. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(sarvinel::ZettelCard)

namespace {

// The multi-argument arg() fills the six places in one pass, so a title that itself held a "%1"
// would not be filled again. An absent card reads "-", while an empty list leaves nothing between
// its label and the bar.
QString dump(const CardNeighborhood &n)
{
    return QStringLiteral("parent %1 | children %2 | siblings %3 | descendants %4 | previous %5 | next %6")
        .arg(cardTitle(n.parent), cardTitles(n.directChildren), cardTitles(n.siblings), cardTitles(n.descendants),
            cardTitle(n.previousInBoxOrder), cardTitle(n.nextInBoxOrder));
}

// One line per card of the projection: the whole tree as the rail sees it.
QString dumpAll(const CardNeighborhoodProjection &projection)
{
    QStringList lines;
    for (const ZettelCard &card : projection.sortedCards())
        lines.append(card.title + QStringLiteral(": ") + dump(projection.neighborhood(card)));
    return lines.join(u'\n');
}

// Without a title the card is titled by its address, so most names in the expected texts are plain
// addresses.
ZettelCard card(const QString &address, const QString &title = QString(), const QString &fileName = QString())
{
    return placedCard(address, title.isEmpty() ? address : title, {}, std::nullopt, fileName);
}

// A box with twins at 4a, a legacy address (4a0), a missing parent (4b1),
// a card numbered 40 beside 4, non-Latin letters and an invalid address.
QList<ZettelCard> sampleBox()
{
    // The list is deliberately out of box order, and 4a' comes before 4a here. Their file names,
    // 4a--a.md and 4a--b.md, put 4a first once sorted.
    return {
        card(QStringLiteral("4-x"), QStringLiteral("bad")),
        card(QStringLiteral("5")),
        card(QStringLiteral("4a"), QStringLiteral("4a'"), QStringLiteral("4a--b.md")),
        card(QStringLiteral("40")),
        card(QStringLiteral("4b1b")),
        card(QStringLiteral("4a1")),
        card(QStringLiteral("7ж"), QStringLiteral("Ωμέγα")),
        card(QStringLiteral("4")),
        card(QStringLiteral("4a"), QStringLiteral("4a"), QStringLiteral("4a--a.md")),
        card(QStringLiteral("4a0")),
        card(QStringLiteral("7"), QStringLiteral("七")),
        card(QStringLiteral("4b1a")),
        card(QStringLiteral("1")),
        card(QStringLiteral("4b")),
    };
}

ZettelCard withTitle(ZettelCard card, const QString &title)
{
    card.title = title;
    return card;
}

// The id is the file's path, so both have to change together; a new path with the old id would not
// be a rename.
ZettelCard renamed(ZettelCard card, const QString &fileName)
{
    card.fileURL = cardPath(fileName);
    card.id = card.fileURL;
    return card;
}

// The address text and its parsed form must agree, so both are set from the same string.
ZettelCard readdressed(ZettelCard card, const QString &address)
{
    card.zettelID = address;
    card.folgezettel = FolgezettelID::parse(address);
    return card;
}

// The title must occur in the list, as the end is not checked for. The result refers into `cards`,
// which must outlive it and stay unchanged.
const ZettelCard &titled(const QList<ZettelCard> &cards, const QString &title)
{
    return *std::find_if(cards.cbegin(), cards.cend(), [&](const ZettelCard &c) { return c.title == title; });
}

} // namespace

class CardNeighborhoodTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void wholeTree();
    void cardsOutsideTheBox();
    void patchMatchesFreshBuild_data();
    void patchMatchesFreshBuild();
    void patchedTwinNeverBecomesTheParent();
    void addressChangeLeavesProjectionAlone();
};

void CardNeighborhoodTest::wholeTree()
{
    const CardNeighborhoodProjection projection = makeNeighborhoodProjection(sampleBox());
    // Children of a shared address belong to both twins: 4a and 4a' each list 4a0 and 4a1, yet
    // those two name only 4a as parent. No card sits at 4b1, so 4b1a and 4b1b have no parent and
    // 4b has no children, but they remain siblings of each other and descendants of 4b. 40 is a
    // root and not below 4, although its text begins with 4. The invalid address comes last and
    // has only a box neighbour.
    const QString expected = QStringLiteral(
        "1: parent - | children  | siblings 4 5 七 40 | descendants  | previous - | next 4\n"
        "4: parent - | children 4a 4a' 4b | siblings 1 5 七 40 | descendants 4a 4a' 4a0 4a1 4b 4b1a 4b1b"
        " | previous 1 | next 4a\n"
        "4a: parent 4 | children 4a0 4a1 | siblings 4a' 4b | descendants 4a0 4a1 | previous 4 | next 4a'\n"
        "4a': parent 4 | children 4a0 4a1 | siblings 4a 4b | descendants 4a0 4a1 | previous 4a | next 4a0\n"
        "4a0: parent 4a | children  | siblings 4a1 | descendants  | previous 4a' | next 4a1\n"
        "4a1: parent 4a | children  | siblings 4a0 | descendants  | previous 4a0 | next 4b\n"
        "4b: parent 4 | children  | siblings 4a 4a' | descendants 4b1a 4b1b | previous 4a1 | next 4b1a\n"
        "4b1a: parent - | children  | siblings 4b1b | descendants  | previous 4b | next 4b1b\n"
        "4b1b: parent - | children  | siblings 4b1a | descendants  | previous 4b1a | next 5\n"
        "5: parent - | children  | siblings 1 4 七 40 | descendants  | previous 4b1b | next 七\n"
        "七: parent - | children Ωμέγα | siblings 1 4 5 40 | descendants Ωμέγα | previous 5 | next Ωμέγα\n"
        "Ωμέγα: parent 七 | children  | siblings  | descendants  | previous 七 | next 40\n"
        "40: parent - | children  | siblings 1 4 5 七 | descendants  | previous Ωμέγα | next bad\n"
        "bad: parent - | children  | siblings  | descendants  | previous 40 | next -");
    QCOMPARE(dumpAll(projection), expected);
}

void CardNeighborhoodTest::cardsOutsideTheBox()
{
    const CardNeighborhoodProjection projection = makeNeighborhoodProjection(sampleBox());
    QCOMPARE(projection.neighborhood(std::nullopt), CardNeighborhood::empty());
    QCOMPARE(dump(CardNeighborhood::empty()),
        QStringLiteral("parent - | children  | siblings  | descendants  | previous - | next -"));

    // Not in the index: tree fields from its address, no box neighbours, and
    // both cards at 4a count as its siblings (they have other ids).
    const ZettelCard stranger = card(QStringLiteral("4a"), QStringLiteral("stranger"), QStringLiteral("elsewhere.md"));
    QCOMPARE(dump(projection.neighborhood(stranger)),
        QStringLiteral("parent 4 | children 4a0 4a1 | siblings 4a 4a' 4b | descendants 4a0 4a1 | previous - | next -"));

    // In an empty box even the tree fields stay empty, since no card sits at 4 or beside 4a.
    const CardNeighborhoodProjection none = makeNeighborhoodProjection({});
    QCOMPARE(none.neighborhood(stranger), CardNeighborhood::empty());
}

void CardNeighborhoodTest::patchMatchesFreshBuild_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<ZettelCard>("edited");

    const QList<ZettelCard> box = sampleBox();
    // The title in the first column finds the card to replace. Qt Test turns a plain literal into
    // the QString that the column expects.
    QTest::newRow("title of a leaf") << "4a1" << withTitle(titled(box, "4a1"), "4a1 edited");
    QTest::newRow("title of a parent") << "4a" << withTitle(titled(box, "4a"), "4a edited");
    QTest::newRow("title of a root with children") << "七" << withTitle(titled(box, "七"), "Семь");
    // 4B and 4b are the same address, so the card must keep its place in the tree and the patch
    // has to accept the edit.
    QTest::newRow("address case only") << "4b" << readdressed(titled(box, "4b"), "4B");
    // This is the row in which the id changes. The address stays 4a0 and no other card shares it,
    // so the box order is unaffected.
    QTest::newRow("file renamed") << "4a0" << renamed(titled(box, "4a0"), "4a0--renamed.md");
    QTest::newRow("invalid address") << "bad" << withTitle(titled(box, "bad"), "still bad");
}

void CardNeighborhoodTest::patchMatchesFreshBuild()
{
    QFETCH(QString, title);
    QFETCH(ZettelCard, edited);

    const QList<ZettelCard> box = sampleBox();
    const ZettelCard &old = titled(box, title);
    QList<ZettelCard> editedBox = box;
    // `old` refers into `box`. The copy detaches before it is written to, so the value being
    // searched for does not change while elements are replaced.
    std::replace(editedBox.begin(), editedBox.end(), old, edited);

    const CardNeighborhoodProjection patched = makeNeighborhoodProjection(box).replacingCard(old, edited);
    const CardNeighborhoodProjection fresh = makeNeighborhoodProjection(editedBox);
    QCOMPARE(dumpAll(patched), dumpAll(fresh));
    // Equal texts would not show a wrong id, because the dump prints titles only; the id table is
    // therefore compared as well.
    QCOMPARE(patched.sortedIndexByCardID(), fresh.sortedIndexByCardID());
    QCOMPARE(dump(patched.neighborhood(edited)), dump(fresh.neighborhood(edited)));
    // After a rename the old id must be gone from the table. In the other rows the id is
    // unchanged, and the right-hand side holds instead.
    QVERIFY(!patched.sortedIndexByCardID().contains(old.id) || old.id == edited.id);
}

void CardNeighborhoodTest::patchedTwinNeverBecomesTheParent()
{
    const QList<ZettelCard> box = sampleBox();
    // This is the second card at 4a. A patch that filed the edited card by address alone could put
    // it in the place of the first.
    const ZettelCard &twin = titled(box, "4a'");
    const CardNeighborhoodProjection patched =
        makeNeighborhoodProjection(box).replacingCard(twin, withTitle(twin, "4a' edited"));

    // The first card at 4a in box order stays the parent of 4a1; the edited
    // twin shows among the siblings of 4b.
    QCOMPARE(cardTitle(patched.neighborhood(titled(box, "4a1")).parent), QStringLiteral("4a"));
    QCOMPARE(cardTitles(patched.neighborhood(titled(box, "4b")).siblings), QStringLiteral("4a 4a' edited"));
}

void CardNeighborhoodTest::addressChangeLeavesProjectionAlone()
{
    const QList<ZettelCard> box = sampleBox();
    const CardNeighborhoodProjection projection = makeNeighborhoodProjection(box);
    const ZettelCard &leaf = titled(box, "4a1");
    // Moving 4a1 to 4a2 is not patched: the result equals the projection before the edit, still
    // with the card at 4a1.
    QCOMPARE(projection.replacingCard(leaf, readdressed(leaf, "4a2")), projection);
    const ZettelCard stranger = card(QStringLiteral("9"), QStringLiteral("stranger"), QStringLiteral("elsewhere.md"));
    // A card that was never in the box is not added by replacing it.
    QCOMPARE(projection.replacingCard(stranger, withTitle(stranger, "x")), projection);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CardNeighborhoodTest)
#include "tst_card_neighborhood.moc"
