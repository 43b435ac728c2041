/*
 * Exercises the board's tree, which is stored as a flat list of items that name their parent by
 * id. Numbering, depth and layout are derived from those links and from sibling order, or from
 * position at the top level. Tests build a board in memory, change it, and compare text dumps:
 * outlineDump shows the derived tree, itemsDump the stored fields in list order, poolDump the
 * unplaced cards. Links may name missing parents or form circles, so the queries and edits are
 * also run on such boards and must end without damaging them.
 */
#include "assembly/BoardTesting.h"

#include "assembly/WritingAssemblyBoard.h"
#include "index/VaultIndex.h"
#include "support/TestCards.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

// Lets a whole board be a column of test data for QFETCH. The macro belongs outside any namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(sarvinel::WritingAssemblyBoard)

namespace {

// Positions are card centres, so half of this size, 170 by 21, reaches out on either side. Layout
// steps down by 56, which is this height of 42 plus a gap of 14.
const QSizeF card(340, 42);

WritingAssemblyCardReference reference(const QString &zettelID, std::optional<QString> uuid = std::nullopt)
{
    // Title and file name are made from the zettel id, "4" giving "4" and "4.md", so a refresh
    // that takes over a real card's data shows in a comparison.
    return WritingAssemblyCardReference{std::move(uuid), zettelID, zettelID, zettelID + QStringLiteral(".md")};
}

// Takes a copy and sorts it, so the tests do not depend on the order in which descendantIDs finds
// the cards.
QStringList sortedIDs(QList<QString> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class BoardStructureTest : public QObject {
    Q_OBJECT

private slots:
    void outline_data();
    void outline();
    void manyTopLevelItemsMergeStably();
    void queriesOfUnknownIDsAndOrphans();
    void placeFromPool();
    void attachMakesFirstChild();
    void removeMovesChildrenUp();
    void returnToPool();
    void refreshAndMembership();
    void layout();
    void arrangeAndBounds();
    void cyclesAndRepeatedIDsTerminate();
};

void BoardStructureTest::outline_data()
{
    QTest::addColumn<WritingAssemblyBoard>("board");
    QTest::addColumn<QString>("expected");

    // A and B are 20 apart in height and share a row, so the smaller x puts B first although A is
    // higher. C lies 80 below B and starts the next row.
    QTest::newRow("rows top to bottom, left to right")
        << boardOf({boardItem("A", 500, 100), boardItem("B", 100, 120), boardItem("C", 300, 200)})
        << "1 B\n2 A\n3 C";
    // The row limit is inclusive: at exactly 24 x decides, and just beyond it, in the next case,
    // height does.
    QTest::newRow("24 apart is one row") << boardOf({boardItem("A", 300, 100), boardItem("B", 100, 124)})
                                         << "1 B\n2 A";
    QTest::newRow("24.5 apart is two rows") << boardOf({boardItem("A", 300, 100), boardItem("B", 100, 124.5)})
                                            << "1 A\n2 B";
    // Titles compare by number, so "Card 2" precedes "Card 10". The sibling orders 0 and 9 would
    // say the opposite, but they have no say at the top level.
    QTest::newRow("same place ordered by title, top level ignores sibling order")
        << boardOf({boardItem("A", 0, 0, {}, 0, "Card 10"), boardItem("B", 0, 0, {}, 9, "Card 2")})
        << "1 B\n2 A";
    // Rows decided pair by pair can form a circle (a before b before c
    // before a); the insertion order then follows the items order.
    QTest::newRow("circular rows, items order a b c")
        << boardOf({boardItem("a", 100, 40), boardItem("b", 200, 20), boardItem("c", 300, 0)})
        << "1 a\n2 b\n3 c";
    // a and b share a row, as do b and c, but a and c are 40 apart, so c precedes a. Inserting b
    // puts it before c; then a is compared with c first, stays behind it and never meets b. A
    // different sort algorithm would change this result.
    QTest::newRow("circular rows, items order c b a")
        << boardOf({boardItem("c", 300, 0), boardItem("b", 200, 20), boardItem("a", 100, 40)})
        << "1 b\n2 c\n3 a";
    QTest::newRow("children by sibling order, then numeric title, then items order")
        << boardOf({boardItem("P", 0, 0), boardItem("T10", 0, 0, "P", 1, "Card 10"),
                    boardItem("T2", 0, 0, "P", 1, "Card 2"), boardItem("E2", 0, 0, "P", 2, "Same"),
                    boardItem("E1", 0, 0, "P", 2, "Same"), boardItem("Z", 0, 0, "P", -3)})
        << "1 P\n  1.1 Z\n  1.2 T2\n  1.3 T10\n  1.4 E2\n  1.5 E1";
    // Stored orders 5 and 9 become 1.1 and 1.2; gaps in the stored values never reach the outline.
    QTest::newRow("numbers are positions, not stored orders")
        << boardOf({boardItem("P", 0, 0), boardItem("B", 0, 0, "P", 9), boardItem("A", 0, 0, "P", 5),
                    boardItem("A1", 0, 0, "A", 4)})
        << "1 P\n  1.1 A\n    1.1.1 A1\n  1.2 B";
    // The outline starts from items without a parent and walks down, so it cannot reach O, the
    // pair X and Y, or S, which names itself.
    QTest::newRow("orphans and cycles are left out")
        << boardOf({boardItem("T", 0, 0), boardItem("O", 0, 0, "missing"), boardItem("X", 0, 0, "Y"),
                    boardItem("Y", 0, 0, "X"), boardItem("S", 0, 0, "S"), boardItem("T1", 0, 0, "T")})
        << "1 T\n  1.1 T1";
}

void BoardStructureTest::outline()
{
    QFETCH(WritingAssemblyBoard, board);
    QFETCH(QString, expected);
    QCOMPARE(outlineDump(board), expected);
}

void BoardStructureTest::manyTopLevelItemsMergeStably()
{
    // From 64 items on the top level takes the merge sort; it must order as
    // the insertion sort does on well-separated rows and keep ties stable.
    QList<WritingAssemblyItem> items;
    QStringList expected;
    // Rows are 30 apart, beyond the limit of 24, so height alone decides. r0 gets 2370 and r79
    // gets 0, the exact reverse of the list order. With the two ties that makes 82 items, enough
    // for the merge sort.
    for (int i = 0; i < 80; ++i)
        items.append(boardItem(QStringLiteral("r%1").arg(i), 0, (79 - i) * 30));
    items.append(boardItem("tie1", 0, 5000, {}, 0, "Tie"));
    items.append(boardItem("tie2", 0, 5000, {}, 0, "Tie"));
    for (int i = 79; i >= 0; --i)
        expected.append(QStringLiteral("r%1").arg(i));
    expected << "tie1" << "tie2";
    QStringList actual;
    for (const auto &item : boardOf(items).children(std::nullopt))
        actual.append(item.id);
    QCOMPARE(actual, expected);
}

void BoardStructureTest::queriesOfUnknownIDsAndOrphans()
{
    const auto board = boardOf({boardItem("T", 0, 0), boardItem("O2", 0, 0, "gone", 1), boardItem("O1", 0, 0, "gone", 0),
                                boardItem("O1a", 0, 0, "O1")});
    QVERIFY(board.outlineNumber("nothing").isEmpty());
    QCOMPARE(board.depth("nothing"), 0);
    // An unknown id gives 0, just as a first sibling does, so the index cannot serve as a test for
    // existence.
    QCOMPARE(board.siblingIndex("nothing"), 0);
    QCOMPARE(board.rootItemID("nothing"), QStringLiteral("nothing"));
    // An orphan counts among the other orphans of the same missing parent.
    QCOMPARE(board.outlineNumber("O2"), QList<int>{2});
    QCOMPARE(board.outlineNumber("O1a"), (QList<int>{1, 1}));
    QCOMPARE(board.depth("O2"), 1);
    QCOMPARE(board.depth("O1a"), 2);
    // Following parents ends at the first id without an item, and that missing id itself is
    // returned. A caller must not assume that a root id belongs to an item on the board.
    QCOMPARE(board.rootItemID("O1a"), QStringLiteral("gone"));
    QCOMPARE(board.siblingIndex("O2"), 1);
    QCOMPARE(sortedIDs(board.descendantIDs("gone")), (QStringList{"O1", "O1a", "O2"}));
}

void BoardStructureTest::placeFromPool()
{
    auto board = boardOf({boardItem("P", 0, 0), boardItem("A", 0, 0, "P", 7)});
    board.pool = {reference("1"), reference("2", "U2")};
    const auto unchanged = board;
    // An unknown key returns no item and leaves both pool and items as they were.
    QVERIFY(!board.placePoolReference("zettel:9", QPointF(1, 2), std::nullopt));
    QVERIFY(board == unchanged);

    // The reference holds "U2" and the key says "u2": uuids are matched without regard to case.
    // The zettel id serves as key for the reference that has no uuid.
    const auto nested = board.placePoolReference("uuid:u2", QPointF(1, 2), QStringLiteral("P"));
    QVERIFY(nested);
    // The new order is the highest among the siblings plus one, 7 + 1 = 8, and not their count, so
    // a card lands last even when the orders have gaps.
    QCOMPARE(nested->siblingOrder, 8);
    QCOMPARE(nested->position, QPointF(1, 2));
    QCOMPARE(nested->id.size(), 36);
    QCOMPARE(board.items.last(), *nested);
    const auto top = board.placePoolReference("zettel:1", QPointF(), std::nullopt);
    QCOMPARE(top->siblingOrder, 1);
    QVERIFY(board.pool.isEmpty());
    // An empty level starts at 0.
    QCOMPARE(board.nextSiblingOrder(QStringLiteral("A")), 0);
}

void BoardStructureTest::attachMakesFirstChild()
{
    auto board = boardOf({boardItem("P", 0, 0), boardItem("A", 0, 0, "P", 0), boardItem("B", 0, 0, "P", 1),
                          boardItem("X", 0, 200, {}, 5), boardItem("Q", 0, 100, {}, 5)});
    // The last argument is the parent being left, here the top level. X takes order 0 under P and
    // pushes A and B to 1 and 2, while the remaining top level is renumbered, taking Q from 5 to
    // 1. Positions stay as they are until a layout runs.
    board.attachItem("X", "P", std::nullopt);
    QCOMPARE(itemsDump(board), QStringLiteral("P (0,0) 0\nA (0,0) in P 1\nB (0,0) in P 2\nX (0,200) in P 0\n"
                                              "Q (0,100) 1"));
    // Moving on from P to A renumbers P's remaining children without a gap.
    board.attachItem("X", "A", QStringLiteral("P"));
    QCOMPARE(outlineDump(board), QStringLiteral("1 P\n  1.1 A\n    1.1.1 X\n  1.2 B\n2 Q"));
    QCOMPARE(board.children(QStringLiteral("P")).first().siblingOrder, 0);
    QCOMPARE(board.children(QStringLiteral("P")).last().siblingOrder, 1);
    // Under its own subtree an item would close a cycle: refused.
    const auto before = board;
    board.attachItem("P", "X", std::nullopt);
    board.attachItem("P", "P", std::nullopt);
    QVERIFY(board == before);
}

void BoardStructureTest::removeMovesChildrenUp()
{
    auto board = boardOf({boardItem("P", 0, 0), boardItem("A", 0, 0, "P", 0), boardItem("X", 0, 0, "P", 1),
                          boardItem("B", 0, 0, "P", 2), boardItem("C", 0, 0, "X", 0),
                          boardItem("D", 0, 0, "X", 1)});
    // Removing takes just this one item: its children C and D fill its place between A and B, and
    // its card does not go to the pool. returnItemToPool is the call that takes the subtree along.
    board.removeItem("X");
    QCOMPARE(outlineDump(board), QStringLiteral("1 P\n  1.1 A\n  1.2 C\n  1.3 D\n  1.4 B"));
    QVERIFY(board.pool.isEmpty());
    const auto before = board;
    board.removeItem("X");
    QVERIFY(board == before);
}

void BoardStructureTest::returnToPool()
{
    auto board = boardOf({boardItem("P", 0, 0), boardItem("X", 0, 0, "P", 0), boardItem("Y", 0, 0, "P", 1),
                          boardItem("D", 0, 0, "X", 1), boardItem("C", 0, 0, "X", 0), boardItem("C1", 0, 0, "C"),
                          boardItem("O", 0, 0, "gone"), boardItem("O1", 0, 0, "O")});
    board.pool = {reference("Q"), reference("D")};
    // The subtree is collected in outline order, X C C1 D. D is in the pool already and keeps its
    // old place at the end, so no card is listed twice. Y, left alone under P, is renumbered from
    // 1 to 0.
    board.returnItemToPool("X");
    // Outline order at the front; D was pooled already.
    QCOMPARE(poolDump(board), QStringLiteral("X C C1 Q D"));
    QCOMPARE(itemsDump(board), QStringLiteral("P (0,0) 0\nY (0,0) in P 0\nO (0,0) in gone 0\nO1 (0,0) in O 0"));
    // An orphan's subtree is not in the outline, yet its cards reach the pool.
    board.returnItemToPool("O");
    QCOMPARE(poolDump(board), QStringLiteral("O O1 X C C1 Q D"));
    QCOMPARE(board.items.size(), 2);
}

void BoardStructureTest::refreshAndMembership()
{
    const auto moved = placedCard("9b", "Moved", {}, QStringLiteral("UUID-1"), "9b--moved.md");
    const auto gainedUUID = placedCard("4", "Four", {}, QStringLiteral("UUID-4"));
    const auto byAddress = placedCard("5", "Five", {}, QStringLiteral("UUID-5"));
    VaultIndexSources sources;
    sources.placedCards = {moved, gainedUUID, byAddress};
    const auto index = buildVaultIndex(sources);

    auto board = boardOf({boardItem("I", 0, 0)});
    // The uuid still finds the card although its zettel id went from "1" to "9b", and the
    // reference then takes over the new id, title and file name.
    board.items[0].cardReference = reference("1", "uuid-1");
    const auto deleted = reference("7");
    // Three ways to resolve: "4" has no uuid and is found by zettel id, gaining the uuid; "7"
    // matches nothing and is kept unchanged; "5" has a uuid that is not in the index and falls
    // back to its zettel id.
    board.pool = {reference("4"), deleted, reference("5", "unknown")};
    board.refreshCardReferences(index);

    QCOMPARE(board.items[0].cardReference, WritingAssemblyCardReference::make(moved));
    QCOMPARE(board.items[0].cardReference,
             (WritingAssemblyCardReference{QStringLiteral("UUID-1"), "9b", "Moved", "9b--moved.md"}));
    QCOMPARE(board.pool, (QList<WritingAssemblyCardReference>{WritingAssemblyCardReference::make(gainedUUID), deleted,
                                                              WritingAssemblyCardReference::make(byAddress)}));
    QVERIFY(!cardForAssemblyReference(deleted, index));
    QVERIFY(!cardForAssemblyReference(reference("9b"), VaultIndex::empty()));

    QVERIFY(board.containsCardReference(reference("other", "uuid-1")));
    QVERIFY(board.containsCardReference(reference("x", "UUID-4")));
    QVERIFY(board.containsCardReference(reference("7")));
    // The pooled "4" carries a uuid since the refresh, so a reference with nothing but the zettel
    // id no longer counts as the same card. Membership has no fallback to the zettel id as
    // refreshing has.
    QVERIFY(!board.containsCardReference(reference("4")));
}

void BoardStructureTest::layout()
{
    auto board = boardOf({boardItem("P", 200, 100), boardItem("B", 5, 5, "P", 1), boardItem("A", -50, 900, "P", 0),
                          boardItem("A1", 0, 0, "A"), boardItem("R", 800, 40), boardItem("R1", 1, 1, "R")});
    // A child sits 90 right of its parent and 56 below the last card placed. From P at 100, A goes
    // to 156, A1 to 212 and B to 268, and the centre of the lowest card is returned. R1 is in
    // another tree and stays.
    QCOMPARE(board.layoutSubtree("P", card), 268.0);
    QCOMPARE(itemsDump(board), QStringLiteral("P (200,100) 0\nB (290,268) in P 1\nA (290,156) in P 0\n"
                                              "A1 (380,212) in A 0\nR (800,40) 0\nR1 (1,1) in R 0"));
    // A card without children returns its own height, and an unknown id returns 0.
    QCOMPARE(board.layoutSubtree("A1", card), 212.0);
    QCOMPARE(board.layoutSubtree("nothing", card), 0.0);

    board.items[1].position = QPointF(-1, -1);
    board.layoutSubtrees(card);
    QCOMPARE(itemsDump(board), QStringLiteral("P (200,100) 0\nB (290,268) in P 1\nA (290,156) in P 0\n"
                                              "A1 (380,212) in A 0\nR (800,40) 0\nR1 (890,96) in R 0"));
}

void BoardStructureTest::arrangeAndBounds()
{
    auto board = boardOf({boardItem("S", 900, 300), boardItem("R", 10, 10), boardItem("R1", 0, 0, "R")});
    // Roots are stacked in outline order, so R comes first at the given origin, with R1 at 216. S
    // follows 84 below that lowest centre, 216 + 84 = 300. The list order of the items does not
    // change.
    board.arrangeRoots(card, QPointF(220, 160), 84);
    QCOMPARE(itemsDump(board), QStringLiteral("S (220,300) 0\nR (220,160) 0\nR1 (310,216) in R 0"));

    QVERIFY(!boardOf({}).itemsBoundingRect(card));
    QCOMPARE(boardOf({boardItem("A", 100, 50)}).itemsBoundingRect(card), QRectF(-70, 29, 340, 42));
    // Left is 220 - 170 = 50 and right 310 + 170 = 480, giving width 430; top is 160 - 21 = 139
    // and bottom 300 + 21 = 321, giving height 182.
    QCOMPARE(board.itemsBoundingRect(card), QRectF(50, 139, 430, 182));

    board.moveItem("R", QPointF(0, 0));
    QCOMPARE(itemsDump(board), QStringLiteral("S (220,300) 0\nR (0,0) 0\nR1 (90,56) in R 0"));
    // With false the children stay behind: R1 keeps (90,56), whereas moveItem above brought it
    // along.
    board.moveSubtree("R", false, QPointF(1, 1));
    QCOMPARE(itemsDump(board), QStringLiteral("S (220,300) 0\nR (1,1) 0\nR1 (90,56) in R 0"));
}

void BoardStructureTest::cyclesAndRepeatedIDsTerminate()
{
    // X and Y name each other, S itself, Z hangs below the cycle; the second
    // "D" sits below its own namesake. None of it may loop or move.
    auto board = boardOf({boardItem("T", 0, 0), boardItem("X", 11, 11, "Y"), boardItem("Y", 22, 22, "X"),
                          boardItem("S", 33, 33, "S"), boardItem("Z", 44, 44, "X"), boardItem("D", 0, 500),
                          boardItem("E", 0, 0, "D"), boardItem("D", 55, 55, "E")});
    // The lower "D" is reached once; numbers go by id, so it shows the upper one's.
    QCOMPARE(outlineDump(board), QStringLiteral("1 T\n2 D\n  2.1 E\n    2 D"));
    QCOMPARE(sortedIDs(board.descendantIDs("X")), (QStringList{"Y", "Z"}));
    QVERIFY(board.descendantIDs("S").isEmpty());
    // From X the walk reaches Y and would then return to X, so it stops after one step with Y as
    // the root. Z counts itself, X and Y, hence three numbers.
    QCOMPARE(board.depth("X"), 1);
    QCOMPARE(board.rootItemID("X"), QStringLiteral("Y"));
    QCOMPARE(board.outlineNumber("Z").size(), 3);
    QCOMPARE(board.layoutSubtree("Z", card), 44.0);

    board.layoutSubtrees(card);
    board.arrangeRoots(card, QPointF(220, 160), 84);
    // Sections 1 to 4 are X, Y, S and Z. T is left out because arranging the roots does move it.
    QCOMPARE(itemsDump(board).section(u'\n', 1, 4),
             QStringLiteral("X (11,11) in Y 0\nY (22,22) in X 0\nS (33,33) in S 0\nZ (44,44) in X 0"));

    // Every card of a cycle returns to the pool with the item.
    board.returnItemToPool("X");
    QCOMPARE(poolDump(board), QStringLiteral("X Y Z"));
    board.removeItem("S");
    // Eight items less X, Y and Z leave five, and removing S, its own parent, leaves T, E and both
    // cards named "D".
    QCOMPARE(board.items.size(), 4);
}

QTEST_GUILESS_MAIN(BoardStructureTest)
#include "tst_board_structure.moc"
