#include "app/WorkbenchKeyEventBridge.h"
#include "card/CardMarkdownTextEdit.h"
#include "card/CardMarkdownTextView.h"
#include "card/EditableCardBody.h"
#include "card/EditableCardTitle.h"
#include "index/VaultIndex.h"
#include "mainbox/MainBoxResultKeyboardFocusView.h"
#include "mainbox/ShortcutSearchTextField.h"
#include "support/TestCards.h"
#include "workbench/FocusTarget.h"
#include "workbench/NewCardCommands.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// A line edit that writes down the keys that reached it.
class RecordingLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys.append(key);
        QLineEdit::keyPressEvent(event);
    }
};

// A workbench without a vault, registered with its stand-in window: a
// line edit, a list and a body editor, with a menu action on a key the
// bridge decodes.
struct FakeWorkbench {
    Workbench workbench{std::nullopt};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RecordingLineEdit *field = new RecordingLineEdit(window.get());
    QListWidget *list = new QListWidget(window.get());
    CardMarkdownTextEdit *body = new CardMarkdownTextEdit(window.get());
    QAction *focusSearchAction = new QAction(window.get());
    int menuFires = 0;
    int underThisRuns = 0;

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
        // "Under This" asks the body editor first; answering no here lets
        // the test count its runs without a vault.
        workbench.newCards().setOpenReferenceAtPointerOrCaret([this] {
            ++underThisRuns;
            return true;
        });
        state().setMainBoxFilterText(QStringLiteral("alpha"));
        WorkbenchCommandTarget::shared().setWorkbench(&workbench);
        WorkbenchCommandTarget::shared().setWindow(window.get());
        window->show();
        window->activateWindow();
    }

    WorkbenchState &state() { return workbench.state(); }
};

// Sends a key press as the platform delivers it, native codes included,
// after its shortcut override, to the focused control.
void pressNatively(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, quint32 keysym)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, scanCode, keysym, 0);
    QCoreApplication::sendEvent(receiver, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, keysym, 0);
    QCoreApplication::sendEvent(receiver, &press);
}

} // namespace

class KeyEventBridgeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        WorkbenchKeyEventBridge::shared().installKeyEventMonitor();
    }
    void cleanup()
    {
        WorkbenchCommandTarget::shared().setWindow(nullptr);
        WorkbenchCommandTarget::shared().setWorkbench(nullptr);
    }

    void shortcutRunsOnceAndNotThroughTheMenu();
    void shortcutsWorkOnANonLatinLayout();
    void escapeInTitleOrBodyReachesTheText();
    void otherWindowsPassKeysThrough();
    void verticalMovesRouteToTheFocusedControl();
    void bodyEditorKeepsItsArrowsAndTakesCommandReturnFirst();
    void railFieldsKeepTheirReturnAndTab();
    void mainBoxKeysAreDecodedOnceFromItsControls();
    void keysAfterASearchFocusRequestLandInTheField_data();
    void keysAfterASearchFocusRequestLandInTheField();
    void keysAfterEnteringABodyLandInIt_data();
    void keysAfterEnteringABodyLandInIt();
    void keysAfterATitleFocusRequestLandInTheTitle_data();
    void keysAfterATitleFocusRequestLandInTheTitle();
};

void KeyEventBridgeTest::shortcutRunsOnceAndNotThroughTheMenu()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::body);
    bench.body->setFocus();
    QTest::keyClick(bench.body, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::search);
    QCOMPARE(bench.menuFires, 0);
    QCOMPARE(bench.body->toPlainText(), QString());

    // Once the window is gone from the target, the menu's shortcut fires.
    WorkbenchCommandTarget::shared().setWindow(nullptr);
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::body);
    QTest::keyClick(bench.body, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(bench.menuFires, 1);
}

// The L key on a Russian layout, as X11 delivers it: with Ctrl, Qt names
// the Latin letter; without (Meta+L), the Cyrillic one, with its keysym
// and the key's position.
void KeyEventBridgeTest::shortcutsWorkOnANonLatinLayout()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::body);
    bench.body->setFocus();
    pressNatively(bench.body, 0x414, Qt::MetaModifier, 46, 0x6c4);
    QCOMPARE(bench.state().mainBoxRecenterRequest(), 1);
    pressNatively(bench.body, Qt::Key_L, Qt::ControlModifier, 46, 0x6c4);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::search);
    // Also when the keysym is the Latin one and the key the Cyrillic.
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::body);
    pressNatively(bench.body, 0x414, Qt::ControlModifier, 0, 0x6c);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::search);
    QCOMPARE(bench.menuFires, 0);
    QCOMPARE(bench.body->toPlainText(), QString());
}

void KeyEventBridgeTest::escapeInTitleOrBodyReachesTheText()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.field->setFocus();
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::title);
    QTest::keyClick(bench.field, Qt::Key_Escape);
    QCOMPARE(bench.state().mainBoxFilterText(), QStringLiteral("alpha"));
    // Declined by the command, the key goes on to the focused control.
    QCOMPARE(bench.field->keys, QList<int>{Qt::Key_Escape});

    bench.state().setMainBoxFocusMode(MainBoxFocusMode::search);
    QTest::keyClick(bench.field, Qt::Key_Escape);
    QCOMPARE(bench.state().mainBoxFilterText(), QString());
    QCOMPARE(bench.field->keys, QList<int>{Qt::Key_Escape});
}

void KeyEventBridgeTest::otherWindowsPassKeysThrough()
{
    FakeWorkbench bench;
    QWidget other;
    auto *otherField = new RecordingLineEdit(&other);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    otherField->setFocus();
    QTest::keyClick(otherField, Qt::Key_Escape);
    QTest::keyClick(otherField, Qt::Key_Return);
    QCOMPARE(bench.state().mainBoxFilterText(), QStringLiteral("alpha"));
    QCOMPARE(otherField->keys, (QList<int>{Qt::Key_Escape, Qt::Key_Return}));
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
    QVERIFY(bench.field->keys.isEmpty());

    bench.list->setFocus();
    bench.list->setCurrentRow(1);
    QTest::keyClick(bench.list, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(bench.list->currentRow(), 2);
    // Clamped at the end, no wrap-around: the move lands on the last row
    // again, which selects it anew.
    bench.list->clearSelection();
    QTest::keyClick(bench.list, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(bench.list->currentRow(), 2);
    QCOMPARE(bench.list->selectedItems(), QList<QListWidgetItem *>{bench.list->item(2)});
}

void KeyEventBridgeTest::bodyEditorKeepsItsArrowsAndTakesCommandReturnFirst()
{
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    CardMarkdownTextEdit *body = bench.body;
    bool opensAReference = true;
    int opened = 0;
    body->onCommandReturn = [&] {
        opened += opensAReference ? 1 : 0;
        return opensAReference;
    };
    // The result list owns the keyboard, yet Up is the body's own.
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::resultList);
    body->setFocus();
    body->setPlainText(QStringLiteral("a\nb"));
    body->moveCursor(QTextCursor::End);
    QTest::keyClick(body, Qt::Key_Up);
    QCOMPARE(body->textCursor().blockNumber(), 0);

    // Ctrl+Return opens the reference at the caret, else runs Under This.
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(opened, 1);
    QCOMPARE(bench.underThisRuns, 0);
    opensAReference = false;
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(bench.underThisRuns, 1);
    QCOMPARE(body->toPlainText(), QStringLiteral("a\nb"));

    // Outside the body, Ctrl+Return is Under This straight away.
    bench.field->setFocus();
    QTest::keyClick(bench.field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(bench.underThisRuns, 2);
    QCOMPARE(opened, 1);
}

void KeyEventBridgeTest::railFieldsKeepTheirReturnAndTab()
{
    FakeWorkbench bench;
    auto *rail = new QWidget(bench.window.get());
    rail->setObjectName(QStringLiteral("mainBox.contextRail"));
    auto *railField = new RecordingLineEdit(rail);
    auto *nextField = new QLineEdit(rail);
    bench.window->layout()->addWidget(rail);
    rail->show();
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    railField->setFocus();
    // The Main Box would take Tab and Return as "open the selection".
    QTest::keyClick(railField, Qt::Key_Return);
    QTest::keyClick(railField, Qt::Key_Tab);
    QCOMPARE(railField->keys, QList<int>{Qt::Key_Return});
    QCOMPARE(QApplication::focusWidget(), nextField);
    // Workbench shortcuts still work from the rail.
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::title);
    QTest::keyClick(nextField, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::search);
}

// The filter field and the result list's keyboard sink hold no key code of
// their own: Return, the arrows and Escape reach the workbench through the
// monitor alone.
void KeyEventBridgeTest::mainBoxKeysAreDecodedOnceFromItsControls()
{
    FakeWorkbench bench;
    VaultIndexSources sources;
    sources.placedCards = {testing::placedCard(QStringLiteral("1"), QStringLiteral("Alpha one")),
        testing::placedCard(QStringLiteral("2"), QStringLiteral("Alpha two"))};
    bench.state().setVaultIndex(buildVaultIndex(sources));
    auto *field = new ShortcutSearchTextField(bench.window.get());
    auto *sink = new MainBoxResultKeyboardFocusView(bench.window.get());
    bench.window->layout()->addWidget(field);
    bench.window->layout()->addWidget(sink);
    field->show();
    sink->show();
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    const auto selected = [&bench] {
        const auto &id = bench.state().selectedCardFieldItemID();
        return id ? id->id.section(u'/', -1) : QString();
    };

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::resultList);
    QCOMPARE(selected(), QStringLiteral("1--card.md"));
    sink->setFocus();
    QTest::keyClick(sink, Qt::Key_Down);
    QCOMPARE(selected(), QStringLiteral("2--card.md"));
    QTest::keyClick(sink, Qt::Key_Escape);
    QCOMPARE(bench.state().mainBoxFilterText(), QString());
    QCOMPARE(bench.state().mainBoxFocusMode(), MainBoxFocusMode::search);
    QCoreApplication::processEvents();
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

void KeyEventBridgeTest::keysAfterEnteringABodyLandInIt_data()
{
    QTest::addColumn<qsizetype>("bodyLength");
    QTest::newRow("short body") << qsizetype(20);
    // Goes into the editor over several turns, read-only meanwhile.
    QTest::newRow("long body going in") << qsizetype(600 * 1024);
}

// Entering a card's body moves the workbench's focus at once and the
// keyboard's on the body's next turn; keys typed before that turn (a busy
// window) belong to the body, in their order, also while a long body still
// goes in, and a save at once (the application quits) holds them.
void KeyEventBridgeTest::keysAfterEnteringABodyLandInIt()
{
    QFETCH(qsizetype, bodyLength);
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    QString text;
    while (text.size() < bodyLength)
        text += QStringLiteral("A line of a body.\n");
    text += QStringLiteral("Last line.");
    bench.list->setFocus();
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::body);

    QStringList saves;
    bool focusRequested = true;
    EditableCardBody::Inputs inputs;
    inputs.text = text;
    inputs.accessibilityIdentifier = QStringLiteral("mainBox.cardBody.1");
    inputs.autoFocus = true;
    inputs.canAutoFocus = [&] { return focusRequested && bench.state().mainBoxFocusMode() == MainBoxFocusMode::body; };
    inputs.consumeAutoFocus = [&] { focusRequested = false; };
    inputs.save = [&saves](const QString &saved) { saves.append(saved); };
    auto *body = new EditableCardBody(inputs, nullptr, EditableCardBody::Timing(), bench.window.get());
    bench.window->layout()->addWidget(body);
    body->show();
    QCOMPARE(QApplication::focusWidget(), bench.list);

    // As the keyboard does, each key goes to the control focused then.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    for (const char key : QByteArrayLiteral("Typed "))
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(QApplication::focusWidget(), body->editor()->textView());
    body->flushBodySave();
    QCOMPARE(saves, QStringList{QStringLiteral("Typed ") + text});
    // The body's own turn comes later and moves nothing.
    QCoreApplication::processEvents();
    QCOMPARE(body->editor()->textView()->textCursor().position(), 6);
    delete body;
}

void KeyEventBridgeTest::keysAfterATitleFocusRequestLandInTheTitle_data()
{
    QTest::addColumn<bool>("byToken");
    QTest::newRow("Rename Card's request") << true;
    QTest::newRow("a new card's title asking on its own") << false;
}

// Rename Card moves the workbench's focus to the title at once and the
// keyboard on the title's next turn; keys typed before that turn (a busy
// window) edit the title, as if the turn had come first, and the turn
// selects nothing afterwards: End then "?" appends, not replaces.
void KeyEventBridgeTest::keysAfterATitleFocusRequestLandInTheTitle()
{
    QFETCH(bool, byToken);
    FakeWorkbench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    bench.list->setFocus();
    bench.state().setMainBoxFocusMode(MainBoxFocusMode::title);

    EditableCardTitle::Inputs inputs;
    inputs.title = QStringLiteral("Beta three");
    inputs.accessibilityIdentifier = QStringLiteral("mainBox.cardTitle.3");
    if (byToken)
        inputs.focusToken = 1;
    else
        inputs.autoFocus = true;
    inputs.canFocus = [&bench] { return bench.state().mainBoxFocusMode() == MainBoxFocusMode::title; };
    auto *title = new EditableCardTitle(inputs, bench.window.get());
    bench.window->layout()->addWidget(title);
    title->show();
    QCOMPARE(QApplication::focusWidget(), bench.list);

    // As the keyboard does, each key goes to the control focused then.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Question, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(title->text(), QStringLiteral("Beta three?"));
    // The title's own turn comes later and selects nothing.
    QCoreApplication::processEvents();
    QVERIFY(!title->hasSelectedText());
    QCOMPARE(title->cursorPosition(), title->text().size());
    delete title;
}

QTEST_MAIN(KeyEventBridgeTest)
#include "tst_key_event_bridge.moc"
