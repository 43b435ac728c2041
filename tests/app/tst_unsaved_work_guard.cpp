/*
 * Checks that closing a window, quitting, or opening another vault asks first when a card or the
 * writing boards cannot be saved. Real windows run on temporary vaults, and a file size limit
 * makes the saves fail while it is in scope. The guard's question goes to a lambda that records
 * its text and returns the test's discard flag: false cancels, true goes on without the work. The
 * guard and the board session are shared across tests, so the answer is cleared after each one.
 * Question counts add up within a test, so an unchanged count means that the step asked nothing.
 */
#include "app/SecondaryWindowSessions.h"
#include "app/UnsavedWorkGuard.h"
#include "app/WorkbenchWindow.h"
#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/WritingAssemblySession.h"
#include "card/EditableCardBody.h"
#include "map/VaultMapSession.h"
#include "workbench/VaultCommands.h"
#include "workbench/Workbench.h"
#include "support/FakeDesktop.h"
#include "support/FileSizeLimit.h"
#include "support/TestCards.h"

#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Small enough that no card or board file can be written: a full disk.
constexpr rlim_t fullDisk = 64;

// Reads the single card in the vault from disk, past whatever the window holds in memory. An empty
// result can mean no card, several cards or a file that would not open.
QString cardText(const QTemporaryDir &vault)
{
    const QStringList cards = QDir(vault.filePath(QStringLiteral("cards"))).entryList(QDir::Files);
    if (cards.size() != 1)
        return QString();
    QFile card(vault.filePath(QStringLiteral("cards/")) + cards.first());
    return card.open(QIODevice::ReadOnly) ? QString::fromUtf8(card.readAll()) : QString();
}

// A watched window on a new empty vault, whose first load writes and
// selects a starter card; its body editor once shown, else none.
EditableCardBody *openStarterCard(const QTemporaryDir &vault, QPointer<WorkbenchWindow> &window,
    WorkbenchSessions *sessions = nullptr)
{
    QDir(vault.path()).mkpath(QStringLiteral("cards"));
    window = new WorkbenchWindow(vault.path(), sessions);
    UnsavedWorkGuard::shared().watchWindow(window);
    window->show();
    // The starter card arrives some time after show(), so this waits for an editor that also has
    // text; an editor that is still empty does not count.
    const bool shown = QTest::qWaitFor([&] {
        auto *body = window->findChild<EditableCardBody *>();
        return body && !body->draft().isEmpty();
    });
    return shown ? window->findChild<EditableCardBody *>() : nullptr;
}

// Appends to the draft through real key events, as a user would. The caret is moved to the end
// first, so the starter text stays whole in front of the words.
void typeAtTheEnd(EditableCardBody &body, const QString &words)
{
    body.editor()->textView()->setFocus();
    body.editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(body.editor()->textView(), words);
}

} // namespace

class UnsavedWorkGuardTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode points Qt's standard paths at separate test locations, away from the user's own
    // files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }
    // The answer lambdas capture locals of the test by reference, and the guard outlives them. Qt
    // Test runs cleanup also after a failed check has returned early, so no later question reaches
    // a dead variable.
    void cleanup() { UnsavedWorkGuard::shared().setAnswerForTesting({}); }

    void closingWithAnUnsavedCardAsks();
    void quitWithUnsavedBoardsAsks();
    void openingAnotherVaultWithUnsavedWorkAsks();
};

// Closes three times: cancelled on a full disk, with room again, and discarded on a full disk. The
// question count goes 1, 1, 2.
void UnsavedWorkGuardTest::closingWithAnUnsavedCardAsks()
{
    QStringList questions;
    bool discard = false;
    UnsavedWorkGuard::shared().setAnswerForTesting([&](const QString &question) {
        questions.append(question);
        return discard;
    });

    QTemporaryDir vault;
    QPointer<WorkbenchWindow> window;
    EditableCardBody *body = openStarterCard(vault, window);
    QVERIFY(body);
    {
        // The disk is full before the typing: whenever the autosave runs,
        // it fails.
        const FileSizeLimit limit(fullDisk);
        typeAtTheEnd(*body, QStringLiteral(" Closing words"));
        window->close();
    }
    // Cancel: the window stays with the text, which is not on disk.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(u"could not be saved") && questions[0].contains(u"start-here")
            && questions[0].contains(u"If you quit now"),
        qPrintable(questions[0]));
    // The QPointer turns null once the window is deleted, so it is tested before the window is
    // used.
    QVERIFY(window && window->isVisible());
    QVERIFY(body->draft().contains(u"Closing words"));
    QVERIFY(!cardText(vault).contains(u"Closing words"));

    // With room again the close saves the text and asks nothing.
    window->close();
    QTRY_VERIFY(!window);
    QCOMPARE(questions.size(), 1);
    QVERIFY(cardText(vault).contains(u"Closing words"));

    // Quit Anyway closes although the save fails.
    QTemporaryDir other;
    body = openStarterCard(other, window);
    QVERIFY(body);
    // Set before the close, because the guard reads the flag through the lambda at the moment it
    // asks.
    discard = true;
    {
        const FileSizeLimit limit(fullDisk);
        typeAtTheEnd(*body, QStringLiteral(" Lost words"));
        window->close();
        // The wait stays inside the block so that the limit holds until the window is gone; a late
        // save could otherwise still write the words.
        QTRY_VERIFY(!window);
    }
    QCOMPARE(questions.size(), 2);
    // An empty text would also pass the next check, so this first shows that the one card is there
    // and readable.
    QVERIFY(!cardText(other).isEmpty());
    QVERIFY(!cardText(other).contains(u"Lost words"));
}

// Here the unsaved work belongs to the shared board session and not to a window. The plain main
// window only shows whether the quit closed anything.
void UnsavedWorkGuardTest::quitWithUnsavedBoardsAsks()
{
    QTemporaryDir vault;
    WritingAssemblySession &boards = WritingAssemblySession::shared();
    boards.setVault(vault.path(), VaultIndex::empty());
    boards.waitForPersistence();
    QTRY_VERIFY(boards.vaultURL() == vault.path());
    QMainWindow other;
    UnsavedWorkGuard::shared().watchWindow(&other);
    other.show();

    QStringList questions;
    bool discard = false;
    UnsavedWorkGuard::shared().setAnswerForTesting([&](const QString &question) {
        questions.append(question);
        return discard;
    });
    // Declared outside any inner block, so it lasts to the end of the test and both quits meet the
    // full disk.
    const FileSizeLimit limit(fullDisk);
    boards.addCardToPool(placedCard("7", QStringLiteral("Seven")));
    // The save failure is reported later than the change, so the quit waits until the session
    // knows of it.
    QTRY_VERIFY(boards.saveFailure());

    // The quit tries the boards once more, then asks; Cancel closes nothing.
    UnsavedWorkGuard::shared().quit();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(u"writing-assemblies.json") && questions[0].contains(u"If you quit now"),
        qPrintable(questions[0]));
    QVERIFY(other.isVisible());

    discard = true;
    UnsavedWorkGuard::shared().quit();
    QCOMPARE(questions.size(), 2);
    QVERIFY(!other.isVisible());
    // The board file never came to exist, so the second quit did go on without saving.
    QVERIFY(!QFileInfo::exists(WritingAssemblyPersistence::boardFileURL(vault.path())));
}

// Opens a folder four times: the same vault, another one cancelled, that one with room again, and
// a third one discarded. The question count goes 0, 1, 1, 2.
void UnsavedWorkGuardTest::openingAnotherVaultWithUnsavedWorkAsks()
{
    QStringList questions;
    bool discard = false;
    UnsavedWorkGuard::shared().setAnswerForTesting([&](const QString &question) {
        questions.append(question);
        return discard;
    });

    // The boards follow the window's vault.
    WritingAssemblySession &boards = WritingAssemblySession::shared();
    SecondaryWindowSessions sessions(boards, VaultMapSession::shared());
    sessions.followWritingAssembly();
    QTemporaryDir vault;
    QTemporaryDir other;
    QDir(other.path()).mkpath(QStringLiteral("cards"));
    QPointer<WorkbenchWindow> window;
    EditableCardBody *body = openStarterCard(vault, window, &sessions);
    QVERIFY(body);
    auto panels = std::make_shared<FakePanels>();
    window->workbench().setDesktop(panels, std::make_shared<RecordingOpener>());
    // Queues the folder that the fake panel will answer with, then runs the real command. The
    // answer has to be queued before the command asks for it.
    const auto openVault = [&](const QString &folder) {
        panels->folderAnswers.append(folder);
        window->workbench().vaultCommands().openVault();
    };
    const auto openFolder = [&] { return window->workbench().state().vaultStatus().url; };
    // The session may still hold the vault of an earlier test. The card must be added only once
    // the boards belong to this window's vault.
    QTRY_VERIFY(boards.vaultURL() == vault.path());
    {
        const FileSizeLimit limit(fullDisk);
        typeAtTheEnd(*body, QStringLiteral(" Switching words"));
        boards.addCardToPool(placedCard("7", QStringLiteral("Seven")));
        QTRY_VERIFY(boards.saveFailure());

        // Opening the open vault again only reloads it: nothing is lost.
        openVault(vault.path());
        QCOMPARE(questions.size(), 0);

        // Cancel keeps the vault, the text and the boards.
        openVault(other.path());
        // One question covers both the card and the boards; the next check looks for both names in
        // its text.
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains(u"could not be saved") && questions[0].contains(u"start-here")
                && questions[0].contains(u"writing-assemblies.json")
                && questions[0].contains(u"If you open another vault now"),
            qPrintable(questions[0]));
        QCOMPARE(openFolder(), vault.path());
        QVERIFY(body->draft().contains(u"Switching words"));
        QVERIFY(boards.saveFailure());
    }

    // With room again the switch first saves the text and the boards and
    // asks nothing.
    openVault(other.path());
    // The flag is still false here, so a question would have raised the count to 2 and cancelled
    // the switch.
    QCOMPARE(questions.size(), 1);
    QCOMPARE(openFolder(), other.path());
    QVERIFY(cardText(vault).contains(u"Switching words"));
    QVERIFY(QFileInfo::exists(WritingAssemblyPersistence::boardFileURL(vault.path())));

    // Open Anyway goes on to the other vault without the text.
    QTemporaryDir third;
    // The condition looks the editor up again on each try, since the switch may replace the old
    // one. Text without the earlier words shows that the new vault's starter card has arrived.
    QTRY_VERIFY((body = window->findChild<EditableCardBody *>()) && !body->draft().isEmpty()
        && !body->draft().contains(u"Switching words"));
    discard = true;
    {
        const FileSizeLimit limit(fullDisk);
        typeAtTheEnd(*body, QStringLiteral(" Lost words"));
        openVault(third.path());
    }
    QCOMPARE(questions.size(), 2);
    QCOMPARE(openFolder(), third.path());
    // The QPointer does not own the window. It is closed and waited for here, before the sessions
    // object it was given and the temporary folders go out of scope.
    window->close();
    QTRY_VERIFY(!window);
}

QTEST_MAIN(UnsavedWorkGuardTest)
#include "tst_unsaved_work_guard.moc"
