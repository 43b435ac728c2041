// The painted canvas by keyboard and for assistive tools: the keys that act
// on the selected tile, and the accessible tree of tiles and buttons.

#include "assembly/views/WritingAssemblyCanvasContent.h"

#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"
#include "support/KeyArrivals.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// "4a Roots" holding "4a1 Lamp", and "5 Duty" below them.
QList<WritingAssemblyItem> smallBoard()
{
    return {boardItem("5", 300, 400, std::nullopt, 0, QStringLiteral("Duty")),
            boardItem("4a", 300, 100, std::nullopt, 0, QStringLiteral("Roots")),
            boardItem("4a1", 390, 156, QStringLiteral("4a"), 0, QStringLiteral("Lamp"))};
}

// A canvas in a scroll area, in an active window, over a vault whose
// active board holds `items`.
struct CanvasFixture {
    QTemporaryDir vault;
    WritingAssemblySession session;
    QScrollArea scroll;
    WritingAssemblyCanvasContent *content = nullptr;

    explicit CanvasFixture(const QList<WritingAssemblyItem> &items)
    {
        openVault(session, vault, threeCards());
        session.addCardToPool(threeCards()[0]);
        settleSession(session);
        session.updateState([&](WritingAssemblyState &state) { state.boards[*state.activeBoardIndex()].items = items; });
        content = new WritingAssemblyCanvasContent(session, QSizeF(2400, 1800), {});
        QObject::connect(&session, &WritingAssemblySession::stateChanged, content,
                         &WritingAssemblyCanvasContent::refresh);
        scroll.setWidget(content);
        scroll.resize(600, 400);
        scroll.show();
        QApplication::setActiveWindow(&scroll);
    }

    WritingAssemblyBoard board() const { return *session.state().activeBoard(); }
    QString selected() const { return content->selectedItemID().value_or(QString()); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(content, key, modifiers); }
};

QStringList childNames(QAccessibleInterface *parent)
{
    QStringList names;
    for (int index = 0; index < parent->childCount(); ++index)
        names.append(parent->child(index)->text(QAccessible::Name));
    return names;
}

void press(QAccessibleInterface *interface)
{
    interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class CanvasKeyboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void keysReachEveryActionOfTheSelectedTile();
    void keysWithoutATileLeaveTheCanvas();
    void tilesAndTheirButtonsAreAccessibleChildren();
};

void CanvasKeyboardAccessTest::keysReachEveryActionOfTheSelectedTile()
{
    CanvasFixture canvas(smallBoard());
    QVERIFY(QTest::qWaitForWindowActive(&canvas.scroll));
    QCOMPARE(canvas.content->focusPolicy(), Qt::StrongFocus);

    // A click gives the keyboard without choosing a card; the first key
    // then picks the first card in reading order, as Tab does at once.
    canvas.content->clearFocus();
    QVERIFY(!canvas.content->hasFocus());
    QTest::mouseClick(canvas.content, Qt::LeftButton, {}, QPoint(1000, 700));
    QVERIFY(canvas.content->hasFocus());
    QCOMPARE(canvas.selected(), QString());
    canvas.key(Qt::Key_Down);
    QCOMPARE(canvas.selected(), QStringLiteral("4a"));
    QCOMPARE(canvas.board().items[1].position, QPointF(300, 100));
    canvas.content->clearFocus();
    canvas.content->setSelectedItemID(std::nullopt);
    canvas.content->setFocus(Qt::TabFocusReason);
    QCOMPARE(canvas.selected(), QStringLiteral("4a"));
    canvas.key(Qt::Key_Down, Qt::ControlModifier);
    canvas.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(canvas.selected(), QStringLiteral("5"));
    // Past the last card the key stays the canvas's and selects no other.
    KeyArrivals arrivals(canvas.content);
    canvas.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(canvas.selected(), QStringLiteral("5"));
    QCOMPARE(arrivals.take(), QStringList{"Ctrl+Down kept"});
    canvas.key(Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(canvas.selected(), QStringLiteral("4a1"));
    canvas.key(Qt::Key_Down, Qt::ControlModifier);

    // Arrows move the card with its subtree, Shift five times as far.
    canvas.key(Qt::Key_Right);
    canvas.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(canvas.board().items[0].position, QPointF(310, 450));

    // Nested under the card before it, then lifted out again.
    canvas.key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(outlineDump(canvas.board()), QStringLiteral("1 4a\n  1.1 4a1\n  1.2 5"));
    canvas.key(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(outlineDump(canvas.board()), QStringLiteral("1 4a\n  1.1 4a1\n2 5"));
    QCOMPARE(canvas.selected(), QStringLiteral("5"));

    // Return opens the source card; Space shows the details.
    QSignalSpy opened(&canvas.session, &WritingAssemblySession::openCardRequested);
    canvas.key(Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("5"));
    canvas.key(Qt::Key_Space);
    QVERIFY(canvas.content->detailsPopover());
    canvas.content->detailsPopover()->close();
    canvas.content->setFocus(Qt::TabFocusReason);

    // Delete takes it off the board; the keyboard stays on the card before.
    canvas.key(Qt::Key_Delete);
    QCOMPARE(outlineDump(canvas.board()), QStringLiteral("1 4a\n  1.1 4a1"));
    QCOMPARE(canvas.selected(), QStringLiteral("4a1"));
    canvas.key(Qt::Key_Up, Qt::ControlModifier);
    canvas.key(Qt::Key_Backspace);
    QCOMPARE(outlineDump(canvas.board()), QStringLiteral("1 4a1"));
    QCOMPARE(canvas.selected(), QStringLiteral("4a1"));
}

void CanvasKeyboardAccessTest::keysWithoutATileLeaveTheCanvas()
{
    // An empty board selects nothing, and its keys go on to the scroll
    // area (an arrow scrolls) rather than being swallowed.
    CanvasFixture canvas({});
    QVERIFY(QTest::qWaitForWindowActive(&canvas.scroll));
    canvas.content->setFocus(Qt::TabFocusReason);
    QCOMPARE(canvas.selected(), QString());
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(canvas.content, &override);
    QVERIFY(!override.isAccepted());
    canvas.key(Qt::Key_Down);
    QVERIFY(canvas.scroll.verticalScrollBar()->value() > 0);
}

void CanvasKeyboardAccessTest::tilesAndTheirButtonsAreAccessibleChildren()
{
    CanvasFixture canvas(smallBoard());
    QVERIFY(QTest::qWaitForWindowExposed(&canvas.scroll));
    QAccessibleInterface *surface = QAccessible::queryAccessibleInterface(canvas.content);
    QCOMPARE(surface->role(), QAccessible::Canvas);
    // In reading order, named by address and title, identified in the
    // description.
    QCOMPARE(childNames(surface), QStringList({"4a Roots", "4a1 Lamp", "5 Duty"}));
    QAccessibleInterface *lamp = surface->child(1);
    QCOMPARE(lamp->text(QAccessible::Description), QStringLiteral("writingAssembly.canvasCard.4a1"));
    QCOMPARE(lamp->parent(), surface);
    QCOMPARE(surface->indexOfChild(lamp), 1);
    QCOMPARE(lamp->rect().size(), QSize(340, 42));
    QCOMPARE(surface->childAt(lamp->rect().center().x(), lamp->rect().center().y()), lamp);

    QCOMPARE(childNames(lamp), QStringList({"Show details for 4a1 Lamp", "Open source card 4a1 Lamp",
                                            "Remove 4a1 Lamp from Board"}));
    QAccessibleInterface *details = lamp->child(0);
    QCOMPARE(details->role(), QAccessible::Button);
    QCOMPARE(details->parent(), lamp);
    QCOMPARE(lamp->indexOfChild(details), 0);
    QCOMPARE(details->text(QAccessible::Value), QStringLiteral("Hidden"));
    QCOMPARE(details->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press(details);
    QCOMPARE(details->text(QAccessible::Value), QStringLiteral("Shown"));
    QVERIFY(details->state().expanded);
    canvas.content->detailsPopover()->close();
    QCOMPARE(details->text(QAccessible::Value), QStringLiteral("Hidden"));

    // Pressing the tile selects it; pressing its open button asks for its
    // card.
    press(lamp);
    QCOMPARE(canvas.selected(), QStringLiteral("4a1"));
    QVERIFY(lamp->state().selected);
    QSignalSpy opened(&canvas.session, &WritingAssemblySession::openCardRequested);
    press(lamp->child(1));
    QCOMPARE(opened.size(), 1);

    // The remove button of a card not selected takes it off the board too;
    // its interfaces then stand for nothing.
    QAccessibleInterface *duty = surface->child(2);
    QAccessibleInterface *removeDuty = duty->child(2);
    press(removeDuty);
    QCOMPARE(outlineDump(canvas.board()), QStringLiteral("1 4a\n  1.1 4a1"));
    QCOMPARE(childNames(surface), QStringList({"4a Roots", "4a1 Lamp"}));
    QVERIFY(!removeDuty->isValid());
    QCOMPARE(removeDuty->text(QAccessible::Name), QString());
    press(removeDuty);
    QCOMPARE(canvas.board().items.size(), 2);
}

QTEST_MAIN(CanvasKeyboardAccessTest)
#include "tst_canvas_keyboard_access.moc"
