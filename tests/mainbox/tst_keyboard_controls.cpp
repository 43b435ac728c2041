#include "mainbox/MainBoxGlobalBrowser.h"
#include "workbench/FocusTarget.h"

#include "support/KeyArrivals.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using sarvinel::testing::KeyArrivals;

namespace {

// What the field and the sink called, in order.
struct Calls {
    QStringList log;
    Action<> record(const QString &name)
    {
        return [this, name] { log << name; };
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
                       calls.record(QStringLiteral("up")), calls.record(QStringLiteral("down")),
                       [this] { return keyboardInCard; }});
    }

    void updateSink(bool active)
    {
        sink->update({active, calls.record(QStringLiteral("up")), calls.record(QStringLiteral("down"))});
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
    void typingMirrorsTheTextWithoutMovingTheCaret();
    void fieldKeepsOnlyItsArrows();
    void searchFocusRequestsFollowTheLatestGeneration();
    void searchFocusRequestsLeaveTheKeyboardInTheCard();
    void sinkMovesOnlyWhileActive();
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

// The keys that open, clear or centre are the workbench's, decoded by its
// key monitor: the field keeps only Up and Down.
void KeyboardControlsTest::fieldKeepsOnlyItsArrows()
{
    Window w;
    QVERIFY(w.show());
    w.text = QStringLiteral("query");
    w.updateField();
    w.field->setFocus();
    // Up and Down move the caret until the result list owns the keyboard.
    w.field->setCursorPosition(2);
    QTest::keyClick(w.field, Qt::Key_Down);
    QCOMPARE(w.field->cursorPosition(), 5);
    QTest::keyClick(w.field, Qt::Key_Up, Qt::KeypadModifier);
    QCOMPARE(w.field->cursorPosition(), 0);
    w.ownsKeyboard = true;
    KeyArrivals arrivals(w.field);
    QTest::keyClick(w.field, Qt::Key_Up);
    QVERIFY(w.field->respondToVerticalMove(VerticalMove::down));
    QTest::keyClick(w.field, Qt::Key_Return);
    QTest::keyClick(w.field, Qt::Key_Escape);
    QCOMPARE(w.takeCalls(), (QStringList{"up", "down"}));
    QCOMPARE(w.field->text(), QStringLiteral("query"));
    // Return and Escape reached the field and went on to the window.
    QCOMPARE(arrivals.take(), (QStringList{"Up kept", "Return passed on", "Esc passed on"}));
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

void KeyboardControlsTest::sinkMovesOnlyWhileActive()
{
    Window w;
    QVERIFY(w.show());
    w.sink->setFocus();
    QVERIFY(w.sink->respondToVerticalMove(VerticalMove::up));
    QCOMPARE(w.takeCalls(), QStringList{"up"});
    w.updateSink(false);
    QVERIFY(!w.sink->respondToVerticalMove(VerticalMove::down));
    QVERIFY(w.takeCalls().isEmpty());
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
}

QTEST_MAIN(KeyboardControlsTest)
#include "tst_keyboard_controls.moc"
