/*
 * Checks the picture that follows the pointer during a drag. The first test works on the geometry
 * alone: where the tiles of a dragged subtree lie relative to one another, and in what order they
 * are drawn. The second hands a live avatar one drag after another, from the pool, from the
 * canvas, from sources that are gone and finally none, and looks at the picture's size and pixels.
 */
#include "assembly/views/WritingAssemblyDragAvatarView.h"

#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using Avatar = WritingAssemblyDragAvatarView;

QString placementsDump(const QList<Avatar::TilePlacement> &placements)
{
    // One line per tile in drawing order, so a comparison catches a wrong order as well as a wrong
    // rectangle.
    QStringList lines;
    for (const Avatar::TilePlacement &placement : placements) {
        const QRectF &r = placement.rect;
        lines.append(QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(placement.itemID, number(r.x()), number(r.y()), number(r.width()), number(r.height())));
    }
    return lines.join(QLatin1Char('\n'));
}

WritingAssemblyWorkspaceDragSession dragOf(WritingAssemblyWorkspaceDragSource source, QSizeF frame)
{
    WritingAssemblyWorkspaceDragSession drag;
    drag.source = std::move(source);
    // The pointer sits 50 right and 20 down inside the frame, and start and current location
    // agree: a drag that has not moved yet.
    drag.avatarFrame = QRectF(QPointF(100, 100), frame);
    drag.startLocation = drag.currentLocation = QPointF(150, 120);
    return drag;
}

} // namespace

class DragAvatarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void subtreeKeepsItsCanvasArrangement();
    void avatarDrawsWhatIsDragged();
};

void DragAvatarTest::subtreeKeepsItsCanvasArrangement()
{
    // A parent with two children 60 below it and a grandchild, listed
    // grandchild first; another tree stays out of the picture.
    const WritingAssemblyBoard board =
        boardOf({boardItem("g", 650, 190, QStringLiteral("c1")), boardItem("p", 500, 100),
                 boardItem("c1", 590, 160, QStringLiteral("p"), 0), boardItem("c2", 590, 220, QStringLiteral("p"), 1),
                 boardItem("other", 500, 800)});
    // c2 has no children and so stands alone, its corner at the origin.
    QCOMPARE(placementsDump(Avatar::subtreePlacements(board, "c2", 1)), QStringLiteral("c2 0,0 340x42"));
    // Drawn parents first, deeper above; the top-left corner of the bounds
    // at the origin.
    QCOMPARE(placementsDump(Avatar::subtreePlacements(board, "p", 1)),
             QStringLiteral("p 0,0 340x42\nc1 90,60 340x42\nc2 90,120 340x42\ng 150,90 340x42"));
    // Offsets and tile sizes scale together: c1's 90, 60 becomes 45, 30. g comes last although it
    // is listed first, because its tile overlaps those of c1 and c2 and has to lie on top.
    QCOMPARE(placementsDump(Avatar::subtreePlacements(board, "p", 0.5)),
             QStringLiteral("p 0,0 170x21\nc1 45,30 170x21\nc2 45,60 170x21\ng 75,45 170x21"));
    QVERIFY(Avatar::subtreePlacements(board, "gone", 1).isEmpty());
}

void DragAvatarTest::avatarDrawsWhatIsDragged()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, threeCards());
    session.addCardToPool(threeCards()[1]);
    settleSession(session);
    session.updateState([](WritingAssemblyState &state) {
        state.boards[0].items = {boardItem("p", 500, 100), boardItem("c", 590, 160, QStringLiteral("p"))};
    });
    // The window is declared before its child, so the avatar is destroyed first and leaves the
    // parent's list. The other way round, the window would delete an object that lives on the
    // stack.
    QWidget window;
    window.resize(900, 700);
    Avatar avatar(session, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString poolKey = session.state().boards[0].pool[0].id();
    avatar.setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::poolReference(poolKey), QSizeF(200, 60)));
    QVERIFY(avatar.isVisible());
    QCOMPARE(avatar.picture().deviceIndependentSize(), QSizeF(200, 60));
    // The widget is larger than the picture by the shadow's margin on both sides of each axis.
    QCOMPARE(avatar.size(), QSize(200, 60) + QSize(2, 2) * Avatar::shadowMargin);

    avatar.setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::canvasItem("p"), QSizeF(430, 102)));
    QVERIFY(!avatar.picture().isNull());
    QImage image = avatar.picture().toImage();
    // Both tiles are drawn: the parent's corner area and the child's.
    QVERIFY(qAlpha(image.pixel(QPoint(20, 20) * image.devicePixelRatio())) > 0);
    QVERIFY(qAlpha(image.pixel(QPoint(400, 80) * image.devicePixelRatio())) > 0);
    // This point is below the parent's 42 high tile and left of the child, which starts at 90, so
    // it must stay transparent. Points are scaled because the image counts device pixels.
    QCOMPARE(qAlpha(image.pixel(QPoint(20, 90) * image.devicePixelRatio())), 0);

    // An item or reference no longer on the board gives an empty avatar.
    avatar.setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::canvasItem("gone"), QSizeF(340, 42)));
    QVERIFY(avatar.picture().isNull());
    avatar.setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::poolReference("uuid:none"), QSizeF(200, 60)));
    QVERIFY(avatar.picture().isNull());
    // Without a drag the widget itself is hidden, not merely left without a picture.
    avatar.setDragSession(std::nullopt);
    QVERIFY(avatar.isHidden());
}

QTEST_MAIN(DragAvatarTest)
#include "tst_drag_avatar.moc"
