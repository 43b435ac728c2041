#include "card/EditableCardTitle.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// Plays the pane: hands the field its inputs and records what it asks for.
// A second field beside it takes the keyboard when editing is to end.
class Host {
public:
    explicit Host(const QString &title = QStringLiteral("Old"), int focusToken = 0, bool autoFocus = false)
    {
        inputs.title = title;
        inputs.accessibilityIdentifier = QStringLiteral("mainBox.unplacedTitle");
        inputs.focusToken = focusToken;
        inputs.autoFocus = autoFocus;
        inputs.canFocus = [this] {
            ++canFocusAsked;
            return mayFocus;
        };
        // The pane's request ends once served, as the workbench's does.
        inputs.consumeAutoFocus = [this] {
            ++consumed;
            inputs.autoFocus = false;
        };
        inputs.submit = [this] { ++submits; };
        inputs.tab = [this] { ++tabs; };
        inputs.onFocus = [this] { ++focusReports; };
        inputs.save = [this](const QString &text) { saves.append(text); };
        auto *layout = new QVBoxLayout(&window);
        // First in the focus chain: the window's first focus is not the title's.
        other = new QLineEdit(&window);
        field = new EditableCardTitle(inputs, &window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void update() { field->update(inputs); }
    void beginEditing()
    {
        field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasFocus());
    }
    void type(const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void endEditing()
    {
        other->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!field->hasFocus());
    }
    // Lets the deferred steps of one turn run.
    static void nextTurn() { QTest::qWait(20); }

    QWidget window;
    EditableCardTitle::Inputs inputs;
    EditableCardTitle *field = nullptr;
    QLineEdit *other = nullptr;
    bool mayFocus = true;
    int canFocusAsked = 0;
    int consumed = 0;
    int submits = 0;
    int tabs = 0;
    int focusReports = 0;
    QStringList saves;
};

} // namespace

class CardTitleTest final : public QObject {
    Q_OBJECT

private slots:
    void commitTable_data();
    void commitTable();
    void aTitleFromOutsideNeverReplacesTheTextBeingEdited();
    void aTitleFromOutsideStandsOverAFieldLeftAsItWas_data();
    void aTitleFromOutsideStandsOverAFieldLeftAsItWas();
    void theFieldsOwnSaveComingBackChangesNothing();
    void aVetoedFocusTokenIsNotTriedAgain();
    void aNewFieldWithATokenMakesExactlyOneAttempt();
    void autoFocusSelectsTheTitleAndIsConsumedOnce();
    void aTabDoesNotCutALongTitleShort();
};

// How the edit is committed: a key in the field, then (optionally) the end
// of editing by the keyboard moving elsewhere.
enum class Commit { returnKey, altReturn, enterKey, tab, backtab, endEditing };
Q_DECLARE_METATYPE(Commit)

void CardTitleTest::commitTable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Commit>("commit");
    QTest::addColumn<bool>("thenEndEditing");
    QTest::addColumn<QStringList>("saves");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<int>("submits");
    QTest::addColumn<int>("tabs");

    const QStringList none;
    const QStringList renamed{QStringLiteral("New")};
    QTest::newRow("Return saves the trimmed title; the blanks stay shown, and the end saves no more")
        << "  New  " << Commit::returnKey << true << renamed << "  New  " << 1 << 0;
    QTest::newRow("Alt+Return is Return") << "New" << Commit::altReturn << false << renamed << "New" << 1 << 0;
    QTest::newRow("keypad Enter is Return") << "New" << Commit::enterKey << false << renamed << "New" << 1 << 0;
    QTest::newRow("Return on the unchanged title only submits") << "Old" << Commit::returnKey << false << none << "Old"
                                                               << 1 << 0;
    QTest::newRow("a blank title by Return saves nothing and keeps the blank while editing")
        << "   " << Commit::returnKey << false << none << "   " << 1 << 0;
    QTest::newRow("a blank title shows the saved one once editing ends")
        << "   " << Commit::returnKey << true << none << "Old" << 1 << 0;
    QTest::newRow("the end of editing trims and shows the trimmed title")
        << "  New  " << Commit::endEditing << false << renamed << "New" << 0 << 0;
    QTest::newRow("Tab commits and moves on once; the later end saves no more")
        << "New" << Commit::tab << true << renamed << "New" << 0 << 1;
    QTest::newRow("Shift+Tab is left to the focus chain: it commits without tab")
        << "New" << Commit::backtab << false << renamed << "New" << 0 << 0;
}

void CardTitleTest::commitTable()
{
    QFETCH(QString, typed);
    QFETCH(Commit, commit);
    QFETCH(bool, thenEndEditing);

    Host host;
    host.beginEditing();
    host.type(typed);
    switch (commit) {
    case Commit::returnKey: QTest::keyClick(host.field, Qt::Key_Return); break;
    case Commit::altReturn: QTest::keyClick(host.field, Qt::Key_Return, Qt::AltModifier); break;
    case Commit::enterKey: QTest::keyClick(host.field, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Commit::tab: QTest::keyClick(host.field, Qt::Key_Tab); break;
    case Commit::backtab: QTest::keyClick(host.field, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Commit::endEditing: host.endEditing(); break;
    }
    Host::nextTurn();
    if (commit == Commit::returnKey || commit == Commit::altReturn || commit == Commit::tab) {
        // The key ends nothing: the keyboard stays in the title.
        QVERIFY(host.field->hasFocus());
    }
    if (thenEndEditing)
        host.endEditing();
    Host::nextTurn();

    QTEST(host.saves, "saves");
    QTEST(host.field->text(), "shownAfter");
    QTEST(host.submits, "submits");
    QTEST(host.tabs, "tabs");
}

void CardTitleTest::aTitleFromOutsideNeverReplacesTheTextBeingEdited()
{
    Host host;
    host.beginEditing();
    host.type(QStringLiteral("Typed"));
    host.inputs.title = QStringLiteral("Renamed elsewhere");
    host.update();
    QCOMPARE(host.field->text(), QStringLiteral("Typed"));
    QCOMPARE(host.field->lastSavedTitle(), QStringLiteral("Renamed elsewhere"));
    // Ending the edit writes the shown text back, and it differs.
    host.endEditing();
    QCOMPARE(host.saves, QStringList{QStringLiteral("Typed")});

    // Not editing: the next title is shown at once.
    host.inputs.title = QStringLiteral("Third");
    host.update();
    QCOMPARE(host.field->text(), QStringLiteral("Third"));
}

void CardTitleTest::aTitleFromOutsideStandsOverAFieldLeftAsItWas_data()
{
    QTest::addColumn<bool>("typedAndUndone");
    QTest::addColumn<Commit>("commit");
    QTest::newRow("focused, nothing typed, editing ends") << false << Commit::endEditing;
    QTest::newRow("focused, nothing typed, Return") << false << Commit::returnKey;
    QTest::newRow("typed, then undone, editing ends") << true << Commit::endEditing;
}

void CardTitleTest::aTitleFromOutsideStandsOverAFieldLeftAsItWas()
{
    // The field still shows the title it was focused with: writing that
    // back would silently undo the rename another program made meanwhile.
    QFETCH(bool, typedAndUndone);
    QFETCH(Commit, commit);
    Host host;
    host.beginEditing();
    if (typedAndUndone)
        host.type(QStringLiteral("Typed"));
    host.inputs.title = QStringLiteral("Renamed elsewhere");
    host.update();
    if (typedAndUndone) {
        QTest::keyClick(host.field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(host.field->text(), QStringLiteral("Old"));
    }
    if (commit == Commit::returnKey)
        QTest::keyClick(host.field, Qt::Key_Return);
    else
        host.endEditing();
    Host::nextTurn();
    QCOMPARE(host.submits, commit == Commit::returnKey ? 1 : 0);
    QCOMPARE(host.saves, QStringList());
    QCOMPARE(host.field->text(), QStringLiteral("Renamed elsewhere"));
    QCOMPARE(host.field->draft(), QStringLiteral("Renamed elsewhere"));
}

void CardTitleTest::theFieldsOwnSaveComingBackChangesNothing()
{
    Host host;
    host.beginEditing();
    host.type(QStringLiteral("New"));
    QTest::keyClick(host.field, Qt::Key_Return);
    // The user goes on typing before the save comes back.
    QTest::keyClicks(host.field, QStringLiteral("er"));
    host.inputs.title = QStringLiteral("New");
    host.update();
    QCOMPARE(host.field->text(), QStringLiteral("Newer"));
    QCOMPARE(host.field->draft(), QStringLiteral("Newer"));
    host.endEditing();
    QCOMPARE(host.saves, (QStringList{QStringLiteral("New"), QStringLiteral("Newer")}));
}

void CardTitleTest::aVetoedFocusTokenIsNotTriedAgain()
{
    Host host;
    host.mayFocus = false;
    host.other->setFocus();
    host.inputs.focusToken = 1;
    host.update();
    Host::nextTurn();
    QCOMPARE(host.canFocusAsked, 1);
    QVERIFY(!host.field->hasFocus());

    // The same token again, now allowed: no second attempt.
    host.mayFocus = true;
    host.update();
    Host::nextTurn();
    QCOMPARE(host.canFocusAsked, 1);
    QVERIFY(!host.field->hasFocus());

    // A new token is a new request.
    host.inputs.focusToken = 2;
    host.update();
    QTRY_VERIFY(host.field->hasFocus());
    QCOMPARE(host.field->selectedText(), QStringLiteral("Old"));
    QVERIFY(host.focusReports > 0);
}

void CardTitleTest::aNewFieldWithATokenMakesExactlyOneAttempt()
{
    Host host(QStringLiteral("Old"), 5);
    Host::nextTurn();
    host.update();
    host.update();
    Host::nextTurn();
    QCOMPARE(host.canFocusAsked, 1);
    QVERIFY(host.field->hasFocus());
    QCOMPARE(host.consumed, 0);
}

void CardTitleTest::autoFocusSelectsTheTitleAndIsConsumedOnce()
{
    Host host(QStringLiteral("Old"), 0, true);
    // Several updates in one turn schedule one attempt.
    host.update();
    host.update();
    QTRY_VERIFY(host.field->hasFocus());
    Host::nextTurn();
    QCOMPARE(host.consumed, 1);
    QCOMPARE(host.field->selectedText(), QStringLiteral("Old"));

    // Vetoed: dropped, not consumed; a later update with the request still
    // standing schedules it again.
    Host vetoed;
    vetoed.mayFocus = false;
    vetoed.inputs.autoFocus = true;
    vetoed.update();
    Host::nextTurn();
    QCOMPARE(vetoed.canFocusAsked, 1);
    QCOMPARE(vetoed.consumed, 0);
    vetoed.mayFocus = true;
    vetoed.update();
    QTRY_COMPARE(vetoed.consumed, 1);
}

// Out of editing, a title too long for the field ends in "…" and its tab
// is drawn as a blank; measured as a tab stop, it cut the title several
// words before the field's end.
void CardTitleTest::aTabDoesNotCutALongTitleShort()
{
    const QString words = QStringLiteral("word ").repeated(40);
    const auto shownAt400 = [](Host &host) {
        host.window.resize(400, host.window.height());
        QCoreApplication::processEvents();
        return host.field->shownText();
    };
    Host blank(QStringLiteral("Chapter: ") + words);
    Host tab(QStringLiteral("Chapter:\t") + words);
    const QString expected = shownAt400(blank);
    QVERIFY(expected.endsWith(QChar(0x2026)));
    QCOMPARE(shownAt400(tab), expected);
}

QTEST_MAIN(CardTitleTest)
#include "tst_card_title.moc"
