/*
 * Checks the geometry behind dropping a card: how far two cards overlap, which card receives a
 * dropped one, how the trees are rearranged, which zone a point falls in and what rectangle the
 * items fill. Boards are built in memory, without a window or a vault. Positions are card centres,
 * and the expected numbers follow from a card 340 wide and 42 high. The choice of target rests on
 * the overlap, and settling rests on that choice, so a new card size or minimum overlap upsets
 * rows in several tables.
 */
#include "assembly/BoardTesting.h"

#include "assembly/WritingAssemblyDropRules.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

Q_DECLARE_METATYPE(sarvinel::WritingAssemblyBoard)
Q_DECLARE_METATYPE(sarvinel::WritingAssemblyDropZone)

namespace {

QRectF cardAt(double x, double y)
{
    return writingAssemblyCardRect(boardItem("c", x, y), writingAssemblyCardSize);
}

std::optional<QString> target(const WritingAssemblyBoard &board, const QString &id)
{
    return board.attachTargetID(id, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
}

} // namespace

class DropRulesTest : public QObject {
    Q_OBJECT

private slots:
    void overlap_data();
    void overlap();
    void attachTarget();
    void settle_data();
    void settle();
    void dropZone_data();
    void dropZone();
    void itemsFrame();
};

void DropRulesTest::overlap_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("31.5 apart vertically") << cardAt(0, 0) << cardAt(0, 31.5) << 0.25;
    QTest::newRow("32 apart vertically") << cardAt(0, 0) << cardAt(0, 32) << 10.0 / 42;
    QTest::newRow("255 apart horizontally") << cardAt(0, 0) << cardAt(255, 0) << 0.25;
    QTest::newRow("256 apart horizontally") << cardAt(0, 0) << cardAt(256, 0) << 84.0 / 340;
    QTest::newRow("touching edges") << cardAt(0, 0) << cardAt(0, 42) << 0.0;
    QTest::newRow("apart") << cardAt(0, 0) << cardAt(1000, 1000) << 0.0;
    QTest::newRow("small inside large") << QRectF(10, 10, 5, 5) << QRectF(0, 0, 100, 100) << 1.0;
    QTest::newRow("no area") << QRectF(10, 10, 0, 5) << QRectF(0, 0, 100, 100) << 0.0;
}

// Both argument orders must give the same ratio. The last check reads the expected column, not a
// computed value, so a new row with a ratio strictly between 0.25 and 1 would fail there until its
// condition is widened.
void DropRulesTest::overlap()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(double, ratio);
    QCOMPARE(overlapRatio(a, b), ratio);
    QCOMPARE(overlapRatio(b, a), ratio);
    // The threshold is inclusive: exactly a quarter attaches.
    QCOMPARE(ratio >= writingAssemblyMinimumOverlap, ratio == 0.25 || ratio == 1.0);
}

void DropRulesTest::attachTarget()
{
    // Equal ratios: the nearer centre wins (dy 21 beats dx 170, both half);
    // equal distance too: the earlier item.
    auto board = boardOf({boardItem("far", 170, 0), boardItem("near", 0, 21), boardItem("D", 0, 0),
                          boardItem("up", 0, -31.5), boardItem("down", 0, 31.5)});
    QCOMPARE(target(board, "D"), QStringLiteral("near"));
    // Without "near", "far" still covers half of D, while "up" and "down" cover 10.5 of 42, a
    // quarter. The ratio is compared before the distance, so 170 away beats 31.5 away.
    board.items.removeAt(1);
    QCOMPARE(target(board, "D"), QStringLiteral("far"));
    board.items.removeAt(0);
    QCOMPARE(target(board, "D"), QStringLiteral("up"));
    // A better cover beats order; the own subtree never counts.
    board.items.append(boardItem("child", 0, 1, "D"));
    // "child" covers 41 of 42 and "grandchild" 40 of 42, far more than "up"; they lose because
    // descendants are passed over at both depths. Attaching D to one of them would close a loop in
    // the tree.
    board.items.append(boardItem("grandchild", 0, 2, "child"));
    QCOMPARE(target(board, "D"), QStringLiteral("up"));
    board.items.append(boardItem("best", 0, 10));
    QCOMPARE(target(board, "D"), QStringLiteral("best"));
    QVERIFY(!target(board, "nothing"));
    QVERIFY(!target(boardOf({boardItem("alone", 0, 0)}), "alone"));
}

void DropRulesTest::settle_data()
{
    QTest::addColumn<WritingAssemblyBoard>("board");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("expected");

    // B is the card that gets dropped. B1 starts 90 right of it and 56 below, so the rows also
    // show what happens to a subtree.
    const auto family = [](double bx, double by) {
        return boardOf({boardItem("P", 0, 0), boardItem("A", 90, 56, "P", 0), boardItem("B", bx, by, "P", 1),
                        boardItem("B1", bx + 90, by + 56, "B", 0)});
    };
    // The last number in a dump line is the order among siblings. A top-level card that finds no
    // target keeps its position and order.
    QTest::newRow("top-level card on empty canvas") << boardOf({boardItem("A", 500, 500), boardItem("P", 0, 0)})
                                                    << "A" << "A (500,500) 0\nP (0,0) 0";
    // B covers 32 of 42 of P. The layout then goes depth first, 56 down per card and 90 right per
    // level: B at y 56, B1 at 112, A at 168.
    QTest::newRow("child back on its parent becomes its first child")
        << family(0, 10) << "B" << "P (0,0) 0\nA (90,168) in P 1\nB (90,56) in P 0\nB1 (180,112) in B 0";
    // Still covering the parent by more than a quarter: attached again as
    // the first child, and the tree is laid out.
    QTest::newRow("child still covering its parent") << family(100, 20) << "B"
                                                     << "P (0,0) 0\nA (90,168) in P 1\nB (90,56) in P 0\n"
                                                        "B1 (180,112) in B 0";
    // With no target, A stays where it was dropped and becomes top-level after P. The tree it left
    // closes the gap: B goes from order 1 to 0 and from y 112 to 56.
    QTest::newRow("child far from its parent leaves the tree")
        << boardOf({boardItem("P", 0, 0), boardItem("A", 1000, 1000, "P", 0), boardItem("B", 90, 112, "P", 1),
                    boardItem("B1", 180, 168, "B", 0)})
        << "A" << "P (0,0) 0\nA (1000,1000) 1\nB (90,56) in P 0\nB1 (180,112) in B 0";
    QTest::newRow("child dropped on its own descendant leaves the tree")
        << boardOf({boardItem("P", 0, 0), boardItem("C", 600, 600, "P"), boardItem("G", 600, 610, "C")}) << "C"
        << "P (0,0) 0\nC (600,600) 1\nG (600,610) in C 0";
    // The receiving tree is laid out; the one the card left is renumbered only.
    QTest::newRow("card moves to another tree")
        << boardOf({boardItem("P", 0, 0), boardItem("A", 1090, 60, "P", 0), boardItem("B", 90, 112, "P", 1),
                    boardItem("R", 1000, 0), boardItem("R1", 1090, 56, "R", 0)})
        << "A" << "P (0,0) 0\nA (1180,112) in R1 0\nB (90,112) in P 0\nR (1000,0) 0\nR1 (1090,56) in R 0";
    // B lies over P here and would be attached if it were named; an id that is not on the board
    // must leave even that untouched.
    QTest::newRow("unknown item") << family(0, 10) << "nothing"
                                  << "P (0,0) 0\nA (90,56) in P 0\nB (0,10) in P 1\nB1 (90,66) in B 0";
}

void DropRulesTest::settle()
{
    QFETCH(WritingAssemblyBoard, board);
    QFETCH(QString, dropped);
    QFETCH(QString, expected);
    board.settleDroppedItem(dropped, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
    QCOMPARE(itemsDump(board), expected);
}

void DropRulesTest::dropZone_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("poolKnown");
    QTest::addColumn<bool>("canvasKnown");
    QTest::addColumn<WritingAssemblyDropZone>("zone");
    // The pool spans x 0 to 200, the canvas x 100 to 1000 (they overlap).
    QTest::newRow("inside both") << QPointF(150, 10) << true << true << WritingAssemblyDropZone::pool;
    // A zone owns its left and top edges but not its right and bottom ones. QRectF::contains
    // accepts points on those edges too, so on its own it would put (200, 10) in the pool.
    QTest::newRow("left and top edges inside") << QPointF(0, 0) << true << true << WritingAssemblyDropZone::pool;
    QTest::newRow("right edge outside") << QPointF(200, 10) << true << true << WritingAssemblyDropZone::canvas;
    QTest::newRow("bottom edge outside") << QPointF(500, 800) << true << true << WritingAssemblyDropZone::none;
    QTest::newRow("no canvas frame") << QPointF(500, 10) << true << false << WritingAssemblyDropZone::none;
    QTest::newRow("no pool frame") << QPointF(150, 10) << false << true << WritingAssemblyDropZone::canvas;
}

void DropRulesTest::dropZone()
{
    QFETCH(QPointF, point);
    QFETCH(bool, poolKnown);
    QFETCH(bool, canvasKnown);
    QFETCH(WritingAssemblyDropZone, zone);
    const auto pool = poolKnown ? std::optional<QRectF>(QRectF(0, 0, 200, 800)) : std::nullopt;
    const auto canvas = canvasKnown ? std::optional<QRectF>(QRectF(100, 0, 900, 800)) : std::nullopt;
    QCOMPARE(workspaceDropZone(point, pool, canvas), zone);
}

void DropRulesTest::itemsFrame()
{
    const QRectF content(10, 20, 2400, 1800);
    QVERIFY(!itemsFrameInWorkspace({}, content, 2, writingAssemblyCardSize));
    // The zoom scales positions and card size alike: left is 10 + 100 * 2 - 340 = -130, top is 20
    // + 50 * 2 - 42 = 78.
    QCOMPARE(itemsFrameInWorkspace({boardItem("A", 100, 50)}, content, 2, writingAssemblyCardSize),
             QRectF(-130, 78, 680, 84));
    // A sets the left edge, 10 + 100 - 170 = -60, and B the right one, 10 + 200 + 170 = 380, hence
    // the width of 440.
    QCOMPARE(itemsFrameInWorkspace({boardItem("A", 100, 50), boardItem("B", 200, 150)}, content, 1,
                                   writingAssemblyCardSize),
             QRectF(-60, 49, 440, 142));
}

QTEST_GUILESS_MAIN(DropRulesTest)
#include "tst_drop_rules.moc"
