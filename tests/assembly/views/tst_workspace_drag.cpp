/*
 * Exercises dragging cards between a pool pane and a canvas, from measured widgets to the changed
 * board. A frame registry is told which widget stands for which element and answers with frames in
 * the root widget's coordinates. Beginning a drag reads those frames and the board's zoom, and
 * fixes the avatar's frame and the offset of the item's centre. The drop then takes that drag, a
 * release point in root coordinates and the same registry, and edits the state it is given. The
 * attach preview asks the registry in the same way but leaves the state as it was. The root and
 * the panes must therefore be reported before a drag begins.
 */
#include "assembly/views/WritingAssemblyWorkspaceDrag.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "../BoardTesting.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using Element = WritingAssemblyWorkspaceMeasuredElement;

// A workspace of 1000 by 800: the pool pane on the left 200, the canvas
// pane beside it, the canvas content at (250, 40).
struct Panes {
    // Must stay the first member: the widgets below take it as parent while they are being
    // initialised, and it deletes them when the fixture goes. For the same reason canvas comes
    // before content, and pool before poolCard.
    QWidget root;
    QWidget *pool = new QWidget(&root);
    QWidget *canvas = new QWidget(&root);
    QWidget *content = new QWidget(canvas);
    QWidget *poolCard = new QWidget(pool);
    WritingAssemblyWorkspaceFrameRegistry registry;

    Panes()
    {
        root.resize(1000, 800);
        pool->setGeometry(0, 0, 200, 800);
        canvas->setGeometry(200, 0, 800, 800);
        // Relative to the canvas pane, which starts at x 200, so the content's origin is at (250,
        // 40) in the root. Canvas points in the tests follow from it: root (650, 240) at zoom 1 is
        // (650 - 250, 240 - 40) = (400, 200).
        content->setGeometry(50, 40, 2400, 1800);
        poolCard->setGeometry(10, 100, 180, 60);
        registry.report(Element::root(), &root);
        registry.report(Element::poolPane(), pool);
        registry.report(Element::canvasPane(), canvas);
        registry.report(Element::canvasContent(), content);
        registry.report(Element::poolCard(QStringLiteral("zettel:9")), poolCard);
    }
};

// Takes the bare id, such as "9", while the registry and the drag source name the same card
// "zettel:9". A test that mixes the two forms would not find its card.
WritingAssemblyCardReference reference(const QString &zettelID)
{
    return {std::nullopt, zettelID, QStringLiteral("Title ") + zettelID, zettelID + QStringLiteral(".md")};
}

// The board is also made the active one through its id. The state holds its own copy, so later
// changes show in state.boards[0] and not in the caller's board.
WritingAssemblyState stateOf(WritingAssemblyBoard board)
{
    return WritingAssemblyState{{board}, board.id};
}

} // namespace

// Each slot builds its own widgets, registry and state, so none relies on another having run. The
// slot ending in _data is no test itself: Qt Test calls it to fill the rows, then runs the slot of
// the same name once for each row.
class WorkspaceDragTest : public QObject {
    Q_OBJECT

private slots:
    void registryFollowsLiveWidgets();
    void registryScrolledAndReplacedEntries();
    void poolCardDropsCentredUnderThePointer_data();
    void poolCardDropsCentredUnderThePointer();
    void canvasSubtreeIsDraggedAsOne();
    void canvasItemDroppedOnPoolReturnsToPool();
    void attachPreviewWorksOnACopy();
};

void WorkspaceDragTest::registryFollowsLiveWidgets()
{
    WritingAssemblyWorkspaceFrameRegistry registry;
    QWidget root;
    root.resize(300, 300);
    auto *pane = new QWidget(&root);
    pane->setGeometry(10, 20, 30, 40);
    registry.report(Element::poolPane(), pane);
    // Without the root nothing can be measured.
    QCOMPARE(registry.frame(Element::poolPane()), std::nullopt);
    registry.report(Element::root(), &root);
    QCOMPARE(registry.frame(Element::poolPane()), QRectF(10, 20, 30, 40));
    QCOMPARE(registry.frame(Element::root()), QRectF(0, 0, 300, 300));
    // A removed card keeps its entry but answers nothing.
    delete pane;
    QCOMPARE(registry.frame(Element::poolPane()), std::nullopt);
    // Keys compare under canonical equivalence: composed and decomposed "é".
    auto *card = new QWidget(&root);
    card->setGeometry(5, 5, 10, 10);
    registry.report(Element::poolCard(QStringLiteral("zettel:caf\u00E9")), card);
    QCOMPARE(registry.frame(Element::poolCard(QStringLiteral("zettel:cafe\u0301"))), QRectF(5, 5, 10, 10));
    // Equivalence stops at composition: a capital "É" is another key, so case must not be folded.
    QCOMPARE(registry.frame(Element::poolCard(QStringLiteral("zettel:CAF\u00C9"))), std::nullopt);
}

void WorkspaceDragTest::registryScrolledAndReplacedEntries()
{
    WritingAssemblyWorkspaceFrameRegistry registry;
    QWidget root;
    root.resize(400, 400);
    auto *scroll = new QScrollArea(&root);
    scroll->setGeometry(0, 0, 200, 200);
    auto *content = new QWidget;
    content->resize(1000, 1000);
    scroll->setWidget(content);
    root.show();
    // The scroll bar gets its range once the area has been laid out, so the window must be up
    // before the value is set, or 300 could be clamped to a smaller maximum.
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    registry.report(Element::root(), &root);
    registry.report(Element::canvasContent(), content);
    scroll->verticalScrollBar()->setValue(300);
    // Scrolled content lies partly above the root and is still answered.
    QCOMPARE(registry.frame(Element::canvasContent())->top(), content->mapTo(&root, QPoint()).y());
    // The top is near -300; the bound of -290 leaves room for the frame the scroll area draws
    // around its viewport.
    QVERIFY(registry.frame(Element::canvasContent())->top() < -290);
    // The last report for an element wins.
    auto *other = new QWidget(&root);
    other->setGeometry(7, 8, 9, 10);
    registry.report(Element::canvasContent(), other);
    QCOMPARE(registry.frame(Element::canvasContent()), QRectF(7, 8, 9, 10));
}

void WorkspaceDragTest::poolCardDropsCentredUnderThePointer_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("pool");
    QTest::newRow("canvas at zoom 1") << 1.0 << QPointF(650, 240) << "(400,200)" << "";
    // The offset from the content's origin is divided by the zoom: (400, 200) / 2 = (200, 100).
    QTest::newRow("canvas at zoom 2") << 2.0 << QPointF(650, 240) << "(200,100)" << "";
    // The zoom is raised to 0.01 for the drop point only.
    QTest::newRow("zoom below the floor") << 0.001 << QPointF(254, 44) << "(400,400)" << "";
    QTest::newRow("released over the pool") << 1.0 << QPointF(100, 240) << "" << "9";
    // x 1200 lies past the root's width of 1000. A release over neither pane leaves the card in
    // the pool, with the same result as one over the pool.
    QTest::newRow("released outside both panes") << 1.0 << QPointF(1200, 240) << "" << "9";
}

void WorkspaceDragTest::poolCardDropsCentredUnderThePointer()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, release);
    Panes panes;
    WritingAssemblyBoard board = boardOf({});
    board.zoomScale = zoom;
    board.pool = {reference(QStringLiteral("9"))};
    WritingAssemblyState state = stateOf(board);

    const auto drag = beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::poolReference(QStringLiteral("zettel:9")),
                                         QPointF(50, 120), state, panes.registry);
    QVERIFY(drag);
    QCOMPARE(drag->avatarFrame, QRectF(10, 100, 180, 60));
    // Half the card's 180 by 60, measured from the avatar's top left corner. Where the card was
    // grabbed does not count: the pointer at (50, 120) is (50, 10) away from the centre.
    QCOMPARE(drag->sourceItemCenterOffset, QSizeF(90, 30));
    applyWorkspaceDrop(state, *drag, release, panes.registry);
    QStringList positions;
    for (const WritingAssemblyItem &item : state.boards[0].items)
        positions.append(QStringLiteral("(%1,%2)").arg(number(item.position.x()), number(item.position.y())));
    // An empty list joins to an empty string, which is what the rows that place no item expect.
    QTEST(positions.join(u' '), "items");
    QTEST(poolDump(state.boards[0]), "pool");

    // A card that cannot be measured cannot be dragged.
    QCOMPARE(beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::poolReference(QStringLiteral("zettel:8")),
                                QPointF(50, 120), state, panes.registry),
             std::nullopt);
}

void WorkspaceDragTest::canvasSubtreeIsDraggedAsOne()
{
    Panes panes;
    WritingAssemblyBoard board = boardOf({boardItem("P", 400, 200), boardItem("C", 490, 256, "P"),
                                          boardItem("Q", 400, 1200)});
    board.zoomScale = 2;
    WritingAssemblyState state = stateOf(board);
    const auto drag =
        beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::canvasItem("P"), QPointF(900, 440), state, panes.registry);
    QVERIFY(drag);
    // Content at (250, 40): P covers 230…570 by 179…221 at zoom 1, C 320…660 by 235…277.
    QCOMPARE(drag->avatarFrame, QRectF(250 + 460, 40 + 358, 1320 - 460, 554 - 358));
    // Measured from the avatar's corner to the centre of P, not of the whole subtree: P's centre
    // is at (250 + 800, 40 + 400) in the root and the corner at (710, 398), which gives (340, 42).
    QCOMPARE(drag->sourceItemCenterOffset, QSizeF(250 + 800 - 710, 40 + 400 - 398));

    // Moved by (-100, +300) in the workspace: (-50, +150) on the canvas,
    // with the child along; nothing is covered, so nothing attaches.
    applyWorkspaceDrop(state, *drag, QPointF(800, 740), panes.registry);
    // A canvas item keeps its distance from the pointer instead of centring under it. The release
    // at x 800 is canvas x 275, yet P lands at 350, because it was grabbed 150 root points left of
    // its centre, 75 at zoom 2.
    QCOMPARE(itemsDump(state.boards[0]), QStringLiteral("P (350,350) 0\nC (440,406) in P 0\nQ (400,1200) 0"));
}

void WorkspaceDragTest::canvasItemDroppedOnPoolReturnsToPool()
{
    Panes panes;
    WritingAssemblyState state =
        stateOf(boardOf({boardItem("P", 400, 200), boardItem("C", 490, 256, "P"), boardItem("Q", 400, 600)}));
    const auto drag =
        beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::canvasItem("P"), QPointF(650, 240), state, panes.registry);
    QVERIFY(drag);
    QVERIFY(applyWorkspaceDrop(state, *drag, QPointF(20, 20), panes.registry));
    QCOMPARE(itemsDump(state.boards[0]), QStringLiteral("Q (400,600) 0"));
    // The child goes to the pool with its parent and follows it there; neither stays on the board
    // as an item.
    QCOMPARE(poolDump(state.boards[0]), QStringLiteral("P C"));
    // A pool card dropped on the pool changes nothing and saves nothing.
    const auto poolDrag = beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::poolReference("zettel:9"),
                                             QPointF(50, 120), state, panes.registry);
    QVERIFY(!applyWorkspaceDrop(state, *poolDrag, QPointF(20, 20), panes.registry));
}

void WorkspaceDragTest::attachPreviewWorksOnACopy()
{
    Panes panes;
    WritingAssemblyBoard board = boardOf({boardItem("T", 400, 200)});
    board.pool = {reference(QStringLiteral("9"))};
    const WritingAssemblyState state = stateOf(board);
    auto drag = beginWorkspaceDrag(WritingAssemblyWorkspaceDragSource::poolReference("zettel:9"), QPointF(50, 120),
                                   state, panes.registry);
    QVERIFY(drag);
    // The canvas point (400, 231.5) covers T by exactly a quarter.
    drag->currentLocation = QPointF(650, 271.5);
    // Cards here are 340 by 42, so T covers y 179 to 221 and the dragged card 210.5 to 252.5. They
    // share 10.5, which is 42 / 4, so the limit itself still attaches.
    QCOMPARE(attachPreviewTargetID(drag, state, panes.registry), std::optional<QString>(QStringLiteral("T")));
    drag->currentLocation = QPointF(650, 272);
    // Half a point lower the overlap is 10, just under the quarter.
    QCOMPARE(attachPreviewTargetID(drag, state, panes.registry), std::nullopt);
    // Over the pool there is no preview.
    drag->currentLocation = QPointF(100, 271.5);
    QCOMPARE(attachPreviewTargetID(drag, state, panes.registry), std::nullopt);
    QCOMPARE(state.boards[0], board);

    // Dropped there, the card becomes T's child, laid out under it.
    WritingAssemblyState dropped = state;
    // The drag's own currentLocation is still over the pool from the check above; the release
    // point passed here decides where the card lands.
    applyWorkspaceDrop(dropped, *drag, QPointF(650, 271.5), panes.registry);
    // The first section drops T's line and the second drops the new item's id, leaving position,
    // parent and order. The child sits at its parent's (400, 200) plus (90, 56).
    QCOMPARE(itemsDump(dropped.boards[0]).section(u'\n', 1).section(u' ', 1, -1),
             QStringLiteral("(490,256) in T 0"));
}

// Widgets need a QApplication, which this main creates before it runs the slots.
QTEST_MAIN(WorkspaceDragTest)
#include "tst_workspace_drag.moc"
