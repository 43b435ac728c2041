// The board changes the keyboard makes where a mouse would drag: nesting a
// card under the one before it, lifting it out, and where a pool card goes.

#include "assembly/WritingAssemblyDropRules.h"
#include "BoardTesting.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

constexpr QSizeF canvas{2400, 1800};

// Top level "a" above "b" above "c"; "a" holds "a1" and "a2".
WritingAssemblyBoard column()
{
    return boardOf({boardItem("a", 300, 100), boardItem("a1", 390, 156, "a", 0), boardItem("a2", 390, 212, "a", 1),
                    boardItem("b", 300, 400), boardItem("c", 300, 500)});
}

} // namespace

class BoardKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void nestAndLift_data();
    void nestAndLift();
    void liftedTopLevelCardLandsBelowItsFormerTree();
    void placementPoint();
};

void BoardKeyboardTest::nestAndLift_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("itemID");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("outline");

    QTest::newRow("nest a top-level card under the one before it, after its children")
        << "nest" << "b" << true << "1 a\n  1.1 a1\n  1.2 a2\n  1.3 b\n2 c";
    QTest::newRow("nest a child under its previous sibling")
        << "nest" << "a2" << true << "1 a\n  1.1 a1\n    1.1.1 a2\n2 b\n3 c";
    QTest::newRow("the first of its siblings stays") << "nest" << "a" << false << "1 a\n  1.1 a1\n  1.2 a2\n2 b\n3 c";
    QTest::newRow("the first child stays") << "nest" << "a1" << false << "1 a\n  1.1 a1\n  1.2 a2\n2 b\n3 c";
    QTest::newRow("lift a child to the top level, right after its parent")
        << "lift" << "a1" << true << "1 a\n  1.1 a2\n2 a1\n3 b\n4 c";
    QTest::newRow("a top-level card has nothing to leave")
        << "lift" << "b" << false << "1 a\n  1.1 a1\n  1.2 a2\n2 b\n3 c";
    QTest::newRow("an unknown card changes nothing") << "nest" << "zz" << false << "1 a\n  1.1 a1\n  1.2 a2\n2 b\n3 c";
}

void BoardKeyboardTest::nestAndLift()
{
    QFETCH(QString, action);
    QFETCH(QString, itemID);
    QFETCH(bool, changed);
    QFETCH(QString, outline);
    WritingAssemblyBoard board = column();
    const bool result = action == "nest" ? board.nestUnderPreviousSibling(itemID, writingAssemblyCardSize)
                                         : board.liftOut(itemID, writingAssemblyCardSize);
    QCOMPARE(result, changed);
    QCOMPARE(outlineDump(board), outline);
    if (!changed)
        QCOMPARE(board, column());
}

void BoardKeyboardTest::liftedTopLevelCardLandsBelowItsFormerTree()
{
    // Nested two deep, then lifted twice: back under "a", then beside it.
    WritingAssemblyBoard board = column();
    QVERIFY(board.nestUnderPreviousSibling("a2", writingAssemblyCardSize));
    QVERIFY(board.liftOut("a2", writingAssemblyCardSize));
    QCOMPARE(outlineDump(board), QStringLiteral("1 a\n  1.1 a1\n  1.2 a2\n2 b\n3 c"));
    // Laid out under "a" again: one indent right, stacked below "a1".
    QCOMPARE(itemsDump(board).split(u'\n').at(2), QStringLiteral("a2 (390,212) in a 1"));

    QVERIFY(board.liftOut("a2", writingAssemblyCardSize));
    // Lined up with "a", one card and gap below "a1", the lowest card left
    // in its tree.
    QCOMPARE(itemsDump(board).split(u'\n').at(2), QStringLiteral("a2 (300,212) 1"));
    QCOMPARE(outlineDump(board), QStringLiteral("1 a\n  1.1 a1\n2 a2\n3 b\n4 c"));

    // An orphan steps out to the top level too.
    WritingAssemblyBoard orphaned = boardOf({boardItem("x", 100, 100, QStringLiteral("gone"))});
    QVERIFY(orphaned.liftOut("x", writingAssemblyCardSize));
    QCOMPARE(outlineDump(orphaned), QStringLiteral("1 x"));
}

void BoardKeyboardTest::placementPoint()
{
    // An empty board: near the top-left corner.
    QCOMPARE(boardOf({}).keyboardPlacementPoint(writingAssemblyCardSize, canvas), QPointF(210, 61));
    // Below the lowest card, lined up with the leftmost.
    WritingAssemblyBoard board = boardOf({boardItem("a", 300, 100), boardItem("b", 500, 400)});
    QCOMPARE(board.keyboardPlacementPoint(writingAssemblyCardSize, canvas), QPointF(300, 456));
    // A full column starts a new one beside the board, from the top.
    WritingAssemblyBoard full = boardOf({boardItem("a", 300, 100), boardItem("z", 300, 1760)});
    QCOMPARE(full.keyboardPlacementPoint(writingAssemblyCardSize, canvas), QPointF(654, 61));
    // A board as wide as the canvas keeps the card on it.
    WritingAssemblyBoard wide = boardOf({boardItem("a", 2230, 1760)});
    const QPointF kept = wide.keyboardPlacementPoint(writingAssemblyCardSize, canvas);
    QVERIFY2(kept.x() <= 2400 - 170 && kept.y() <= 1800 - 21, qPrintable(QStringLiteral("%1,%2").arg(kept.x()).arg(kept.y())));
}

QTEST_GUILESS_MAIN(BoardKeyboardTest)
#include "tst_board_keyboard.moc"
