/*
 * Follows an export from the menu command to the written file. A command first checks what it
 * needs, then asks a fake save panel for a destination, then takes the board and writes in the
 * background, and ends with either an announcement or an export error. The fake panel records the
 * requests, answers with the destination set beforehand and can run a callback while it counts as
 * open, which lets the tests change the board at that moment. Since the work finishes through the
 * event loop, results are awaited before files are read. The last test repeats the path through
 * the workspace view with its menu, progress overlay and alert.
 */
#include "workbench/WritingAssemblyExportCommands.h"

#include "workbench/ExportFolder.h"
#include "assembly/views/WritingAssemblyWorkspaceView.h"
#include "AssemblyViewTesting.h"
#include "FakePanels.h"
#include "support/TemporaryHome.h"
#include "ui/Identifiers.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Puts the first card of the vault on the canvas of the active board.
void placeCard(WritingAssemblySession &session, const ZettelCard &card)
{
    // The item becomes a root tile with a fixed ID, so a second call on the same board would put
    // two items with the ID I1 on it.
    session.updateState([&](WritingAssemblyState &state) {
        WritingAssemblyBoard &board = state.boards[*state.activeBoardIndex()];
        board.items.append({QStringLiteral("I1"), WritingAssemblyCardReference::make(card), QPointF(200, 100),
                            std::nullopt, 0});
    });
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads as empty. A check that some text is absent
    // would then pass for the wrong reason, so pair it with one for text that must be there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExportCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and each data row. Without it the folder remembered from one
    // export would become the start folder of the next test's panel.
    void init() { QSettings().remove(QLatin1String(lastExportFolderName)); }
    void preconditionsFailBeforeThePanel();
    void panelProposesTheSlugAndType_data();
    void panelProposesTheSlugAndType();
    void exportsWriteOffTheMainThread();
    void boardIsReadWhenThePanelIsConfirmed();
    void goneBoardIsNamedOnOneLine();
    void workspaceShowsProgressAndFailure();
};

void ExportCommandsTest::preconditionsFailBeforeThePanel()
{
    WritingAssemblySession session;
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);
    // No vault: the bundle refuses at once, an outline form goes on to its panel.
    commands.exportMarkdownBundle();
    QCOMPARE(commands.exportError()->message, QStringLiteral("Open a vault before exporting a Writing Assembly board."));
    QCOMPARE(panels.saveRequests.size(), 0);
    const QUuid first = commands.exportError()->id;
    commands.exportMarkdownBundle();
    // The same failure twice gives the same message but a new ID, so the second can be told from
    // the first.
    QVERIFY(commands.exportError()->id != first);
    commands.clearExportError();
    commands.exportOrgOutline();
    // The fake panel has no destination set, which counts as cancelling.
    QCOMPARE(panels.saveRequests.size(), 1);
    // Cancelled: nothing is shown, nothing runs.
    QCOMPARE(commands.exportError(), std::nullopt);
    QVERIFY(!commands.isExporting());

    // No active board.
    session.updateState([](WritingAssemblyState &state) { state.activeBoardID = QStringLiteral("gone"); });
    // The active ID names no board on the list. The command stops before the panel, so the number
    // of requests stays at one.
    commands.exportOPMLOutline();
    QCOMPARE(commands.exportError()->message, QStringLiteral("No active board is available."));
    QCOMPARE(panels.saveRequests.size(), 1);
    QVERIFY(!commands.canExport());
}

void ExportCommandsTest::panelProposesTheSlugAndType_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("panelTitle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("fileKind");
    // The first column is cast to the export form, so these numbers have to follow the order of
    // that enumeration. A bundle is a folder and therefore has neither an extension nor a kind of
    // file.
    QTest::newRow("bundle") << 0 << "Assembly 1" << "Export Draft Bundle" << "assembly-1-draft" << "" << "";
    QTest::newRow("word") << 1 << "Assembly 1" << "Export DOCX Outline" << "assembly-1-outline.docx" << "docx"
                          << "Word document";
    QTest::newRow("org") << 2 << "Assembly 1" << "Export Org Outline" << "assembly-1-outline.org" << "org"
                         << "Org outline";
    QTest::newRow("opml") << 3 << "Assembly 1" << "Export OPML Outline" << "assembly-1-outline.opml" << "opml"
                          << "OPML outline";
    // No character of this title survives in the slug, so the name falls back to untitled.
    QTest::newRow("punctuation only") << 0 << "?!…" << "Export Draft Bundle" << "untitled-draft" << "" << "";
}

void ExportCommandsTest::panelProposesTheSlugAndType()
{
    QFETCH(int, form);
    QFETCH(QString, title);
    // The temporary home has to be in place before the command runs, because the expected start
    // folder is the documents folder inside it.
    const TemporaryHome home;
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    session.updateState([&](WritingAssemblyState &state) { state.boards[0].title = title; });
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);
    // No destination is set, so the panel is cancelled and nothing gets written; what counts here
    // is the request it received.
    commands.run(static_cast<WritingAssemblyExportForm>(form));
    QCOMPARE(panels.saveRequests.size(), 1);
    const WritingAssemblySavePanelRequest &request = panels.saveRequests[0];
    QTEST(request.title, "panelTitle");
    QTEST(request.defaultName, "name");
    QTEST(request.allowedExtension, "extension");
    QTEST(request.fileKind, "fileKind");
    QCOMPARE(request.prompt, QStringLiteral("Export"));
    // With no export before, the panel opens in the documents folder: not
    // in the vault, where the export would be read back as part of it, nor
    // where the process was started.
    QCOMPARE(request.startFolder, home.documents());
}

void ExportCommandsTest::exportsWriteOffTheMainThread()
{
    QTemporaryDir vault;
    QTemporaryDir out;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);
    // Cards only in the pool do not count.
    session.addCardToPool(cards[1]);
    settleSession(session);
    // The pool holds a card by now but the canvas holds none, and an export takes what is on the
    // canvas.
    QVERIFY(!commands.canExport());
    placeCard(session, cards[0]);
    QVERIFY(commands.canExport());

    // An existing file is replaced.
    const QString org = out.filePath(QStringLiteral("essay.org"));
    QFile old(org);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    panels.destination = org;
    QSignalSpy exporting(&commands, &WritingAssemblyExportCommands::isExportingChanged);
    commands.exportOrgOutline();
    // Checked before the event loop runs again: the command has returned while the export still
    // counts as running, and a second one is barred until it ends.
    QVERIFY(commands.isExporting());
    QVERIFY(!commands.canExport());
    QTRY_VERIFY(!commands.isExporting());
    // One signal for the start and one for the end.
    QCOMPARE(exporting.size(), 2);
    QCOMPARE(commands.exportError(), std::nullopt);
    QVERIFY(contents(org).contains("Origins"));
    // The export ends with a word on what was written and where.
    QCOMPARE(panels.announced.size(), 1);
    QCOMPARE(panels.announced.last(),
        (WrittenFilesMessage{QStringLiteral("Export Finished"),
            QStringLiteral("Wrote \u201Cessay.org\u201D to the folder \u201C%1\u201D.").arg(out.path()), org}));

    // The bundle goes into an existing folder and leaves its other files.
    const QString bundle = out.filePath(QStringLiteral("draft"));
    // The folder and a foreign file exist beforehand. The bundle has to write its own files beside
    // that one and must not replace the folder as a whole, as a single outline file is replaced.
    QVERIFY(QDir().mkpath(bundle));
    QFile keep(bundle + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    panels.destination = bundle;
    commands.exportMarkdownBundle();
    QTRY_VERIFY(!commands.isExporting());
    QCOMPARE(commands.exportError(), std::nullopt);
    QVERIFY(QFile::exists(bundle + QStringLiteral("/keep.txt")));
    QVERIFY(contents(bundle + QStringLiteral("/outline.md")).contains("Where it began."));
    QVERIFY(QFile::exists(bundle + QStringLiteral("/manifest.json")));
    QCOMPARE(panels.announced.last().text,
        QStringLiteral("Wrote the draft bundle \u201Cdraft\u201D to the folder \u201C%1\u201D.").arg(out.path()));
    // The next export starts where the last one went.
    QCOMPARE(panels.saveRequests.last().startFolder, out.path());

    // The board is copied when the panel is confirmed; a later edit does
    // not reach the running export.
    panels.destination = out.filePath(QStringLiteral("essay.opml"));
    commands.exportOPMLOutline();
    // Clears the board after the command has returned but before the export is awaited. The file
    // must still hold the card, so the running export cannot be reading the live state.
    session.updateState([](WritingAssemblyState &state) { state.boards[0].items.clear(); });
    QTRY_VERIFY(!commands.isExporting());
    QVERIFY(contents(out.filePath(QStringLiteral("essay.opml"))).contains("Origins"));

    // An empty outline fails with the exporter's own sentence.
    session.updateState([](WritingAssemblyState &state) {
        // The item names a parent that is not on the board, so no root leads to it. The board is
        // not empty, but its outline is.
        state.boards[0].items.append({QStringLiteral("X"), {}, QPointF(), QStringLiteral("nobody"), 0});
    });
    panels.destination = out.filePath(QStringLiteral("empty.docx"));
    commands.exportDocxOutline();
    QTRY_VERIFY(!commands.isExporting());
    QCOMPARE(commands.exportError()->message, QStringLiteral("The active board has no cards to export."));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("empty.docx"))));
    // A failure is no success message.
    QCOMPARE(panels.announced.size(), 3);
}

void ExportCommandsTest::boardIsReadWhenThePanelIsConfirmed()
{
    QTemporaryDir vault;
    QTemporaryDir out;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    placeCard(session, cards[0]);
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);

    // The board changes while the panel is open (read again from disk, or
    // edited): the export holds it as it is when the panel is confirmed.
    const QString org = out.filePath(QStringLiteral("essay.org"));
    panels.destination = org;
    // Runs inside the command, after the panel was asked for and before its answer is used. It
    // swaps the first card for the third on the same item.
    panels.whilePanelOpen = [&] {
        session.updateState([&](WritingAssemblyState &state) {
            state.boards[0].items[0].cardReference = WritingAssemblyCardReference::make(cards[2]);
        });
    };
    commands.exportOrgOutline();
    QTRY_VERIFY(!commands.isExporting());
    QCOMPARE(commands.exportError(), std::nullopt);
    QVERIFY(contents(org).contains("Ends"));
    // The check above has already shown that the file was written, so the absence of the old card
    // means something.
    QVERIFY(!contents(org).contains("Origins"));

    // The board is gone by then: nothing is written and the alert says so.
    const QString opml = out.filePath(QStringLiteral("essay.opml"));
    panels.destination = opml;
    panels.whilePanelOpen = [&] {
        session.updateState([](WritingAssemblyState &state) {
            // A second board is created before the first is removed, so the list does not run
            // empty. The export must report its own board as gone and not take the one that is
            // left.
            state.createBoard(QStringLiteral("Other"));
            state.boards.removeFirst();
        });
    };
    commands.exportOPMLOutline();
    // No waiting here: the refusal has to stand when the command returns, without a background
    // run.
    QVERIFY(!commands.isExporting());
    QVERIFY(commands.exportError());
    QCOMPARE(commands.exportError()->message, QStringLiteral("The board \u201CAssembly 1\u201D is no longer available."));
    QVERIFY(!QFile::exists(opml));
    // The one message belongs to the first export of this test.
    QCOMPARE(panels.announced.size(), 1);
}

// A board name holding a line feed broke the alert in the middle of the
// name, as if it were one of the alert's own lines.
void ExportCommandsTest::goneBoardIsNamedOnOneLine()
{
    QTemporaryDir vault;
    QTemporaryDir out;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    placeCard(session, cards[0]);
    session.updateState([](WritingAssemblyState &state) {
        state.boards[*state.activeBoardIndex()].title = QStringLiteral("Knots\nand ropes");
    });
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);
    panels.destination = out.filePath(QStringLiteral("essay.opml"));
    panels.whilePanelOpen = [&] {
        session.updateState([](WritingAssemblyState &state) {
            state.createBoard(QStringLiteral("Other"));
            state.boards.removeFirst();
        });
    };
    commands.exportOPMLOutline();
    QVERIFY(commands.exportError());
    // The line feed in the stored name appears as a single blank, and the rest of the name is
    // unchanged.
    QCOMPARE(commands.exportError()->message,
        QStringLiteral("The board \u201CKnots and ropes\u201D is no longer available."));
}

void ExportCommandsTest::workspaceShowsProgressAndFailure()
{
    QTemporaryDir vault;
    QTemporaryDir out;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    FakePanels panels;
    WritingAssemblyExportCommands commands(session, panels, nullptr);
    // The workspace is built on the commands and these settings, so both are declared before it
    // and outlive it.
    WritingAssemblyLayoutSettings layoutSettings;
    WritingAssemblyWorkspaceView workspace(session, QSizeF(2400, 1800), commands, layoutSettings);
    workspace.resize(1200, 800);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    auto *menu = findByIdentifier<QToolButton>(&workspace, "writingAssembly.export");
    // Opening the vault gives a board with nothing on its canvas, so the button starts out
    // disabled and comes alive with the first card.
    QVERIFY(!menu->isEnabled());
    placeCard(session, cards[0]);
    QVERIFY(menu->isEnabled());
    QCOMPARE(menu->menu()->actions().size(), 4);
    QCOMPARE(menu->menu()->actions()[1]->text(), QStringLiteral("Word Outline (.docx)"));

    // A folder where the outline should go: the export fails and says why.
    panels.destination = out.path();
    // The destination is an existing folder, which an outline cannot replace. The failure comes
    // from the writing step, so the overlay is seen before the alert.
    menu->menu()->actions()[2]->trigger();
    QTRY_VERIFY(workspace.exportCommands().isExporting());
    auto *overlay = findByIdentifier<QWidget>(&workspace, "writingAssembly.exportProgress");
    QVERIFY(overlay->isVisible());
    // While the export runs the menu is shut, and it opens again once the failure is in.
    QVERIFY(!menu->isEnabled());
    QTRY_VERIFY(workspace.exportFailureAlert());
    QVERIFY(!overlay->isVisible());
    QVERIFY(menu->isEnabled());
    QMessageBox *alert = workspace.exportFailureAlert();
    QCOMPARE(alert->text(), QStringLiteral("Export Failed"));
    QVERIFY(alert->informativeText().contains(QStringLiteral("is a folder")));
    // Closing the alert has to clear the error held by the commands as well, or the workspace
    // would still have a failure to show.
    alert->button(QMessageBox::Ok)->click();
    QCOMPARE(workspace.exportCommands().exportError(), std::nullopt);
}

QTEST_MAIN(ExportCommandsTest)
#include "tst_export_commands.moc"
