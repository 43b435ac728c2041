/*
 * Checks the confirmation dialogs and the vault health sheet from the state's side. A test writes
 * a candidate or a flag into WorkbenchState, the presentations object hears the state's change
 * signal, and the test reads the dialog or sheet that results. Answers travel back the other way:
 * confirming runs a recording callback, and closing clears what the state held. Every widget test
 * builds its own fixture, so no calls or candidates carry over from one data row to the next.
 */
#include "app/WorkbenchPresentations.h"
#include "support/ShownText.h"
#include "vault/views/VaultHealthCheckSheet.h"

#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::shownText;

namespace {

// Member order matters: presentations is built from window, state and callbacks that fill calls,
// so it comes last and is destroyed first. The callbacks hold this, so a Presented has to stay
// where it was built.
struct Presented {
    QWidget window;
    WorkbenchState state{std::nullopt};
    // One entry per callback, action and title together, such as "delete:Loose idea". A single
    // comparison thus shows which callback ran, for which note and how often.
    QStringList calls;
    // The fourth callback drops its text, so an empty calls list says nothing about it.
    WorkbenchPresentations presentations{&window, state,
        {[this](const UnplacedCard &note) { calls.append(QStringLiteral("delete:") + note.title); },
            [this](const PendingLiteratureNote &note) { calls.append(QStringLiteral("discard:") + note.title); },
            [this] { calls.append(QStringLiteral("checkAgain")); }, [](const QString &) {}}};

    Presented()
    {
        // The tests never call update() themselves. Both objects live in one thread, so it runs
        // inside the emit, and a test can ask for the dialog right after the setter.
        QObject::connect(&state, &WorkbenchState::changed, &presentations, &WorkbenchPresentations::update);
        window.resize(900, 700);
        window.show();
    }
};

// The path is only text and no file is written, so a title may hold what a file name could not,
// such as the slash in "</b>".
UnplacedCard inboxNote(const QString &title)
{
    UnplacedCard note;
    note.id = QStringLiteral("/vault/cards/") + title + QStringLiteral(".md");
    note.title = title;
    return note;
}

// Gives the same id as inboxNote() for the same title; only the type and the setter that takes it
// tell the two apart.
PendingLiteratureNote pendingNote(const QString &title)
{
    PendingLiteratureNote note;
    note.id = QStringLiteral("/vault/cards/") + title + QStringLiteral(".md");
    note.title = title;
    return note;
}

} // namespace

class WorkbenchPresentationsTest : public QObject {
    Q_OBJECT

private slots:
    // Moves QStandardPaths' writable locations to test folders, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void titlesNameTheNote();
    void confirmationActsOnTheStoredNote_data();
    void confirmationActsOnTheStoredNote();
    void confirmationShowsTheTitleAsWritten();
    void healthSheetShowsWhilePresented();
};

void WorkbenchPresentationsTest::titlesNameTheNote()
{
    QCOMPARE(inboxDeletionTitle(std::nullopt), QStringLiteral("Delete Inbox Note?"));
    QCOMPARE(inboxDeletionTitle(inboxNote(QStringLiteral("Loose idea"))), QStringLiteral("Delete \"Loose idea\"?"));
    QCOMPARE(pendingDiscardTitle(std::nullopt), QStringLiteral("Discard Pending Source?"));
    QCOMPARE(pendingDiscardTitle(pendingNote(QStringLiteral("On notes"))), QStringLiteral("Discard \"On notes\"?"));
    // A line feed kept in a title would break the question in the middle of
    // the name.
    QCOMPARE(inboxDeletionTitle(inboxNote(QStringLiteral("Knots\nand ropes"))),
        QStringLiteral("Delete \"Knots and ropes\"?"));
    // Each of the two characters turns into a space of its own, so "\r\n" leaves two spaces rather
    // than one.
    QCOMPARE(pendingDiscardTitle(pendingNote(QStringLiteral("On\r\nnotes"))), QStringLiteral("Discard \"On  notes\"?"));
}

void WorkbenchPresentationsTest::confirmationActsOnTheStoredNote_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("answer"); // confirm, cancel or escape
    // The whole recording expected: a second call or the wrong callback fails the row too.
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("delete") << false << "confirm" << QStringList{"delete:Loose idea"};
    QTest::newRow("delete cancelled") << false << "cancel" << QStringList{};
    QTest::newRow("delete closed") << false << "escape" << QStringList{};
    QTest::newRow("discard") << true << "confirm" << QStringList{"discard:Loose idea"};
    QTest::newRow("discard cancelled") << true << "cancel" << QStringList{};
}

void WorkbenchPresentationsTest::confirmationActsOnTheStoredNote()
{
    QFETCH(bool, pending);
    QFETCH(QString, answer);
    QFETCH(QStringList, calls);

    Presented presented;
    const QString title = QStringLiteral("Loose idea");
    if (pending)
        presented.state.setPendingLiteratureDeletionCandidate(pendingNote(title));
    else
        presented.state.setInboxDeletionCandidate(inboxNote(title));
    // A QPointer turns null if closing deletes the dialog, so the wait further down can accept
    // either a hidden or a deleted one.
    QPointer<QMessageBox> dialog = pending ? presented.presentations.pendingDiscardDialog()
                                  : presented.presentations.inboxDeletionDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->text(), pending ? QStringLiteral("Discard \"Loose idea\"?") : QStringLiteral("Delete \"Loose idea\"?"));
    QVERIFY(dialog->informativeText().contains(QStringLiteral("Restore is manual")));
    // Return must not destroy anything: the default is "Cancel".
    QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Cancel"));

    if (answer == QLatin1String("confirm"))
        dialog->findChild<QPushButton *>(dialog->objectName() + QStringLiteral(".confirm"))->click();
    else if (answer == QLatin1String("cancel"))
        dialog->findChild<QPushButton *>(dialog->objectName() + QStringLiteral(".cancel"))->click();
    else
        QTest::keyClick(dialog, Qt::Key_Escape);

    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(presented.calls, calls);
    // However it closed, the candidate is gone.
    QVERIFY(!presented.state.inboxDeletionCandidate());
    QVERIFY(!presented.state.pendingLiteratureDeletionCandidate());
}

void WorkbenchPresentationsTest::confirmationShowsTheTitleAsWritten()
{
    // A title that reads as HTML is still shown letter for letter: not bold,
    // no tag swallowed, the ampersand kept.
    Presented presented;
    // So is "[*]", which Qt otherwise takes out of a window title.
    const QString title = QStringLiteral("<b>Draft</b> of <div> & co [*]");
    presented.state.setInboxDeletionCandidate(inboxNote(title));
    QPointer<QMessageBox> dialog = presented.presentations.inboxDeletionDialog();
    QVERIFY(dialog);
    const QString shown = QStringLiteral("Delete \"") + title + QStringLiteral("\"?");
    QCOMPARE(shownText(dialog.data()), shown);
    QTRY_VERIFY(dialog->windowHandle());
    // Read from the native window on purpose: windowTitle() returns the text as it was set, even
    // where Qt has taken "[*]" out of the title on screen.
    QCOMPARE(dialog->windowHandle()->title(), shown);
    dialog->close();
}

// Follows the sheet through one check, from "checking" to a report to closed. The empty calls list
// at the end shows that neither opening nor closing it asked for another check.
void WorkbenchPresentationsTest::healthSheetShowsWhilePresented()
{
    Presented presented;
    presented.state.setVaultHealthCheckPresented(true);
    presented.state.setCheckingVaultHealth(true);
    // Read again after reject(), so the test counts on closing to hide the sheet, not delete it.
    VaultHealthCheckSheet *sheet = presented.presentations.healthCheckSheet();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->headerAccessibilityValue(), QStringLiteral("checking"));

    // The report is stored before the flag drops, so the check never looks finished while its
    // report is still to come.
    presented.state.setVaultHealthReport(makeNoVaultHealthReport(QDateTime::currentDateTimeUtc()));
    presented.state.setCheckingVaultHealth(false);
    QVERIFY(sheet->headerAccessibilityValue() != QLatin1String("checking"));

    // Closing the sheet is the only way it stops being presented.
    sheet->reject();
    QTRY_VERIFY(!sheet->isVisible());
    QVERIFY(!presented.state.isVaultHealthCheckPresented());
    QVERIFY(presented.calls.isEmpty());
}

QTEST_MAIN(WorkbenchPresentationsTest)
#include "tst_workbench_presentations.moc"
