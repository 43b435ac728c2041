/*
 * Pins, opens and inserts cards in a complete test window and compares its pin lists with the
 * state file in the vault. The two sides name a card differently: the window's lists hold file
 * paths and the saved file holds UUIDs, so a pin is translated on the way out and again on
 * loading. Saves run beside the main thread. Tests therefore call waitForSaves() before reading
 * the file, and where the window has to hear of the outcome they let the event loop run for a
 * moment as well.
 */
#include "support/TestCards.h"
#include "support/TestWorkbench.h"

#include "platform/FileCoordinator.h"
#include "vault/WorkbenchStateStore.h"
#include "workbench/CardSaveActions.h"
#include "workbench/PinCommands.h"
#include "workbench/VaultLoading.h"
#include "workbench/WorkbenchSessions.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// Paths relative to the vault, which window.path() and window.placed() make absolute. In the
// expected pins, one, two and literature appear as UUID-ONE, UUID-TWO and UUID-LIT.
const QString one = QStringLiteral("cards/1--one.md");
const QString two = QStringLiteral("cards/1a--two.md");
const QString inbox = QStringLiteral("cards/20260101000000--inbox.md");
const QString literature = QStringLiteral("cards/smith2020--paper.md");

// Reads the file from disk and not the window's lists, so a pin that was shown but not saved is
// noticed.
std::optional<WorkbenchStateStore::State> savedPins(const TestWorkbench &window)
{
    return loadWorkbenchState(window.vault());
}

// Card UUIDs come first, then those of the literature notes, each in the order in which they were
// pinned.
WorkbenchStateStore::State pins(const QStringList &cards, const QStringList &notes = {})
{
    return WorkbenchStateStore::State{cards, notes};
}

} // namespace

class PinCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void pinsAreKeptInOrderAndSaved();
    void onlyPlacedCardsAndNotesArePinned();
    void cardWithoutUUIDIsPinnedInTheWindowOnly();
    void pinsWithoutVaultStayInTheWindow();
    void refreshReadBeforeTheSaveKeepsTheLatestPins();
    void aCardRenamedAfterItsPinStaysPinned();
    void pinsChangedElsewhereStay_data();
    void pinsChangedElsewhereStay();
    void failedSaveKeepsTheWindowsPins();
    void pinsAreSavedBelowTheMainThreadsPriority();
    void openingPinnedItems();
    void insertions_data();
    void insertions();
};

// Pins one, the note and two, then toggles one again, which takes it out. That leaves two among
// the cards and the note in its own list.
void PinCommandsTest::pinsAreKeptInOrderAndSaved()
{
    TestWorkbench window;
    PinCommands &commands = window.workbench->pinCommands();
    WorkbenchState &state = window.state();

    state.setSelectedCardFieldItemID(window.placed(one));
    commands.togglePinForSelection();
    state.setSelectedCardFieldItemID(ID::literature(window.path(literature)));
    commands.togglePinForSelection();
    state.setSelectedCardFieldItemID(window.placed(two));
    commands.togglePinForSelection();
    state.setSelectedCardFieldItemID(window.placed(one));
    commands.togglePinForSelection();

    QCOMPARE(state.pinnedCardIDs(), QList<QString>{window.path(two)});
    QCOMPARE(state.pinnedLiteratureNoteIDs(), QList<QString>{window.path(literature)});
    commands.waitForSaves();
    // The file is written by now. This lets the events of the finished save reach the window, so
    // that an error from it would show in the check below.
    QTest::qWait(20);
    QCOMPARE(savedPins(window), std::optional(pins({"UUID-TWO"}, {"UUID-LIT"})));
    QCOMPARE(window.errorMessage(), QString());

    // Read back by the next load.
    state.setPinnedCardIDs({});
    // The card list was emptied by hand just before, so what appears in it now can only have come
    // from the file.
    window.load();
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{window.path(two)});
    QCOMPARE(state.pinnedLiteratureNoteIDs(), QList<QString>{window.path(literature)});
}

// Three toggles that must do nothing: without a selection, with an inbox card selected, and with
// that inbox card handed over as an item.
void PinCommandsTest::onlyPlacedCardsAndNotesArePinned()
{
    TestWorkbench window;
    PinCommands &commands = window.workbench->pinCommands();
    commands.togglePinForSelection();
    window.state().setSelectedCardFieldItemID(ID::unplaced(window.path(inbox)));
    commands.togglePinForSelection();
    commands.togglePinnedItem(*window.state().selectedCardFieldItem());
    commands.waitForSaves();
    QVERIFY(window.state().pinnedItemIDs().isEmpty());
    // Not even a file with empty lists is written, so a refused toggle does not start a save.
    QVERIFY(!QFile::exists(workbenchStateFileURL(window.vault())));
}

void PinCommandsTest::cardWithoutUUIDIsPinnedInTheWindowOnly()
{
    QMap<QString, QByteArray> files = TestWorkbench::defaultFiles();
    // The empty last argument leaves the card without a UUID. The window can still pin it by its
    // path, but there is nothing to write for it.
    files.insert(QStringLiteral("cards/2--bare.md"), placedCardFile(QStringLiteral("2"), QStringLiteral("Bare"), QString()));
    TestWorkbench window(files);
    window.state().setSelectedCardFieldItemID(window.placed(QStringLiteral("cards/2--bare.md")));
    window.workbench->pinCommands().togglePinForSelection();
    window.workbench->pinCommands().waitForSaves();
    QTest::qWait(20);
    QCOMPARE(window.state().pinnedCardIDs(), QList<QString>{window.path(QStringLiteral("cards/2--bare.md"))});
    // The saved lists are empty although the window shows a pin, and the card's path is not
    // written in place of the missing UUID.
    QCOMPARE(savedPins(window), std::optional(pins({})));
}

// Without a vault there is no file to save to. The pin still counts in the window, and the missing
// file is not reported as an error.
void PinCommandsTest::pinsWithoutVaultStayInTheWindow()
{
    Workbench workbench(std::nullopt);
    PinCommands &commands = workbench.pinCommands();
    commands.togglePinnedItem(CardFieldItem(placedCard(QStringLiteral("1"))));
    commands.waitForSaves();
    QCOMPARE(workbench.state().pinnedCardIDs().size(), 1);
    QCOMPARE(workbench.state().cardError(), std::nullopt);
}

void PinCommandsTest::refreshReadBeforeTheSaveKeepsTheLatestPins()
{
    TestWorkbench window;
    WorkbenchState &state = window.state();
    // A refresh starts and reads the pins file, still empty...
    const QUuid request = state.beginReloadRequest();
    // Loaded by hand instead of through window.load(), so that the test can hold the result back
    // and apply it after the pin.
    LoadedVault stale = loadVaultSnapshot(window.vault(), std::nullopt);
    QVERIFY(stale.pinnedCardIDs.isEmpty());
    // ...the user pins a card meanwhile...
    state.setSelectedCardFieldItemID(window.placed(one));
    window.workbench->pinCommands().togglePinForSelection();
    // ...and the refresh is applied with what it read.
    QVERIFY(state.isCurrentReloadRequest(request));
    NoWorkbenchSessions sessions;
    // The snapshot says that no card is pinned. Applying it may bring in everything else it read,
    // but the pin made since then has to survive.
    applyLoadedVault(state, sessions, stale, window.vault());
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{window.path(one)});

    window.workbench->pinCommands().waitForSaves();
    QTest::qWait(20);
    QCOMPARE(savedPins(window), std::optional(pins({"UUID-ONE"})));
    // A load that starts after the save reads the file as it is.
    write(workbenchStateFileURL(window.vault()), WorkbenchStateStore::encode(pins({"UUID-TWO"})));
    // The window's own pins win over older readings only. This load began after the save, so the
    // file's UUID-TWO replaces the pin of one.
    window.load();
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{window.path(two)});
}

// A title save renames the card's file, which gives the card a new id in
// the window; the pins follow it. Right after a pin, before a refresh has
// read the pins file again, the pins used to go back to the card's old id,
// which names no card: the pin was gone from the window.
void PinCommandsTest::aCardRenamedAfterItsPinStaysPinned()
{
    TestWorkbench window;
    WorkbenchState &state = window.state();
    state.setSelectedCardFieldItemID(window.placed(one));
    window.workbench->pinCommands().togglePinForSelection();
    window.workbench->pinCommands().waitForSaves();
    // Gives the window time to take in the finished save before the rename, which is the order of
    // events this test is about.
    QTest::qWait(20);

    window.workbench->cardSaves().updateCardTitle(*state.vaultIndex().card(window.path(one)), QStringLiteral("Uno"));
    // The address stays and the rest of the name follows the title, so "Uno" turns 1--one.md into
    // 1--uno.md.
    const QString renamed = window.path(QStringLiteral("cards/1--uno.md"));
    QTRY_VERIFY(state.vaultIndex().card(renamed));
    // The list must hold the new path alone. The old one names no card any more, and keeping both
    // would leave a dead entry.
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{renamed});
    QCOMPARE(state.pinnedItemIDs(), QList<ID>{ID::placed(renamed)});
}

// In each row the expected pins are those left by the other program with this window's one change
// applied to them, not the window's own list written over the file.
void PinCommandsTest::pinsChangedElsewhereStay_data()
{
    QTest::addColumn<QStringList>("loaded");    // the pins file when the window loaded
    QTest::addColumn<QStringList>("elsewhere"); // as another program left it
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<QStringList>("expected");
    // The window knows of no pins, while the file has gained UUID-TWO. The new pin goes behind it.
    QTest::newRow("pin") << QStringList() << QStringList{"UUID-TWO"} << one << QStringList{"UUID-TWO", "UUID-ONE"};
    QTest::newRow("unpin") << QStringList{"UUID-ONE"} << QStringList{"UUID-ONE", "UUID-TWO"} << one
                           << QStringList{"UUID-TWO"};
    // The window's list decides what the toggle means. Here it is empty, so the toggle pins, and
    // the UUID already in the file stays there once. Going by the file would have unpinned the
    // card.
    QTest::newRow("pin of a card pinned elsewhere too")
        << QStringList() << QStringList{"UUID-ONE"} << one << QStringList{"UUID-ONE"};
}

void PinCommandsTest::pinsChangedElsewhereStay()
{
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, toggled);
    QFETCH(QStringList, expected);
    TestWorkbench window;
    const QString file = workbenchStateFileURL(window.vault());
    write(file, WorkbenchStateStore::encode(pins(loaded)));
    // The window now knows the first version of the file. The second is written without telling
    // it, so its lists are out of date when the toggle comes.
    window.load();
    // Written before the window heard of it: its lists are older than the file.
    write(file, WorkbenchStateStore::encode(pins(elsewhere)));
    window.state().setSelectedCardFieldItemID(window.placed(toggled));
    window.workbench->pinCommands().togglePinForSelection();
    window.workbench->pinCommands().waitForSaves();
    QTest::qWait(20);
    QCOMPARE(savedPins(window), std::optional(pins(expected)));

    // Translates the expected UUIDs into the paths the window uses, so one expected column serves
    // both the file and the window.
    const QHash<QString, QString> cardOf{{"UUID-ONE", window.path(one)}, {"UUID-TWO", window.path(two)}};
    QList<QString> shown;
    for (const QString &uuid : std::as_const(expected))
        shown.append(cardOf.value(uuid));
    // Now the window is told of the change and reads the file again. The outcome must be the same
    // list in the same order, with the other program's pins included.
    window.workbench->changeMonitor().recordChange(file);
    QTRY_COMPARE_WITH_TIMEOUT(window.state().pinnedCardIDs(), shown, 10000);
}

void PinCommandsTest::failedSaveKeepsTheWindowsPins()
{
    TestWorkbench window;
    // The state folder's place is taken by a file: the save cannot write.
    write(window.path(QStringLiteral(".duduradiduza")), "in the way");
    window.state().setSelectedCardFieldItemID(window.placed(one));
    window.workbench->pinCommands().togglePinForSelection();
    window.workbench->pinCommands().waitForSaves();
    // The failure happens beside the main thread, so its message has to be waited for. Just the
    // beginning is compared, since the rest depends on the cause.
    QTRY_VERIFY(window.errorMessage().startsWith(QStringLiteral("Could not save pins: ")));
    QCOMPARE(window.state().pinnedCardIDs(), QList<QString>{window.path(one)});
}

void PinCommandsTest::pinsAreSavedBelowTheMainThreadsPriority()
{
    TestWorkbench window;
    // On Linux a niceness belongs to a thread, and getpriority() accepts a thread id here. The
    // lambda therefore answers for whichever thread calls it.
    const auto niceness = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    // The coordinator tells its observers on the thread that wrote.
    std::atomic<int> writerNiceness = niceness();
    // The observer refers to local variables, so it has to be removed before they go out of scope.
    // The value it stores is atomic because it is set on the writing thread and read on this one.
    const int observer = FileCoordinator::shared().addObserver([&](const QList<FileClaim> &written) {
        for (const FileClaim &claim : written) {
            // Writes elsewhere may be announced too. A claim on the vault's folder is what marks
            // the save of this window.
            if (claim.path == window.vault())
                writerNiceness = niceness();
        }
    });
    window.state().setSelectedCardFieldItemID(window.placed(one));
    window.workbench->pinCommands().togglePinForSelection();
    window.workbench->pinCommands().waitForSaves();
    FileCoordinator::shared().removeObserver(observer);
    QCOMPARE(savedPins(window), std::optional(pins({"UUID-ONE"})));
    // Ten steps nicer than the main thread, up to the limit of 19: from 0 it becomes 10, from 12
    // it becomes 19. At a usual niceness of 0, an observer that was not called leaves 0 and fails
    // here.
    QCOMPARE(writerNiceness.load(), std::min(niceness() + 10, 19));
}

// Opens a note, a card and an inbox card in turn. The note leaves the context tab as it is, the
// card switches it to nearby, and the inbox card changes no selection.
void PinCommandsTest::openingPinnedItems()
{
    TestWorkbench window;
    WorkbenchState &state = window.state();
    PinCommands &commands = window.workbench->pinCommands();
    const VaultIndex &index = state.vaultIndex();

    state.setSelectedContextRailTab(ContextRailTab::vault);
    // Both are running counters, so the checks below count from here. After the second item the
    // scroll counter is two higher.
    int scrolls = state.mainBoxScrollRequest();
    int resets = state.focusResetToken();
    commands.openPinnedItem(CardFieldItem(*index.literatureNote(window.path(literature))));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::literature(window.path(literature))));
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::vault);
    QCOMPARE(state.mainBoxScrollRequest(), scrolls + 1);
    QCOMPARE(state.focusResetToken(), resets + 1);

    commands.openPinnedItem(CardFieldItem(*index.card(window.path(two))));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(window.placed(two)));
    QCOMPARE(state.selectedPlacementAnchorID(), std::optional(window.path(two)));
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::nearby);
    QCOMPARE(state.mainBoxScrollTargetID(), std::optional(window.placed(two)));
    QCOMPARE(state.mainBoxScrollRequest(), scrolls + 2);

    // This is still the card two from the step before, so the check below also shows that the
    // selection was not cleared.
    const std::optional<CardFieldItem::ID> before = state.selectedCardFieldItemID();
    commands.openPinnedItem(CardFieldItem(*index.unplacedCard(window.path(inbox))));
    QCOMPARE(state.selectedCardFieldItemID(), before);
}

void PinCommandsTest::insertions_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::addColumn<QString>("selected"); // empty: nothing
    QTest::addColumn<QString>("text");     // empty: nothing queued
    QTest::addColumn<QString>("message");
    // A reference is the link with a list dash in front of it. The text is otherwise the same in
    // both rows.
    QTest::newRow("reference") << false << one << "- [[1a | Two / [x)]]" << "";
    QTest::newRow("link") << true << one << "[[1a | Two / [x)]]" << "";
    QTest::newRow("reference, nothing selected") << false << "" << ""
                                                 << "Select a card before inserting a pinned card reference.";
    QTest::newRow("link, inbox selected") << true << inbox << "" << "Select a card before inserting a pinned card link.";
    // The card inserted is two in every row, so selecting two makes it the card's own target, and
    // each kind of insertion has its own message for that.
    QTest::newRow("reference into itself") << false << two << "" << "A card cannot insert itself as a hub reference.";
    QTest::newRow("link into itself") << true << two << "" << "A card cannot insert a link to itself.";
}

void PinCommandsTest::insertions()
{
    QFETCH(bool, asLink);
    QFETCH(QString, selected);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestWorkbench window;
    WorkbenchState &state = window.state();
    if (selected == inbox)
        state.setSelectedCardFieldItemID(ID::unplaced(window.path(inbox)));
    else if (!selected.isEmpty())
        state.setSelectedCardFieldItemID(window.placed(selected));
    // A copy, so the card passed on does not depend on the index staying as it is.
    const ZettelCard pinned = *state.vaultIndex().card(window.path(two));
    if (asLink)
        window.workbench->pinCommands().insertPinnedCardLink(pinned);
    else
        window.workbench->pinCommands().insertPinnedCardReference(pinned);

    QCOMPARE(window.errorMessage(), message);
    // A refused insertion must leave nothing queued, or the text could end up in whichever card is
    // opened next.
    if (text.isEmpty()) {
        QCOMPARE(state.pendingCardBodyInsertion(), std::nullopt);
        return;
    }
    const std::optional<PendingCardBodyInsertion> &insertion = state.pendingCardBodyInsertion();
    QVERIFY(insertion.has_value());
    QCOMPARE(insertion->text, text);
    // The text is meant for the card that was selected, one, and not for the pinned card it points
    // to.
    QCOMPARE(insertion->targetID, window.placed(one));
    // A link goes in at the last selection, within the line. A reference is a list item and
    // therefore asks for a block of its own there.
    QCOMPARE(insertion->placement, asLink ? PendingCardBodyInsertion::Placement::lastSelection
                                          : PendingCardBodyInsertion::Placement::blockAtLastSelection);
    QCOMPARE(state.mainBoxFocusMode(), MainBoxFocusMode::body);
}

QTEST_MAIN(PinCommandsTest)
#include "tst_pin_commands.moc"
