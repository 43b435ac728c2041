#include "app/ApplicationCommandRouting.h"
#include "mainbox/MainBoxGlobalBrowser.h"
#include "workbench/FocusTarget.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// What the field and the sink called, in order.
struct Calls {
    QStringList log;
    Action<> record(const QString &name)
    {
        return [this, name] { log << name; };
    }
};

// A workbench registered with the command target: it records the commands
// the controls hand on to it.
struct RegisteredWorkbench {
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    QStringList commands;
    MainBoxFocusMode mode = MainBoxFocusMode::search;

    RegisteredWorkbench()
    {
        WorkbenchCommandSet set;
        set.focusMode = [this] { return mode; };
        set.clearSearch = [this] { commands << QStringLiteral("clearSearch"); };
        set.createContinue = [this] { commands << QStringLiteral("createContinue"); };
        set.focusSearch = [this] { commands << QStringLiteral("focusSearch"); };
        WorkbenchCommandTarget::shared().install(owner.get(), set);
    }
};

struct Window {
    QWidget window;
    ShortcutSearchTextField *field = new ShortcutSearchTextField(&window);
    MainBoxResultKeyboardFocusView *sink = new MainBoxResultKeyboardFocusView(&window);
    QLineEdit *other = new QLineEdit(&window);
    QString text;
    bool ownsKeyboard = false;
    bool keyboardInCard = false;
    Calls calls;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(sink);
        layout->addWidget(other);
        updateField();
        updateSink(true);
    }

    void updateField()
    {
        field->update({{[this] { return text; }, [this](const QString &value) {
                            text = value;
                            calls.log << QStringLiteral("text=") + value;
                        }},
                       {[this] { return ownsKeyboard; }, [this](const bool &owns) { ownsKeyboard = owns; }},
                       calls.record(QStringLiteral("submit")), calls.record(QStringLiteral("up")),
                       calls.record(QStringLiteral("down")), calls.record(QStringLiteral("center")),
                       calls.record(QStringLiteral("clear")), [this] { return keyboardInCard; }});
    }

    void updateSink(bool active)
    {
        sink->update({active, calls.record(QStringLiteral("up")), calls.record(QStringLiteral("down")),
                      calls.record(QStringLiteral("enterBody")), calls.record(QStringLiteral("clear")),
                      calls.record(QStringLiteral("center")), calls.record(QStringLiteral("focusSearch"))});
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QStringList takeCalls() { return std::exchange(calls.log, {}); }
};

} // namespace

class KeyboardControlsTest : public QObject {
    Q_OBJECT

private slots:
    // The application's command table decides which keys are shortcuts.
    void initTestCase() { installWorkbenchShortcuts(); }
    void init() { WorkbenchCommandTarget::shared().install(nullptr, {}); }

    void typingMirrorsTheTextWithoutMovingTheCaret();
    void fieldKeysWithoutAWorkbench();
    void fieldHandsShortcutsToTheWorkbench();
    void searchFocusRequestsFollowTheLatestGeneration();
    void searchFocusRequestsLeaveTheKeyboardInTheCard();
    void sinkKeys_data();
    void sinkKeys();
    void inactiveSinkTakesNoKey();
    void sinkFocusRetriesUntilShown();
    void browserModeRules();
};

void KeyboardControlsTest::typingMirrorsTheTextWithoutMovingTheCaret()
{
    Window w;
    QVERIFY(w.show());
    w.field->setFocus();
    QTest::keyClicks(w.field, QStringLiteral("abc"));
    QCOMPARE(w.takeCalls(), (QStringList{"text=a", "text=ab", "text=abc"}));
    w.field->setCursorPosition(1);
    w.updateField(); // an update with the same text leaves the caret alone
    QCOMPARE(w.field->cursorPosition(), 1);
    // Text set from outside replaces the shown text, caret at its end.
    w.text = QStringLiteral("outside");
    w.updateField();
    QCOMPARE(w.field->text(), QStringLiteral("outside"));
    QCOMPARE(w.field->cursorPosition(), 7);
    QVERIFY(w.takeCalls().isEmpty());
}

void KeyboardControlsTest::fieldKeysWithoutAWorkbench()
{
    Window w;
    QVERIFY(w.show());
    w.text = QStringLiteral("query");
    w.updateField();
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Return);
    QTest::keyClick(w.field, Qt::Key_Enter, Qt::KeypadModifier);
    // Up and Down move the caret until the result list owns the keyboard.
    w.field->setCursorPosition(2);
    QTest::keyClick(w.field, Qt::Key_Down);
    QCOMPARE(w.field->cursorPosition(), 5);
    QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(w.field->cursorPosition(), 0);
    QCOMPARE(w.field->text(), QStringLiteral("query")); // Ctrl+K deletes nothing
    w.ownsKeyboard = true;
    QTest::keyClick(w.field, Qt::Key_Up);
    QTest::keyClick(w.field, Qt::Key_J, Qt::ControlModifier);
    QTest::keyClick(w.field, Qt::Key_L, Qt::MetaModifier);
    QCOMPARE(w.takeCalls(), (QStringList{"submit", "submit", "up", "down", "center"}));
    QTest::keyClick(w.field, Qt::Key_Escape);
    QCOMPARE(w.field->text(), QString());
    QCOMPARE(w.takeCalls(), (QStringList{"text=", "clear"}));
}

void KeyboardControlsTest::fieldHandsShortcutsToTheWorkbench()
{
    RegisteredWorkbench bench;
    Window w;
    QVERIFY(w.show());
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Escape);
    QTest::keyClick(w.field, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(w.field, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(bench.commands, (QStringList{"clearSearch", "createContinue", "focusSearch"}));
    QVERIFY(w.takeCalls().isEmpty());
    // Declined by the workbench (Escape while a title is being edited), the
    // key falls back on the field's own handling.
    bench.mode = MainBoxFocusMode::title;
    QTest::keyClick(w.field, Qt::Key_Escape);
    QCOMPARE(w.takeCalls(), (QStringList{"text=", "clear"}));
}

void KeyboardControlsTest::searchFocusRequestsFollowTheLatestGeneration()
{
    FocusTarget &target = FocusTarget::search();
    // Asked before any field exists: carried out once one registers.
    target.request();
    Window w;
    w.text = QStringLiteral("kept");
    w.updateField();
    QVERIFY(w.show());
    w.other->setFocus();
    QTRY_VERIFY(w.field->hasFocus());
    QCOMPARE(w.field->selectedText(), QStringLiteral("kept"));
    QVERIFY(!target.pendingFocusGeneration());

    // Letters typed right after a request survive the step's repeat.
    w.field->deselect();
    target.request();
    QTRY_VERIFY(w.field->selectedText() == QStringLiteral("kept"));
    QTest::keyClicks(w.field, QStringLiteral("al"));
    QTest::qWait(120);
    QCOMPARE(w.field->text(), QStringLiteral("al"));
    QVERIFY(w.field->selectedText().isEmpty());

    // Typing that gives back the text the field held at the request is
    // typing too: "z" over a selected "z", then "z" again, makes "zz".
    w.text = QStringLiteral("z");
    w.updateField();
    target.request();
    QCoreApplication::processEvents();
    QCOMPARE(w.field->selectedText(), QStringLiteral("z"));
    QTest::keyClicks(w.field, QStringLiteral("z"));
    QTest::qWait(120);
    QTest::keyClicks(w.field, QStringLiteral("z"));
    QCOMPARE(w.field->text(), QStringLiteral("zz"));

    // A request cancelled in the same turn moves no focus, not even with
    // the step's repeat 50 ms later.
    w.other->setFocus();
    target.request();
    target.cancel();
    QTest::qWait(120);
    QVERIFY(w.other->hasFocus());
    QVERIFY(!target.pendingFocusGeneration());
}

void KeyboardControlsTest::searchFocusRequestsLeaveTheKeyboardInTheCard()
{
    // The user clicks into the card's text while the window is busy: the
    // card takes the keyboard before a load's search request is carried
    // out, or between the step and its repeat 50 ms later. Either way the
    // typing that follows must stay in the card.
    FocusTarget &target = FocusTarget::search();
    Window w;
    QVERIFY(w.show());

    target.request();
    w.keyboardInCard = true;
    w.other->setFocus();
    QTest::qWait(120);
    QVERIFY(w.other->hasFocus());
    QVERIFY(!target.pendingFocusGeneration());

    w.keyboardInCard = false;
    target.request();
    QCoreApplication::processEvents();
    QVERIFY(w.field->hasFocus());
    w.keyboardInCard = true;
    w.other->setFocus();
    QTest::qWait(120);
    QVERIFY(w.other->hasFocus());

    // Once the card lets go, a new request focuses the field as ever.
    w.keyboardInCard = false;
    target.request();
    QTRY_VERIFY(w.field->hasFocus());
}

void KeyboardControlsTest::sinkKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("call");
    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << none << "enterBody";
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "enterBody";
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "enterBody";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "enterBody";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "enterBody";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "clear";
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "down";
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "up";
    QTest::newRow("Ctrl+J") << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ControlModifier) << "down";
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << "up";
    QTest::newRow("Meta+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::MetaModifier) << "center";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier) << "focusSearch";
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << "";
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("letter") << int(Qt::Key_A) << none << "";
}

void KeyboardControlsTest::sinkKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, call);
    Window w;
    QVERIFY(w.show());
    w.sink->setFocus();
    QTest::keyClick(w.sink, Qt::Key(key), modifiers);
    QCOMPARE(w.takeCalls(), call.isEmpty() ? QStringList() : QStringList{call});
    // Tab never moves the focus out of the sink.
    QVERIFY(w.sink->hasFocus() || call.isEmpty());
}

void KeyboardControlsTest::inactiveSinkTakesNoKey()
{
    Window w;
    w.updateSink(false);
    QVERIFY(w.show());
    w.sink->setFocus();
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Up)})
        QTest::keyClick(w.sink, Qt::Key(key));
    QTest::keyClick(w.sink, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(w.takeCalls().isEmpty());
    QVERIFY(!w.sink->respondToVerticalMove(VerticalMove::down));
}

void KeyboardControlsTest::sinkFocusRetriesUntilShown()
{
    FocusTarget &target = FocusTarget::resultKeyboard();
    Window w;
    QVERIFY(w.show());
    w.sink->hide();
    target.request();
    // Shown again while the retries run: the request is carried out.
    QTimer::singleShot(60, w.sink, [&w] { w.sink->show(); });
    QTRY_VERIFY(w.sink->hasFocus());
    QVERIFY(!target.pendingFocusGeneration());

    // Hidden through every retry: the request stays pending and the next
    // registration carries it out.
    w.other->setFocus();
    w.sink->hide();
    target.request();
    QTest::qWait(7 * MainBoxResultKeyboardFocusView::focusRetryDelayMs + 100);
    QVERIFY(target.pendingFocusGeneration());
    w.sink->show();
    w.updateSink(true);
    QTRY_VERIFY(w.sink->hasFocus());
}

void KeyboardControlsTest::browserModeRules()
{
    MainBoxGlobalBrowser browser;
    QString filter = QStringLiteral("alpha");
    MainBoxFocusMode mode = MainBoxFocusMode::title;
    QStringList calls;
    auto update = [&] {
        MainBoxBrowserInputs inputs;
        inputs.filterText = {[&] { return filter; }, [&](const QString &text) { filter = text; }};
        inputs.focusMode = {[&] { return mode; }, [&](const MainBoxFocusMode &value) { mode = value; }};
        inputs.submitSearch = [&] { calls << QStringLiteral("submit"); };
        inputs.focusSearch = [&] { calls << QStringLiteral("focusSearch"); };
        inputs.moveResultUp = [&] { calls << QStringLiteral("up"); };
        inputs.moveResultDown = [&] { calls << QStringLiteral("down"); };
        browser.update(inputs);
    };
    update();
    // Outside the result list the sink neither moves nor holds keys.
    QVERIFY(!browser.keyboardSink()->isActive());
    QVERIFY(!browser.keyboardSink()->respondToVerticalMove(VerticalMove::down));

    mode = MainBoxFocusMode::resultList;
    update();
    QVERIFY(browser.keyboardSink()->respondToVerticalMove(VerticalMove::down));
    QCOMPARE(calls, QStringList{"down"});
    QCOMPARE(FocusTarget::resultKeyboard().pendingFocusGeneration(),
             std::optional(FocusTarget::resultKeyboard().focusGeneration()));
    // Meta+L in the field asks the result list to centre its row.
    const int recenter = browser.resultListRecenterRequest();
    QTest::keyClick(browser.searchField(), Qt::Key_L, Qt::MetaModifier);
    QCOMPARE(browser.resultListRecenterRequest(), recenter + 1);
    // Escape empties the filter and hands the keyboard to the field.
    QTest::keyClick(browser.keyboardSink(), Qt::Key_Escape);
    QCOMPARE(filter, QString());
    QCOMPARE(mode, MainBoxFocusMode::search);
    QCOMPARE(calls, (QStringList{"down", "focusSearch"}));
}

QTEST_MAIN(KeyboardControlsTest)
#include "tst_keyboard_controls.moc"
