/*
 * Runs vault and bibliography commands on a real Workbench, then checks its state, the remembered
 * setting and the files on disk. A test queues the answers its fake panels will give, runs the
 * command, and waits where the work ends after the call has returned; one test uses the real
 * dialogs instead. EmptyWorkbench starts without a vault, TestWorkbench with a small one loaded,
 * and two tests build a Workbench on a folder they prepared. The health check and the export can
 * be swapped for a function of the test's own, to make them fail, wait or report on demand.
 */
#include "platform/BackgroundWorkPool.h"
#include "support/TemporaryHome.h"
#include "support/TestWorkbench.h"

#include "vault/VaultSession.h"
#include "vault/health/VaultHealthCheck.h"
#include "workbench/BibliographyExportCommands.h"
#include "workbench/VaultCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMutex>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Reads the setting through a fresh QSettings. A missing key gives nullopt, which the tests can
// tell from a key that holds an empty string.
std::optional<QString> remembered()
{
    const QVariant value = QSettings().value(QLatin1String(rememberedVaultSettingsKey));
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

// A workbench opened on no vault at all.
struct EmptyWorkbench {
    // The workbench shares these fakes, so a test can queue answers and read what was shown
    // through the same objects while commands run.
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    Workbench workbench{std::nullopt};
    EmptyWorkbench() { workbench.setDesktop(panels, opener); }
    // Gives an empty string when there is no error, so a test can state "no error" as a comparison
    // that prints the unexpected message when it fails.
    QString errorMessage() const
    {
        const auto &error = workbench.state().cardError();
        return error ? error->message : QString();
    }
};

// Waits until the folder is the open, readable vault, then lets background work run out and gives
// the event loop 50 ms to deliver what that work queued. For a folder that is open already the
// first wait passes at once, and the later two cover the new load.
void waitForLoadOf(Workbench &workbench, const QString &folder)
{
    QTRY_VERIFY_WITH_TIMEOUT(workbench.state().vaultStatus().url == folder && workbench.state().vaultStatus().isReadable,
        10000);
    backgroundWorkPool()->waitForDone();
    QTest::qWait(50);
}

} // namespace

class VaultCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and each data row. The tests that expect nothing remembered
    // depend on it, since others store a vault path in the same settings.
    void init() { QSettings().clear(); }

    void createVaultLoadsTheStarterCardAndRemembersIt();
    void createVaultOnAFolderWithContentLoadsNothing();
    void createTutorialVaultShowsTheVaultTab();
    void cancelledPanelsEndSilently();
    void newVaultPanelsStartBesideTheOpenVault_data();
    void newVaultPanelsStartBesideTheOpenVault();
    void openVaultLoadsAndRemembers();
    void leavingTheOpenVaultAsksFirst_data();
    void leavingTheOpenVaultAsksFirst();
    void commandsThatNeedAVault_data();
    void commandsThatNeedAVault();
    void revealVaultShowsTheFolder();
    void reloadKeepsTheSelectionAndScrollsToIt();
    void healthCheckWithoutVaultReportsAtOnce();
    void healthCheckStoresTheReport();
    void failedHealthCheckTellsTheSheetWhy();
    void healthCheckKeepsOnlyTheLatestReport();

    void chooseBibliographyStoresTheLocation_data();
    void chooseBibliographyStoresTheLocation();
    void physicalExportHandsOverTheChoices();
    void physicalExportFailures_data();
    void physicalExportFailures();
    void physicalExportShowsProgressAndCancels();
    void physicalExportWritesTheBox();
};

void VaultCommandsTest::createVaultLoadsTheStarterCardAndRemembersIt()
{
    EmptyWorkbench window;
    QTemporaryDir parent;
    const QString folder = parent.path() + QStringLiteral("/New Vault");
    QDir().mkpath(folder);
    // A folder holding nothing but this file still counts as empty for a new vault; notes.txt in
    // the next test does not.
    write(folder + QStringLiteral("/.DS_Store"), "x");
    window.panels->folderAnswers = {folder};

    window.workbench.vaultCommands().createVault();
    QCOMPARE(window.panels->shown.first().title, QStringLiteral("Create Duduradiduza Vault"));
    QCOMPARE(window.panels->shown.first().prompt, QStringLiteral("Create Vault"));
    waitForLoadOf(window.workbench, folder);

    const WorkbenchState &state = window.workbench.state();
    // The new vault holds one card, which has no place yet. It is selected by its unplaced ID,
    // built from the card's own id rather than from a file path.
    QCOMPARE(state.vaultIndex().unplacedCards().size(), 1);
    QCOMPARE(state.selectedCardFieldItemID(),
        std::optional(CardFieldItem::ID::unplaced(state.vaultIndex().unplacedCards().first().id)));
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::nearby);
    QCOMPARE(remembered(), std::optional(folder));
    QCOMPARE(window.errorMessage(), QString());
}

void VaultCommandsTest::createVaultOnAFolderWithContentLoadsNothing()
{
    EmptyWorkbench window;
    QTemporaryDir folder;
    write(folder.path() + QStringLiteral("/notes.txt"), "mine");
    window.panels->folderAnswers = {folder.path()};

    window.workbench.vaultCommands().createVault();
    // The refusal arrives after the command has returned, so the test waits for the message before
    // looking at anything else.
    QTRY_VERIFY(!window.errorMessage().isEmpty());
    QVERIFY2(window.errorMessage().startsWith(QStringLiteral("Could not create vault: ")), qPrintable(window.errorMessage()));
    QVERIFY(window.errorMessage().endsWith(
        QStringLiteral(" is not empty. Choose or create an empty folder for a new vault.")));
    QCOMPARE(window.workbench.state().vaultStatus().url, std::nullopt);
    QCOMPARE(remembered(), std::nullopt);
    // The listing includes hidden entries, so a half-made vault would show up even if it had left
    // nothing but dot files beside the user's own note.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("notes.txt")});
}

void VaultCommandsTest::createTutorialVaultShowsTheVaultTab()
{
    EmptyWorkbench window;
    QTemporaryDir parent;
    const QString folder = parent.path() + QStringLiteral("/Duduradiduza Tutorial Vault");
    // This command asks with a save panel, not a folder panel: the user names a folder that does
    // not exist yet. The second value is the check box's answer, and here the panel offers no
    // check box.
    window.panels->saveAnswers = {SavePanelAnswer{folder, false}};

    window.workbench.vaultCommands().createTutorialVault();
    const SavePanelRequest &request = window.panels->saveRequests.first();
    QCOMPARE(request.texts.title, QStringLiteral("Create Tutorial Demo Vault"));
    QCOMPARE(request.proposedName, QStringLiteral("Duduradiduza Tutorial Vault"));
    QCOMPARE(request.checkBoxTitle, std::nullopt);
    waitForLoadOf(window.workbench, folder);

    const WorkbenchState &state = window.workbench.state();
    QVERIFY(!state.vaultIndex().cards().isEmpty());
    // Unlike a plain new vault, the tutorial opens with no card selected and with the vault tab in
    // front.
    QCOMPARE(state.selectedCardFieldItemID(), std::nullopt);
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::vault);
    QCOMPARE(remembered(), std::optional(folder));
}

// No answers are queued, so the five panels come back cancelled. The workbench has a vault open,
// because the two bibliography commands would otherwise stop with an error before showing a panel.
void VaultCommandsTest::cancelledPanelsEndSilently()
{
    TestWorkbench window;
    const VaultStatus before = window.state().vaultStatus();
    Workbench &workbench = *window.workbench;
    workbench.vaultCommands().createVault();
    workbench.vaultCommands().createTutorialVault();
    workbench.vaultCommands().openVault();
    workbench.bibliographyExportCommands().chooseBibliography();
    workbench.bibliographyExportCommands().exportPhysicalDuduradiduza();
    window.settle();
    // Counting the panels proves that each command got as far as asking; without it, a command
    // that did nothing at all would pass the checks below.
    QCOMPARE(window.panels->shown.size(), 5);
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.state().vaultStatus(), before);
    // The fixture's own vault was opened without being remembered, so a value here could come only
    // from one of the cancelled commands.
    QCOMPARE(remembered(), std::nullopt);
    QVERIFY(!QFileInfo::exists(window.path(QStringLiteral(".duduradiduza/bibliography-path.txt"))));
}

void VaultCommandsTest::newVaultPanelsStartBesideTheOpenVault_data()
{
    QTest::addColumn<bool>("tutorial");
    QTest::addColumn<bool>("hasDocuments");
    QTest::addColumn<bool>("startsInDocuments");
    // A plain new vault starts beside the open one even though a documents folder exists. The
    // tutorial prefers the documents folder and falls back to the open vault's parent when there
    // is none, as the next two rows show.
    QTest::newRow("create vault") << false << true << false;
    QTest::newRow("tutorial") << true << true << true;
    QTest::newRow("tutorial without documents") << true << false << false;
}

void VaultCommandsTest::newVaultPanelsStartBesideTheOpenVault()
{
    QFETCH(bool, tutorial);
    QFETCH(bool, hasDocuments);
    QFETCH(bool, startsInDocuments);
    // Stands in for the user's home while the test runs, so the documents folder can be removed
    // for the row that needs it missing.
    const TemporaryHome home;
    if (!hasDocuments)
        QVERIFY(QDir(home.documents()).removeRecursively());
    QTemporaryDir parent;
    const QString vault = parent.filePath(QStringLiteral("Vault"));
    write(vault + QStringLiteral("/cards/1--one.md"), placedCardFileText(QStringLiteral("1"), QStringLiteral("One")));
    // The application's own dialogs, which open in the vault unless told otherwise.
    Workbench workbench(vault);
    // The open vault is what the start folder is worked out from, so it has to be loaded before a
    // dialog is shown.
    workbench.loadVault(vault, std::nullopt);
    waitForLoadOf(workbench, vault);

    std::optional<QString> shownIn;
    QTimer watcher;
    // The dialog is modal and keeps the command from returning, so the test looks at it from a
    // timer that fires in the dialog's own event loop. It notes the folder and rejects the dialog;
    // without that the command would wait for a user.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shownIn = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    watcher.start(10);
    if (tutorial)
        workbench.vaultCommands().createTutorialVault();
    else
        workbench.vaultCommands().createVault();
    watcher.stop();
    // If no dialog was seen, shownIn is still empty and the comparison fails. Both sides are
    // absolute paths, so differences in spelling do not count.
    QCOMPARE(shownIn, std::optional(QDir(startsInDocuments ? home.documents() : parent.path()).absolutePath()));
}

void VaultCommandsTest::openVaultLoadsAndRemembers()
{
    TestWorkbench other;
    EmptyWorkbench window;
    // One answer for each of the two times the vault is opened below.
    window.panels->folderAnswers = {other.vault(), other.vault()};

    window.workbench.vaultCommands().openVault();
    QCOMPARE(window.panels->shown.first().title, QStringLiteral("Open Duduradiduza Vault"));
    waitForLoadOf(window.workbench, other.vault());
    QCOMPARE(window.workbench.state().vaultIndex().cards().size(), 2);
    QCOMPARE(remembered(), std::optional(other.vault()));

    // The open folder again: a new load of it, remembered again.
    QSettings().clear();
    // The setting was cleared and the generation noted so that the second opening leaves traces of
    // its own. Comparing the folder alone would prove nothing, as it is the same one.
    const VaultReloadGeneration before = window.workbench.state().reloadGeneration();
    window.workbench.vaultCommands().openVault();
    // Checked before any waiting: the new generation is set within the call, and the vault stays
    // readable while it is being loaded again.
    QVERIFY(!(window.workbench.state().reloadGeneration() == before));
    QVERIFY(window.workbench.state().vaultStatus().isReadable);
    QCOMPARE(remembered(), std::optional(other.vault()));
    // Lets the second load finish before the workbench and the folder it reads are torn down.
    backgroundWorkPool()->waitForDone();
    QTest::qWait(50);
}

void VaultCommandsTest::leavingTheOpenVaultAsksFirst_data()
{
    QTest::addColumn<int>("command");
    // The numbers choose the command in the test's run function, and with it what is prepared on
    // disk beforehand.
    QTest::newRow("Open Vault") << 0;
    QTest::newRow("Create Vault") << 1;
    QTest::newRow("Create Tutorial Demo Vault") << 2;
}

// The window's owner is asked once a folder is chosen; while it says no,
// the open vault stays and nothing is created.
void VaultCommandsTest::leavingTheOpenVaultAsksFirst()
{
    QFETCH(int, command);
    TestWorkbench open;
    EmptyWorkbench window;
    window.panels->folderAnswers = {open.vault()};
    // This first opening happens before the question is installed, so it does not add to the
    // count.
    window.workbench.vaultCommands().openVault();
    waitForLoadOf(window.workbench, open.vault());
    int asked = 0;
    bool mayLeave = false;
    // Both variables are captured by reference: setting mayLeave later changes the answer without
    // installing the function again.
    window.workbench.vaultCommands().setConfirmLeavingVault([&] {
        ++asked;
        return mayLeave;
    });

    QTemporaryDir parent;
    const QString next = parent.path() + QStringLiteral("/Next");
    // The three commands need different starting points: Open Vault needs a folder with a card in
    // it, Create Vault an empty folder, and the tutorial a path where nothing exists yet.
    if (command == 0)
        write(next + QStringLiteral("/cards/1--one.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:title: One\n:END:\n");
    else if (command == 1)
        QDir().mkpath(next);
    const auto run = [&] {
        // Both kinds of answer are queued again for each run. A command takes the one for its own
        // panel: the tutorial uses the save panel, the other two the folder panel.
        window.panels->folderAnswers = {next};
        window.panels->saveAnswers = {SavePanelAnswer{next}};
        VaultCommands &commands = window.workbench.vaultCommands();
        if (command == 0)
            commands.openVault();
        else if (command == 1)
            commands.createVault();
        else
            commands.createTutorialVault();
    };

    run();
    QCOMPARE(asked, 1);
    // After a refusal there is no result to wait for. Background work is drained and the event
    // loop runs briefly, so that a load started by mistake would have time to show.
    backgroundWorkPool()->waitForDone();
    QTest::qWait(50);
    QCOMPARE(window.workbench.state().vaultStatus().url, std::optional(open.vault()));
    // For Open Vault the folder holds the prepared card, so it is not empty and command != 0 is
    // false. For the other two it must still be empty, and a folder that does not exist counts as
    // empty here.
    QCOMPARE(QDir(next).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), command != 0);

    mayLeave = true;
    // The same choice is made again with leave given. The count of 2 shows that the earlier
    // refusal was not kept as an answer.
    run();
    QCOMPARE(asked, 2);
    waitForLoadOf(window.workbench, next);
}

void VaultCommandsTest::commandsThatNeedAVault_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("reveal") << 0 << "Open a vault before revealing it in File Manager.";
    QTest::newRow("reload") << 1 << "Open a vault before reloading it.";
    QTest::newRow("bibliography") << 2 << "Open a vault before choosing a bibliography.";
    QTest::newRow("export") << 3 << "Open a vault before exporting a physical Duduradiduza package.";
}

// The four commands share one rule: without a vault they report an error at once, before showing a
// panel or the file manager. The message is therefore compared without waiting.
void VaultCommandsTest::commandsThatNeedAVault()
{
    QFETCH(int, command);
    QFETCH(QString, message);
    EmptyWorkbench window;
    Workbench &workbench = window.workbench;
    switch (command) {
    case 0: workbench.vaultCommands().revealVaultInFinder(); break;
    case 1: workbench.vaultCommands().reloadVault(); break;
    case 2: workbench.bibliographyExportCommands().chooseBibliography(); break;
    default: workbench.bibliographyExportCommands().exportPhysicalDuduradiduza(); break;
    }
    QCOMPARE(window.errorMessage(), message);
    QCOMPARE(window.workbench.state().cardError()->title, QStringLiteral("Card Error"));
    QVERIFY(window.panels->shown.isEmpty());
    QVERIFY(window.opener->revealed.isEmpty());
}

void VaultCommandsTest::revealVaultShowsTheFolder()
{
    TestWorkbench window;
    window.workbench->vaultCommands().revealVaultInFinder();
    QCOMPARE(window.opener->revealed, QStringList{window.vault()});
    // The folder is revealed in the file manager, which the opener records separately from opening
    // a file.
    QVERIFY(window.opener->opened.isEmpty());
}

void VaultCommandsTest::reloadKeepsTheSelectionAndScrollsToIt()
{
    TestWorkbench window;
    WorkbenchState &state = window.state();
    // A baseline: scroll requests are counted, so the test compares against the number before the
    // reload rather than against zero.
    const int scrolls = state.mainBoxScrollRequest();
    window.workbench->vaultCommands().reloadVault();
    // With no card selected there is nothing to scroll to, and the count stays as it was.
    QCOMPARE(state.mainBoxScrollRequest(), scrolls);
    window.settle();

    const CardFieldItem::ID one = window.placed(QStringLiteral("cards/1--one.md"));
    state.setSelectedCardFieldItemID(one);
    // The spy is in place before the reload, so the signal cannot be missed however soon the load
    // is applied.
    QSignalSpy applied(window.workbench.get(), &Workbench::vaultLoadApplied);
    window.workbench->vaultCommands().reloadVault();
    // The request is made within the call, before the new load has been applied. The selection is
    // checked again after it, because the load replaces the index the card came from.
    QCOMPARE(state.mainBoxScrollRequest(), scrolls + 1);
    QCOMPARE(state.mainBoxScrollTargetID(), std::optional(one));
    QVERIFY(applied.wait(10000));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(one));
}

void VaultCommandsTest::healthCheckWithoutVaultReportsAtOnce()
{
    EmptyWorkbench window;
    // There is no folder to examine, so the report is ready when the call returns: the sheet is
    // up, no check is running, and the report names no vault.
    window.workbench.vaultCommands().checkVaultHealth();
    const WorkbenchState &state = window.workbench.state();
    QVERIFY(state.isVaultHealthCheckPresented());
    QVERIFY(!state.isCheckingVaultHealth());
    QVERIFY(state.vaultHealthReport().has_value());
    QCOMPARE(state.vaultHealthReport()->vaultURL, std::nullopt);
}

void VaultCommandsTest::healthCheckStoresTheReport()
{
    TestWorkbench window;
    const WorkbenchState &state = window.state();
    window.workbench->vaultCommands().checkVaultHealth();
    // With a vault the check runs in the background, so right after the call it is under way and
    // has no report yet.
    QVERIFY(state.isCheckingVaultHealth());
    QCOMPARE(state.vaultHealthReport(), std::nullopt);
    // Check again at once: only the newer check's report is kept.
    window.workbench->vaultCommands().checkVaultHealth();
    // Read after the second call, so this is the newer check's ID. It must be unchanged once the
    // report is in.
    const std::optional<QUuid> latest = state.vaultHealthRequestID();
    QTRY_VERIFY_WITH_TIMEOUT(state.vaultHealthReport().has_value(), 10000);
    QVERIFY(!state.isCheckingVaultHealth());
    QCOMPARE(state.vaultHealthRequestID(), latest);
    QCOMPARE(state.vaultHealthReport()->vaultURL, std::optional(window.vault()));
    QCOMPARE(window.errorMessage(), QString());
}

void VaultCommandsTest::failedHealthCheckTellsTheSheetWhy()
{
    TestWorkbench window;
    const WorkbenchState &state = window.state();
    VaultCommands &commands = window.workbench->vaultCommands();
    // The return type is written out because the body only throws, and a lambda would otherwise be
    // taken to return void.
    commands.setHealthCheckRunner([](const QString &, const QDateTime &) -> VaultHealthReport {
        throw std::runtime_error("The disk went away.");
    });
    commands.checkVaultHealth();
    // Waits for the check to end rather than for a report, since a failed check never brings one.
    // The sheet stays up and carries the thrown text instead.
    QTRY_VERIFY_WITH_TIMEOUT(!state.isCheckingVaultHealth(), 10000);
    QVERIFY(state.isVaultHealthCheckPresented());
    QCOMPARE(state.vaultHealthReport(), std::nullopt);
    QVERIFY(state.vaultHealthCheckFailure());
    QVERIFY(state.vaultHealthCheckFailure()->contains(QStringLiteral("The disk went away.")));

    // Checking again clears the sentence; the report takes its place.
    commands.setHealthCheckRunner(runVaultHealthCheck);
    // The old failure is gone as soon as the call returns, before the new check has an outcome.
    commands.checkVaultHealth();
    QCOMPARE(state.vaultHealthCheckFailure(), std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(state.vaultHealthReport().has_value(), 10000);
    QCOMPARE(state.vaultHealthCheckFailure(), std::nullopt);
}

// "Check Again" while a check runs: the older check's report never reaches
// the sheet, even when it ends last; closing the sheet cancels nothing.
void VaultCommandsTest::healthCheckKeepsOnlyTheLatestReport()
{
    TestWorkbench window;
    const WorkbenchState &state = window.state();
    VaultCommands &commands = window.workbench->vaultCommands();
    // Starts without permits, so each run stops at acquire until the test releases one. This
    // decides when the runs may end.
    QSemaphore release;
    QAtomicInt started = 0;
    QAtomicInt finished = 0;
    QAtomicInt run = 0;
    // The runner uses the test's local variables by reference, so no run may outlive the test; the
    // waits below see both of them through.
    commands.setHealthCheckRunner([&](const QString &url, const QDateTime &at) {
        // Runs are numbered from 0 in the order they start, and the number goes into the report's
        // folder: the first check reports the vault's path with #0 at the end, the second with #1.
        const int mine = run.fetchAndAddOrdered(1);
        started.fetchAndAddOrdered(1);
        release.acquire();
        finished.fetchAndAddOrdered(1);
        auto report = makeNoVaultHealthReport(at);
        report.vaultURL = url + QStringLiteral("#%1").arg(mine);
        return report;
    });

    commands.checkVaultHealth();
    // The first run must have started before the second is asked for; otherwise the numbers would
    // not tell the older check from the newer.
    QTRY_COMPARE(started.loadAcquire(), 1);
    commands.checkVaultHealth();
    // Both runs are now blocked at the same time, which takes two free threads in the pool.
    QTRY_COMPARE(started.loadAcquire(), 2);
    window.workbench->state().setVaultHealthCheckPresented(false);
    // Both runs wait; whichever takes the first permit ends first.
    release.release(1);
    QTRY_COMPARE(finished.loadAcquire(), 1);
    release.release(1);
    QTRY_COMPARE(finished.loadAcquire(), 2);
    QTRY_VERIFY(state.vaultHealthReport().has_value());
    QVERIFY(!state.isCheckingVaultHealth());
    // The sheet was closed while both checks ran. The report is stored all the same, and its
    // arrival does not open the sheet again.
    QVERIFY(!state.isVaultHealthCheckPresented());
    QCOMPARE(state.vaultHealthReport()->vaultURL, std::optional(window.vault() + QStringLiteral("#1")));
    // The dropped report does not come in after all.
    backgroundWorkPool()->waitForDone();
    // Delivers whatever the finished runs had queued for this thread, so a late report from the
    // older check would be seen by the comparison below.
    QCoreApplication::processEvents();
    QCOMPARE(state.vaultHealthReport()->vaultURL, std::optional(window.vault() + QStringLiteral("#1")));
}

void VaultCommandsTest::chooseBibliographyStoresTheLocation_data()
{
    QTest::addColumn<QString>("chosen");  // relative to the vault's parent folder
    QTest::addColumn<QString>("expected"); // "<parent>" stands for that folder
    // A file inside the vault is stored relative to it, without the vault's own path in front.
    QTest::newRow("inside the vault") << "vault/bibliography/library.bib" << "bibliography/library.bib";
    QTest::newRow("blanks and accents kept") << "vault/bibliography/Bücher und Aufsätze.bib"
                                             << "bibliography/Bücher und Aufsätze.bib";
    // The path of vault-old begins with the same characters as that of vault. Comparing text
    // without the separator would take the file for one inside the vault and leave
    // "-old/library.bib"; it has to be stored with its full path.
    QTest::newRow("a sibling whose name starts like the vault") << "vault-old/library.bib"
                                                                << "<parent>/vault-old/library.bib";
}

void VaultCommandsTest::chooseBibliographyStoresTheLocation()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QTemporaryDir parent;
    const QString vault = parent.path() + QStringLiteral("/vault");
    // The fixture's usual files are written into a folder named vault by hand, because the rows
    // depend on that name and on what lies next to it.
    const QMap<QString, QByteArray> files = TestWorkbench::defaultFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        write(vault + u'/' + it.key(), it.value());
    const QString file = parent.path() + u'/' + chosen;
    write(file, "@article{doe99, title={Doe}}\n");

    auto panels = std::make_shared<FakePanels>();
    Workbench workbench(vault);
    workbench.setDesktop(panels, std::make_shared<RecordingOpener>());
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.loadVault(vault, std::nullopt);
    QVERIFY(applied.wait(10000));

    const CardFieldItem::ID one = CardFieldItem::ID::placed(vault + QStringLiteral("/cards/1--one.md"));
    workbench.state().setSelectedCardFieldItemID(one);
    // An old search would hide the new entries, so choosing a bibliography must clear it.
    workbench.state().setBibQuery(QStringLiteral("old"));
    // The outer list has one entry for each panel, the inner one the files chosen in it.
    panels->fileAnswers = {{file}};
    workbench.bibliographyExportCommands().chooseBibliography();
    QCOMPARE(panels->fileRequests.first().nameFilters, QStringList{QStringLiteral("BibTeX (*.bib)")});
    QVERIFY(!panels->fileRequests.first().allowsMultipleSelection);
    QTRY_COMPARE_WITH_TIMEOUT(workbench.state().selectedContextRailTab(), ContextRailTab::bib, 10000);
    QCOMPARE(workbench.state().bibQuery(), QString());
    // The one entry written above appears once the vault has been read again with the new
    // location, and the selected card is still selected afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(workbench.state().vaultIndex().bibliography().sortedEntries.size() == 1, 10000);
    QCOMPARE(workbench.state().selectedCardFieldItemID(), std::optional(one));

    expected.replace(QStringLiteral("<parent>"), parent.path());
    // The stored text is the path followed by a single line feed, compared as UTF-8 so that
    // accents count too.
    QCOMPARE(QString::fromUtf8(contents(vault + QStringLiteral("/.duduradiduza/bibliography-path.txt"))),
        expected + u'\n');
}

void VaultCommandsTest::physicalExportHandsOverTheChoices()
{
    TestWorkbench window;
    QList<PhysicalExportRequest> requests;
    // Takes the place of the export: it keeps the request for the checks below and writes nothing.
    // The empty last part of the result stands for no documents, hence the "Wrote 0 documents"
    // further down.
    window.workbench->bibliographyExportCommands().setPhysicalExporter([&requests](const PhysicalExportRequest &request) {
        requests.append(request);
        return PhysicalDuduradiduzaExportResult{
            request.destinationURL, request.destinationURL + QStringLiteral("/manifest.md"), {}};
    });
    const TemporaryHome home;
    // The destination lies beside the vault. Its path still contains "..", which is why the folder
    // expected for the second panel is cleaned before it is compared.
    const QString destination = window.path(QStringLiteral("../export-here"));
    window.panels->saveAnswers = {SavePanelAnswer{destination, false}, SavePanelAnswer{destination, true}};
    const CardFieldItem::ID one = window.placed(QStringLiteral("cards/1--one.md"));
    window.state().setSelectedCardFieldItemID(one);
    const VaultReloadGeneration generation = window.state().reloadGeneration();

    for (int run = 0; run < 2; ++run) {
        window.workbench->bibliographyExportCommands().exportPhysicalDuduradiduza();
        // Lets the first export end before the next begins, since a second one is refused while
        // another runs.
        window.settle();
    }
    const SavePanelRequest &panel = window.panels->saveRequests.first();
    QCOMPARE(panel.texts.title, QStringLiteral("Export Physical Duduradiduza"));
    QCOMPARE(panel.proposedName, QStringLiteral("physical-duduradiduza-export"));
    QCOMPARE(panel.checkBoxTitle, std::optional(QStringLiteral("Include metadata")));
    // The first export starts in the documents folder, never in the vault;
    // the next one where the last one went.
    QCOMPARE(panel.startFolder, std::optional(home.documents()));
    QCOMPARE(window.panels->saveRequests.at(1).startFolder, std::optional(QDir::cleanPath(window.path(QStringLiteral("..")))));
    QCOMPARE(requests.size(), 2);
    // The check box's answer reaches the export unchanged: off in the first run, on in the second.
    QCOMPARE(requests.at(0).includeMetadata, false);
    QCOMPARE(requests.at(1).includeMetadata, true);
    QCOMPARE(requests.at(0).chunkSize, 350);
    QCOMPARE(requests.at(0).vaultURL, window.vault());
    QCOMPARE(requests.at(0).index.cards().size(), 2);
    QVERIFY(requests.at(0).exportTime.isValid());
    // Each run ends with a message naming what was written and where; the
    // manifest is shown in the file manager when the user asks for it.
    QCOMPARE(window.panels->announced.size(), 2);
    QCOMPARE(window.panels->announced.at(0).title, QStringLiteral("Export Finished"));
    QCOMPARE(window.panels->announced.at(0).text,
        QStringLiteral("Wrote 0 documents and manifest.md to the folder \u201C%1\u201D.").arg(destination));
    QCOMPARE(window.panels->announced.at(0).revealPath, destination + QStringLiteral("/manifest.md"));
    // Finishing an export reveals nothing by itself; the file manager is used once the
    // announcement's own button is pressed.
    QVERIFY(window.opener->revealed.isEmpty());
    window.panels->revealAnnounced();
    QCOMPARE(window.opener->revealed, QStringList{destination + QStringLiteral("/manifest.md")});
    QVERIFY(!window.state().workProgress());
    // Nothing of the window changes.
    QCOMPARE(window.state().selectedCardFieldItemID(), std::optional(one));
    // The same generation means that exporting did not load the vault again.
    QVERIFY(window.state().reloadGeneration() == generation);
    QCOMPARE(window.errorMessage(), QString());
}

void VaultCommandsTest::physicalExportFailures_data()
{
    QTest::addColumn<bool>("emptyVault");
    QTest::addColumn<QString>("message");
    QTest::newRow("the export fails") << false << "Could not export physical Duduradiduza: Disk full.";
    QTest::newRow("the export's own sentence")
        << true << "Could not export physical Duduradiduza: The open vault has no cards or notes to export.";
}

void VaultCommandsTest::physicalExportFailures()
{
    QFETCH(bool, emptyVault);
    QFETCH(QString, message);
    TestWorkbench window;
    if (emptyVault) {
        // The real export, handed an index without cards.
        window.workbench->bibliographyExportCommands().setPhysicalExporter([](PhysicalExportRequest request) {
            request.index = VaultIndex();
            return runPhysicalExport(request);
        });
    } else {
        window.workbench->bibliographyExportCommands().setPhysicalExporter(
            [](const PhysicalExportRequest &) -> PhysicalDuduradiduzaExportResult {
                throw std::runtime_error("Disk full.");
            });
    }
    window.panels->saveAnswers = {SavePanelAnswer{window.path(QStringLiteral("../out")), false}};
    window.workbench->bibliographyExportCommands().exportPhysicalDuduradiduza();
    window.settle();
    QCOMPARE(window.errorMessage(), message);
    // It used to be titled as a failed card operation.
    QCOMPARE(window.state().cardError()->title, QStringLiteral("Export Failed"));
    QVERIFY(window.opener->revealed.isEmpty());
    // A failure is told once, as an error: there is no announcement as well, and the progress
    // display is gone.
    QVERIFY(window.panels->announced.isEmpty());
    QVERIFY(!window.state().workProgress());
}

// The export used to run unseen: the window now shows documents written of
// the total while it stays usable, and a cancel stops it between documents
// with a word that it did.
void VaultCommandsTest::physicalExportShowsProgressAndCancels()
{
    TestWorkbench window;
    window.workbench->bibliographyExportCommands().setPhysicalExporter(
        [](const PhysicalExportRequest &request) -> PhysicalDuduradiduzaExportResult {
            // The loop has no end of its own: it leaves by throwing once a cancel is seen. The
            // pause keeps it from flooding the window with progress.
            for (int written = 1;; ++written) {
                if (request.isCancelled())
                    throw PhysicalExportCancelled();
                request.progress(written, 1000);
                QThread::msleep(5);
            }
        });
    window.panels->saveAnswers = {SavePanelAnswer{window.path(QStringLiteral("../out")), false}};
    window.workbench->bibliographyExportCommands().exportPhysicalDuduradiduza();
    // More than two steps means that progress kept arriving while this thread went on handling
    // events.
    QTRY_VERIFY(window.state().workProgress() && window.state().workProgress()->done > 2);
    QCOMPARE(window.state().workProgress()->total, 1000);
    QCOMPARE(window.state().workProgress()->title, QStringLiteral("Exporting physical Duduradiduza"));
    // One export at a time.
    window.workbench->bibliographyExportCommands().exportPhysicalDuduradiduza();
    QCOMPARE(window.errorMessage(),
        QStringLiteral("A physical Duduradiduza export is running. Wait for it or cancel it first."));
    // The refusal is cleared here so that the last check can show that cancelling leaves no error
    // behind.
    window.state().setCardError(std::nullopt);

    window.workbench->bibliographyExportCommands().cancelPhysicalExport();
    QTRY_VERIFY(!window.state().workProgress());
    QCOMPARE(window.panels->announced.size(), 1);
    QCOMPARE(window.panels->announced.first().title, QStringLiteral("Export Cancelled"));
    // A cancelled export has no finished manifest to show, so the announcement carries no path.
    QCOMPARE(window.panels->announced.first().revealPath, QString());
    QCOMPARE(window.errorMessage(), QString());
}

void VaultCommandsTest::physicalExportWritesTheBox()
{
    TestWorkbench window;
    // The real export runs here, so its destination is a scratch folder of its own, away from the
    // vault.
    QTemporaryDir outside;
    const QString destination = outside.path() + QStringLiteral("/physical-duduradiduza-export");
    window.panels->saveAnswers = {SavePanelAnswer{destination, true}};
    window.workbench->bibliographyExportCommands().exportPhysicalDuduradiduza();
    QTRY_VERIFY_WITH_TIMEOUT(!window.panels->announced.isEmpty(), 30000);
    QCOMPARE(window.errorMessage(), QString());
    // The announced manifest must lie below the chosen folder and exist on disk; the first half
    // alone would accept a path that was never written.
    const QString manifest = window.panels->announced.first().revealPath;
    QVERIFY2(manifest.startsWith(destination + u'/') && QFileInfo::exists(manifest), qPrintable(manifest));
}

QTEST_MAIN(VaultCommandsTest)
#include "tst_vault_commands.moc"
