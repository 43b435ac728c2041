#include "app/WorkbenchKeyEventBridge.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "workbench/FocusTarget.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// A stand-in workbench window: a search-like field, a list and a text view,
// with menu actions on the same keys the bridge decodes.
struct FakeWorkbench {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *field = new QLineEdit(window.get());
    QListWidget *list = new QListWidget(window.get());
    CardMarkdownTextEdit *body = new CardMarkdownTextEdit(window.get());
    QAction *focusSearchAction = new QAction(window.get());
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    MainBoxFocusMode mode = MainBoxFocusMode::search;
    int focusSearches = 0;
    int clears = 0;
    int createContinues = 0;
    int menuFires = 0;
    int keyDowns = 0;

    FakeWorkbench()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        layout->addWidget(list);
        layout->addWidget(body);
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        focusSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        focusSearchAction->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(focusSearchAction, &QAction::triggered, [this] { ++menuFires; });
        window->addAction(focusSearchAction);

        WorkbenchCommandSet set;
        set.focusMode = [this] { return mode; };
        set.focusSearch = [this] { ++focusSearches; };
        set.clearSearch = [this] { ++clears; };
        set.createContinue = [this] { ++createContinues; };
        // Pressing the modifier of a shortcut is a key press of its own.
        set.handleKeyDown = [this](QKeyEvent *event) {
            const int key = event->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++keyDowns;
            return false;
        };
        WorkbenchCommandTarget::shared().install(owner.get(), set);
        WorkbenchCommandTarget::shared().setWindow(window.get());
        window->show();
        window->activateWindow();
    }
};

} // namespace

class KeyEventBridgeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WorkbenchKeyEventBridge::shared().installKeyEventMonitor(); }
    void cleanup()
    {
        WorkbenchCommandTarget::shared().setWindow(nullptr);
    }

    void shortcutRunsOnceAndNotThroughTheMenu();
    void escapeInTitleOrBodyReachesTheText();
    void otherWindowsPassKeysThrough();
    void verticalMovesRouteToTheFocusedControl();
    void bodyEditorKeepsItsArrowsAndCommandReturn();
    void railFieldsKeepTheirReturnAndTab();
    void keysAfterASearchFocusRequestLandInTheField_data();
    void keysAfterASearchFocusRequestLandInTheField();
};

void KeyEventBridgeTest::shortcutRunsOnceAndNotThroughTheMenu()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.body->setFocus();
    QTest::keyClick(bench.body, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.focusSearches, 1);
    QCOMPARE(bench.menuFires, 0);
    QCOMPARE(bench.body->toPlainText(), QString());

    // Once the window is gone from the target, the menu's shortcut fires.
    WorkbenchCommandTarget::shared().setWindow(nullptr);
    QTest::keyClick(bench.body, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.focusSearches, 1);
    QCOMPARE(bench.menuFires, 1);
}

void KeyEventBridgeTest::escapeInTitleOrBodyReachesTheText()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.field->setFocus();
    QTest::keyClick(bench.field, Qt::Key_Escape);
    QCOMPARE(bench.clears, 1);
    QCOMPARE(bench.keyDowns, 0);

    bench.mode = MainBoxFocusMode::title;
    QTest::keyClick(bench.field, Qt::Key_Escape);
    QCOMPARE(bench.clears, 1);
    // Declined by the command, the key is offered to the workbench's own handling.
    QCOMPARE(bench.keyDowns, 1);
}

void KeyEventBridgeTest::otherWindowsPassKeysThrough()
{
    FakeWorkbench bench;
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    otherField->setFocus();
    QTest::keyClick(otherField, Qt::Key_Escape);
    QCOMPARE(bench.clears, 0);
    QCOMPARE(bench.keyDowns, 0);
}

void KeyEventBridgeTest::verticalMovesRouteToTheFocusedControl()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));

    bench.field->setText(QStringLiteral("query"));
    bench.field->setFocus();
    bench.field->setCursorPosition(2);
    QTest::keyClick(bench.field, Qt::Key_K, Qt::ControlModifier);
    // Ctrl+K moves the caret up to the start and deletes nothing.
    QCOMPARE(bench.field->text(), QStringLiteral("query"));
    QCOMPARE(bench.field->cursorPosition(), 0);
    QTest::keyClick(bench.field, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(bench.field->cursorPosition(), 5);

    bench.list->setFocus();
    bench.list->setCurrentRow(1);
    QTest::keyClick(bench.list, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(bench.list->currentRow(), 2);
    // Clamped at the end, no wrap-around.
    QTest::keyClick(bench.list, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(bench.list->currentRow(), 2);
    QCOMPARE(bench.keyDowns, 0);
}

void KeyEventBridgeTest::bodyEditorKeepsItsArrowsAndCommandReturn()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    CardMarkdownTextEdit *body = bench.body;
    CardBodyEditorCommandTarget::shared().registerTextView(body, {}, {}, {});
    body->setFocus();
    body->setPlainText(QStringLiteral("a\nb"));
    QTest::keyClick(body, Qt::Key_Up);
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(bench.keyDowns, 0);
    QCOMPARE(bench.createContinues, 0);

    // Outside the body, Ctrl+Return is Under This.
    bench.field->setFocus();
    QTest::keyClick(bench.field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(bench.createContinues, 1);
}

void KeyEventBridgeTest::railFieldsKeepTheirReturnAndTab()
{
    FakeWorkbench bench;
    auto *rail = new QWidget(bench.window.get());
    rail->setObjectName(QStringLiteral("mainBox.contextRail"));
    auto *railField = new QLineEdit(rail);
    auto *nextField = new QLineEdit(rail);
    bench.window->layout()->addWidget(rail);
    rail->show();
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    railField->setFocus();
    // The Main Box would take Tab and Return as "open the selection".
    QTest::keyClick(railField, Qt::Key_Return);
    QTest::keyClick(railField, Qt::Key_Tab);
    QCOMPARE(bench.keyDowns, 0);
    QCOMPARE(QApplication::focusWidget(), nextField);
    // Workbench shortcuts still work from the rail.
    QTest::keyClick(nextField, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.focusSearches, 1);
}

void KeyEventBridgeTest::keysAfterASearchFocusRequestLandInTheField_data()
{
    QTest::addColumn<bool>("startsInField");
    QTest::newRow("keyboard in the list") << false;
    QTest::newRow("keyboard already in the field") << true;
}

// Ctrl+L asks for the filter field on the next turn; keys typed before
// that turn (a busy window) must be typed over the selected query, as if
// the turn had come first, and the turn must not select them afterwards.
void KeyEventBridgeTest::keysAfterASearchFocusRequestLandInTheField()
{
    QFETCH(bool, startsInField);
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    FocusTarget &search = FocusTarget::search();
    search.cancel();
    search.registerStep(bench.field, [&bench, &search](int generation) {
        search.clearPending(generation);
        bench.field->setFocus();
        bench.field->selectAll();
        return true;
    });
    bench.field->setText(QStringLiteral("z"));
    QWidget *start = startsInField ? static_cast<QWidget *>(bench.field) : bench.list;
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);

    search.request();
    // As the keyboard does, each key goes to the control focused then.
    QTest::keyClick(start, Qt::Key_Z);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
    QCOMPARE(bench.field->text(), QStringLiteral("zz"));
    QCoreApplication::processEvents();
    QCOMPARE(bench.field->text(), QStringLiteral("zz"));
    QVERIFY(!bench.field->hasSelectedText());
    QCOMPARE(QApplication::focusWidget(), bench.field);
    search.cancel();
}

QTEST_MAIN(KeyEventBridgeTest)
#include "tst_key_event_bridge.moc"
