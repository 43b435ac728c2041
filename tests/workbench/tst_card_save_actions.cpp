/*
 * Exercises the path an editor's change takes: a save action queues file work, the writer runs,
 * and its outcome is applied to the window state once events are processed. Tests load a small
 * vault into a temporary directory, queue edits, call settle() and then compare state, index and
 * files on disk. Real writers cover renames, conflicts and merged edits, while writers that record
 * or fail on request cover order, alerts and text that is still owed. Nearly everything hangs on
 * settle(), because before it the outcome of a queued save has not been applied.
 */
#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"
#include "workbench/SelectionResolution.h"
#include "workbench/VaultLoading.h"
#include "workbench/WorkbenchSessions.h"
#include "workbench/WorkbenchState.h"

#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <limits>
#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// The tests address this card by its file path, not by the :id: line: the ids in the index and in
// the selection are paths such as .../cards/4a--lamp.md, so they change when a title save renames
// the file.
const QByteArray lampText = ":ZETTEL:\n:id: LAMP-UUID\n:type: zettel\n:zettel-id: 4a\n:title: Lamp\n:END:\n\n# Lamp\n\nOld body.";
// There is no :title: line, so the title "Loose" comes from the heading. The digits in the file
// name used for it, 20260203040506, match the :created: time.
const QByteArray inboxText = ":ZETTEL:\n:id: INBOX-UUID\n:type: inbox\n:created: 2026-02-03T04:05:06Z\n:END:\n\n# Loose\n\nLoose body.";

// One window's state with a loaded vault, its queue and its save actions.
struct Window {
    // Member order matters. Members are destroyed from last to first, so the save actions go
    // before the queue and state they were built on, and the directory is removed at the end.
    QTemporaryDir dir;
    NoWorkbenchSessions sessions;
    std::unique_ptr<WorkbenchState> state;
    std::unique_ptr<CardMutationQueue> queue;
    std::unique_ptr<CardSaveActions> saves;

    // Without an argument the standard writers are used and files really change. The two cards
    // must be on disk before the snapshot is loaded, and the state must exist before the actions
    // that refer to it.
    explicit Window(std::optional<CardSaveWriters> writers = std::nullopt)
    {
        write(card("4a--lamp.md"), lampText);
        write(card("20260203040506--loose.md"), inboxText);
        state = std::make_unique<WorkbenchState>(dir.path());
        applyLoadedVault(*state, sessions, loadVaultSnapshot(dir.path(), std::nullopt), dir.path());
        queue = std::make_unique<CardMutationQueue>();
        saves = std::make_unique<CardSaveActions>(*state, *queue, writers.value_or(CardSaveWriters::standard()));
    }
    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    // Looks the card up by its first file name, so it must not be called after a real title save
    // has renamed the file. With FakeWriters the path stays the same, and it goes on working after
    // a change of title.
    ZettelCard lamp() const { return *state->vaultIndex().card(card("4a--lamp.md")); }
    // QDir sorts by name unless told otherwise, so expected lists are written in that order:
    // "20260203040506--..." comes before "4a--...".
    QStringList cardFiles() const { return QDir(dir.path() + QStringLiteral("/cards")).entryList(QDir::Files); }
    // Every queued save has run and its outcome reached the state.
    void settle()
    {
        // The order counts. Waiting first makes sure the file work is over, and processing events
        // then delivers the outcomes to this thread. With the two swapped, an outcome posted
        // during the wait would stay undelivered.
        queue->waitForDone();
        QCoreApplication::processEvents();
    }
};

// Writers that record the order they ran in and fail on request.
struct FakeWriters {
    // Shared pointers, because the writer outlives the call that made it: a test can set or clear
    // the failure later, and the closure held by the save actions sees it. Tests touch both values
    // before queueing a save or after settle(), not while one is running.
    std::shared_ptr<QStringList> order = std::make_shared<QStringList>();
    std::shared_ptr<QString> failure = std::make_shared<QString>();

    // Fills in rewritePlacedCard alone, so tests with these writers save just the placed card.
    CardSaveWriters writers() const
    {
        CardSaveWriters result;
        result.rewritePlacedCard = [order = order, failure = failure](const ZettelCard &card, const QString &title,
                                       const QString &body, const std::optional<QList<IndexEntry>> &, const QDateTime &) {
            // The first save is slow: a later one must still wait for it.
            if (order->isEmpty())
                QThread::msleep(40);
            // Recorded before the failure check, so failed attempts are listed as well. That is
            // why tests clear the list before a retry whose writes they want to count.
            order->append(title + u'/' + body);
            if (!failure->isEmpty())
                throw CardFileWriteError::emptyTitle();
            // No file is touched. The copy keeps the card's id and path, so a new title does not
            // rename anything here.
            ZettelCard saved = card;
            saved.title = title;
            saved.body = body;
            return CardWriteResult<ZettelCard>{saved, {}};
        };
        // The failure string serves as a switch: its text is not used, and what the user sees is
        // the message of the thrown error.
        return result;
    }
};

// The real writers, failing while `failing` is set: a vault that cannot be
// written for a while.
CardSaveWriters writersFailingWhile(const std::shared_ptr<bool> &failing)
{
    // Starts from the standard set, so writers not wrapped below keep working whatever the flag
    // says.
    CardSaveWriters writers = CardSaveWriters::standard();
    // Wraps a writer of whatever signature in one that checks the flag at call time. Flipping the
    // flag later therefore changes what the next save does, without building a new window.
    const auto failWhileSet = [failing]<typename Write>(Write write) {
        return [failing, write](const auto &...arguments) {
            // Throws before the real writer is called, so a failed save leaves the file exactly as
            // it was.
            if (*failing)
                throw CardFileWriteError::emptyTitle();
            return write(arguments...);
        };
    };
    writers.rewritePlacedCard = failWhileSet(writers.rewritePlacedCard);
    writers.updateInboxCard = failWhileSet(writers.updateInboxCard);
    return writers;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the test of the same name, and that test runs once per row.
class CardSaveActionsTest : public QObject {
    Q_OBJECT

private slots:
    // Makes QStandardPaths give test locations, so a run stays out of the user's own data
    // directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test and each data row, so no setting carries over from one to the next.
    void init() { QSettings().clear(); }

    void quickSavesOfOneCardKeepEveryEdit_data();
    void quickSavesOfOneCardKeepEveryEdit();
    void savesRunAndLandInCommitOrder();
    void failedSaveShowsItsErrorOnly();
    void failingAutosavesAlertOnceAndAreKept();
    void failedTextIsTheCardsTextUntilWritten();
    void saveLandingInAnotherVaultActsOnNothing_data();
    void saveLandingInAnotherVaultActsOnNothing();
    void titleSaveMovesTheWindowsReferences();
    void cardChangedOnDiskIsSavedFromTheValueHandedIn();
    void versionChangedBehindAStalePaneIsKeptAndTold();
    void unplacedTitleSaveSelectsTheSavedCard();
    void bodySaveThatRenamesANoteKeepsItSelected_data();
    void bodySaveThatRenamesANoteKeepsItSelected();
    void closingTheWindowFinishesQueuedSaves();
    void commandOnACardWaitsForItsEditorsSaves_data();
    void commandOnACardWaitsForItsEditorsSaves();
};

void CardSaveActionsTest::quickSavesOfOneCardKeepEveryEdit_data()
{
    QTest::addColumn<bool>("bodyFirst");
    QTest::newRow("body, then title") << true;
    QTest::newRow("title, then body") << false;
}

// Two saves made from the same old value must add up. In the first row the title save still
// carries "Old body." yet must not bring it back, and in the second the body save still names
// 4a--lamp.md although the file has become 4a--rope.md.
void CardSaveActionsTest::quickSavesOfOneCardKeepEveryEdit()
{
    QFETCH(bool, bodyFirst);
    Window window;
    // Both edits hand over the card as the pane had it before either landed.
    const ZettelCard stale = window.lamp();
    if (bodyFirst) {
        window.saves->updateCardBody(stale, QStringLiteral("New body."));
        window.saves->updateCardTitle(stale, QStringLiteral("Rope"));
    } else {
        window.saves->updateCardTitle(stale, QStringLiteral("Rope"));
        window.saves->updateCardBody(stale, QStringLiteral("New body."));
    }
    window.settle();

    QCOMPARE(window.state->cardError(), std::nullopt);
    // One file per card: the rename must not leave 4a--lamp.md behind, nor may the second save
    // create it again.
    QCOMPARE(window.cardFiles(), (QStringList{QStringLiteral("20260203040506--loose.md"), QStringLiteral("4a--rope.md")}));
    const ZettelCard onDisk = readPlacedCard(window.card("4a--rope.md"));
    QCOMPARE(onDisk.title, QStringLiteral("Rope"));
    QCOMPARE(onDisk.body, QStringLiteral("New body."));
    QCOMPARE(window.state->vaultIndex().cards().size(), 1);
    // The index must hold exactly what reading the file gives, so a later edit starts from the
    // true text.
    QCOMPARE(window.state->vaultIndex().cards().first(), onDisk);
    QCOMPARE(window.state->selectedCardFieldItemID(), std::optional(ID::placed(onDisk.id)));
}

void CardSaveActionsTest::savesRunAndLandInCommitOrder()
{
    FakeWriters fake;
    Window window(fake.writers());
    QStringList landed;
    // Collects bodies as outcomes are applied, which is a separate order from the one the writers
    // ran in. Both are checked below.
    connect(window.saves.get(), &CardSaveActions::savedCardApplied, this,
        [&](const CardFieldItem &saved) { landed.append(saved.body()); });
    // One value is handed in three times, so the order of the calls is all that decides which body
    // stays.
    ZettelCard card = window.lamp();
    for (const QString &body : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        window.saves->updateCardBody(card, body);
    window.settle();
    QCOMPARE(*fake.order, (QStringList{QStringLiteral("Lamp/one"), QStringLiteral("Lamp/two"), QStringLiteral("Lamp/three")}));
    QCOMPARE(landed, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QCOMPARE(window.state->vaultIndex().cards().first().body, QStringLiteral("three"));
}

void CardSaveActionsTest::failedSaveShowsItsErrorOnly()
{
    FakeWriters fake;
    *fake.failure = QStringLiteral("fail");
    Window window(fake.writers());
    const QList<ZettelCard> before = window.state->vaultIndex().cards();
    // The other card is selected on purpose: had the lamp been selected, a failed save that
    // wrongly moved the selection to its own card would go unnoticed.
    const auto selection = ID::unplaced(window.card("20260203040506--loose.md"));
    window.state->setSelectedCardFieldItemID(selection);
    // The lowest possible value means no edit has been stamped yet.
    QCOMPARE(window.state->lastEditorMutationAt(), std::numeric_limits<qint64>::min());

    window.saves->updateCardTitle(window.lamp(), QStringLiteral("Rope"));
    // Stamped at commit, before the file work.
    QVERIFY(window.state->lastEditorMutationAt() > 0);
    window.settle();
    QCOMPARE(window.state->cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(window.state->cardError()->message, QStringLiteral("A card title cannot be empty."));
    // The card shows the title typed, which is owed; nothing else changed.
    ZettelCard shown = before.first();
    shown.title = QStringLiteral("Rope");
    QCOMPARE(window.state->vaultIndex().cards(), QList<ZettelCard>{shown});
    QCOMPARE(window.state->selectedCardFieldItemID(), std::optional(selection));
}

void CardSaveActionsTest::failingAutosavesAlertOnceAndAreKept()
{
    FakeWriters fake;
    *fake.failure = QStringLiteral("fail");
    Window window(fake.writers());
    int alerts = 0;
    // Dismissing the alert also changes this field, so the second condition counts just the
    // changes that leave an error in place.
    QObject::connect(window.state.get(), &WorkbenchState::changed, [&](WorkbenchState::Field field) {
        if (field == WorkbenchState::Field::cardError && window.state->cardError())
            ++alerts;
    });
    const auto typeAndSettle = [&](const QString &body) {
        // The alert is dismissed between two autosaves.
        window.state->setCardError(std::nullopt);
        // The card is read from the index again for each edit, as a pane would, so the second edit
        // starts from a card that already shows the first, unsaved text.
        window.saves->updateCardBody(window.lamp(), body);
        window.settle();
    };

    typeAndSettle(QStringLiteral("One"));
    typeAndSettle(QStringLiteral("One two"));
    typeAndSettle(QStringLiteral("One two three"));
    QCOMPARE(alerts, 1);
    // Three failures leave one entry, named after the card's title, because a newer body replaces
    // the older one that was owed.
    QCOMPARE(window.saves->failedSaves().descriptions(),
        QStringList{QStringLiteral("\u201CLamp\u201D: A card title cannot be empty.")});

    // Tried again with room: the last failed save holds all the text;
    // nothing is kept then, and a new failure alerts.
    fake.failure->clear();
    fake.order->clear();
    window.saves->retryFailedSaves();
    window.settle();
    // A single write with the last body: the two earlier texts are not written one after another.
    QCOMPARE(*fake.order, QStringList{"Lamp/One two three"});
    QVERIFY(window.saves->failedSaves().isEmpty());
    QCOMPARE(window.lamp().body, QStringLiteral("One two three"));
    *fake.failure = QStringLiteral("fail");
    typeAndSettle(QStringLiteral("Five"));
    window.saves->updateCardTitle(window.lamp(), QStringLiteral("Lamp post"));
    window.settle();
    // One alert, one line for the card's two owed fields.
    QCOMPARE(alerts, 2);
    QCOMPARE(window.saves->failedSaves().descriptions().size(), 1);

    // A title saved since settles the title, but holds none of the body:
    // the body is still owed, and its retry writes it beside the new title.
    fake.failure->clear();
    // Works on a card that owes both its title "Lamp post" and its body "Five". The new title
    // replaces the owed one, so one entry remains, for the body.
    window.saves->updateCardTitle(window.lamp(), QStringLiteral("Rope"));
    window.settle();
    QCOMPARE(window.saves->failedSaves().descriptions().size(), 1);
    // Drops the record of the title save, so that what follows shows the retry alone.
    fake.order->clear();
    window.saves->retryFailedSaves();
    window.settle();
    QVERIFY(window.saves->failedSaves().isEmpty());
    QCOMPARE(*fake.order, QStringList{"Rope/Five"});
    QCOMPARE(window.lamp().title, QStringLiteral("Rope"));
    QCOMPARE(window.lamp().body, QStringLiteral("Five"));
    *fake.failure = QStringLiteral("fail");
    typeAndSettle(QStringLiteral("Six"));
    QVERIFY(!window.saves->failedSaves().isEmpty());

    // Another vault's panes hold none of this text.
    QTemporaryDir other;
    // Changing to another vault path is enough to drop what was owed. No retry or settle is
    // needed.
    window.state->setVaultStatus(unloadedVaultStatus(other.path()));
    QVERIFY(window.saves->failedSaves().isEmpty());
}

void CardSaveActionsTest::failedTextIsTheCardsTextUntilWritten()
{
    const auto failing = std::make_shared<bool>(true);
    Window window(writersFailingWhile(failing));
    const QString loose = window.card("20260203040506--loose.md");
    // Looks the card up anew on each call, since the index is replaced when the vault is loaded
    // again.
    const auto inboxCard = [&] { return *window.state->vaultIndex().unplacedCard(loose); };
    window.saves->updateCardBody(window.lamp(), QStringLiteral("Typed."));
    window.saves->updateUnplacedTitle(inboxCard(), QStringLiteral("Tight"));
    window.settle();

    // The index (and so the panes, the Main Box and the rail) holds what
    // was typed, also once the vault is read again from disk.
    QCOMPARE(window.lamp().body, QStringLiteral("Typed."));
    QCOMPARE(inboxCard().title, QStringLiteral("Tight"));
    // The files still hold the old text at this point, so the snapshot does too. Applying it must
    // put the owed text back on top, field by field: the inbox card gets its typed title but keeps
    // the body that was read.
    applyLoadedVault(*window.state, window.sessions, loadVaultSnapshot(window.dir.path(), std::nullopt),
        window.dir.path());
    QCOMPARE(window.lamp().body, QStringLiteral("Typed."));
    QCOMPARE(inboxCard().title, QStringLiteral("Tight"));
    QCOMPARE(inboxCard().body, QStringLiteral("Loose body."));
    // Shows that the typed text lives in memory alone so far, and that the checks above did not
    // pass because of a write.
    QCOMPARE(readPlacedCard(window.card("4a--lamp.md")).body, QStringLiteral("Old body."));

    // The next edit builds on it and, once the vault can be written, is
    // written over the card as it was read: the file holds no version of
    // another program.
    *failing = false;
    window.state->setCardError(std::nullopt);
    // Adds to the body the index shows, so "Typed." becomes "Typed. More." If the index had gone
    // back to the disk text, the result would be "Old body. More."
    window.saves->updateCardBody(window.lamp(), window.lamp().body + QStringLiteral(" More."));
    window.settle();
    QCOMPARE(window.state->cardError(), std::nullopt);
    QCOMPARE(readPlacedCard(window.card("4a--lamp.md")).body, QStringLiteral("Typed. More."));
    QCOMPARE(window.lamp().body, QStringLiteral("Typed. More."));
    QVERIFY(!QDir(window.dir.path() + QStringLiteral("/.duduradiduza/conflicts")).exists());
    // The inbox title is still owed, and its card still shows it.
    QCOMPARE(window.saves->failedSaves().descriptions().size(), 1);
    QCOMPARE(inboxCard().title, QStringLiteral("Tight"));
    window.saves->retryFailedSaves();
    window.settle();
    QVERIFY(window.saves->failedSaves().isEmpty());
    // The retry of the title also renames the file, from loose to tight, just as a first
    // successful save would.
    QCOMPARE(window.cardFiles(), (QStringList{QStringLiteral("20260203040506--tight.md"), QStringLiteral("4a--lamp.md")}));
    QCOMPARE(window.state->cardError(), std::nullopt);
}

void CardSaveActionsTest::saveLandingInAnotherVaultActsOnNothing_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("success") << false;
    QTest::newRow("failure is still shown") << true;
}

void CardSaveActionsTest::saveLandingInAnotherVaultActsOnNothing()
{
    QFETCH(bool, fails);
    FakeWriters fake;
    if (fails)
        *fake.failure = QStringLiteral("fail");
    Window window(fake.writers());
    // Queued while the first vault is open. Its outcome cannot be applied until settle() processes
    // events, and by then the state belongs to the other vault.
    window.saves->updateCardTitle(window.lamp(), QStringLiteral("Rope"));
    QTemporaryDir other;
    window.state->setVaultStatus(unloadedVaultStatus(other.path()));
    window.state->setVaultIndex(VaultIndex::empty());
    window.state->setSelectedCardFieldItemID(std::nullopt);
    window.settle();
    QCOMPARE(window.state->vaultIndex().cards().size(), 0);
    QCOMPARE(window.state->selectedCardFieldItemID(), std::nullopt);
    // The error is the one thing that crosses over: the user must learn that text was not written,
    // even after leaving that vault.
    QCOMPARE(window.state->cardError().has_value(), fails);
}

void CardSaveActionsTest::titleSaveMovesTheWindowsReferences()
{
    Window window;
    const QString oldID = window.card("4a--lamp.md");
    const QString newID = window.card("4a--rope.md");
    const QString inbox = window.card("20260203040506--loose.md");
    // The unrelated path comes first, so the check shows that just the matching entry is replaced
    // and that the order of pins is kept.
    window.state->setPinnedCardIDs({QStringLiteral("/elsewhere.md"), oldID});
    window.state->setSelectedPlacementAnchorID(oldID);
    window.state->requestScroll(ID::placed(oldID));
    window.state->setPendingBodyFocusID(ID::placed(oldID));
    // The counter is compared after the save: the scroll target must follow the card to its new
    // path without asking the view to scroll again.
    const int scrollRequests = window.state->mainBoxScrollRequest();

    window.saves->updateCardTitle(window.lamp(), QStringLiteral("Rope"));
    window.settle();
    QCOMPARE(window.state->pinnedCardIDs(), (QList<QString>{QStringLiteral("/elsewhere.md"), newID}));
    QCOMPARE(window.state->selectedPlacementAnchorID(), std::optional(newID));
    QCOMPARE(window.state->mainBoxScrollTargetID(), std::optional(ID::placed(newID)));
    QCOMPARE(window.state->mainBoxScrollRequest(), scrollRequests);
    QCOMPARE(window.state->pendingBodyFocusID(), std::optional(ID::placed(newID)));
    QCOMPARE(window.state->selectedCardFieldItemID(), std::optional(ID::placed(newID)));

    // References to other items are left alone.
    window.state->setPendingBodyFocusID(ID::unplaced(inbox));
    // Looked up by the new path, because lamp() would find nothing after the rename.
    window.saves->updateCardTitle(*window.state->vaultIndex().card(newID), QStringLiteral("Lamp"));
    window.settle();
    QCOMPARE(window.state->pendingBodyFocusID(), std::optional(ID::unplaced(inbox)));
}

void CardSaveActionsTest::cardChangedOnDiskIsSavedFromTheValueHandedIn()
{
    Window window;
    // Lets one save of our own land first, so that "Mine." is the last text this window wrote.
    window.saves->updateCardBody(window.lamp(), QStringLiteral("Mine."));
    window.settle();
    // Another program rewrites the card; the pane is handed its text.
    write(window.card("4a--lamp.md"), QByteArray(lampText).replace("Old body.", "Written elsewhere, longer."));
    // The value handed in is newer than that last save. If the title save built on what it had
    // written itself, "Mine." would overwrite the other program's text.
    const ZettelCard fresh = readPlacedCard(window.card("4a--lamp.md"));
    window.saves->updateCardTitle(fresh, QStringLiteral("Rope"));
    window.settle();
    QCOMPARE(readPlacedCard(window.card("4a--rope.md")).body, QStringLiteral("Written elsewhere, longer."));
}

// Unlike the test above, the pane here has not seen the other program's text. The user's edit wins
// in the file, the other version is kept as a copy, and a message says so.
void CardSaveActionsTest::versionChangedBehindAStalePaneIsKeptAndTold()
{
    Window window;
    const ZettelCard stale = window.lamp();
    // Another program rewrites the card while the pane still shows its old text.
    write(window.card("4a--lamp.md"), QByteArray(lampText).replace("Old body.", "Written elsewhere."));
    window.saves->updateCardBody(stale, QStringLiteral("Mine."));
    window.settle();

    QCOMPARE(readPlacedCard(window.card("4a--lamp.md")).body, QStringLiteral("Mine."));
    // The save succeeded, yet cardError is set: it also carries notices, so a value there does not
    // prove that nothing was written.
    QVERIFY(window.state->cardError().has_value());
    QVERIFY2(window.state->cardError()->message.startsWith(
                 QStringLiteral("Another program had changed \u201C4a--lamp.md\u201D.")),
        qPrintable(window.state->cardError()->message));
    const QDir conflicts(window.dir.path() + QStringLiteral("/.duduradiduza/conflicts"));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(conflicts.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("Written elsewhere."));
}

void CardSaveActionsTest::unplacedTitleSaveSelectsTheSavedCard()
{
    Window window;
    // Handed to both saves, so the body save still names loose.md after the title save has renamed
    // it to tight.md. It must find the renamed file and not create the old one again.
    const UnplacedCard stale = *window.state->vaultIndex().unplacedCard(window.card("20260203040506--loose.md"));
    window.saves->updateUnplacedTitle(stale, QStringLiteral("Tight"));
    window.saves->updateUnplacedBody(stale, QStringLiteral("Tight body."));
    window.settle();
    QCOMPARE(window.state->cardError(), std::nullopt);
    const QString saved = window.card("20260203040506--tight.md");
    QCOMPARE(window.state->selectedCardFieldItemID(), std::optional(ID::unplaced(saved)));
    QCOMPARE(window.state->vaultIndex().unplacedCards().size(), 1);
    QCOMPARE(window.state->vaultIndex().unplacedCards().first().body, QStringLiteral("Tight body."));
    QVERIFY(!QFile::exists(window.card("20260203040506--loose.md")));
}

// A note whose file name is not the one its title (and a literature note's
// key) gives, named so by hand: the first save of its body gives it that
// name. The selection used to stay on the old name, which no card held
// any more, and the pane closed under the user's typing.
void CardSaveActionsTest::bodySaveThatRenamesANoteKeepsItSelected_data()
{
    QTest::addColumn<int>("kind"); // CardFieldItem::Kind
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("savedName");
    // "idea" is kept as the first part and the title is added after "--".
    QTest::newRow("inbox note") << int(CardFieldItem::Kind::unplaced) << QStringLiteral("idea.md") << inboxText
                                << QStringLiteral("idea--loose.md");
    // Here the first part comes from the citekey, so "smith" is replaced by "smith2020" and not
    // kept.
    QTest::newRow("literature note")
        << int(CardFieldItem::Kind::literature) << QStringLiteral("smith.md")
        << QByteArray(":ZETTEL:\n:id: LIT-UUID\n:type: lit\n:citekey: smith2020\n:title: Paper\n:END:\n\n# Paper\n")
        << QStringLiteral("smith2020--paper.md");
    // With no citekey, the old name "waiting" stays as the first part, as for the inbox note.
    QTest::newRow("pending literature note")
        << int(CardFieldItem::Kind::pendingLiterature) << QStringLiteral("waiting.md")
        << QByteArray(":ZETTEL:\n:id: PENDING-UUID\n:type: lit-pending\n:pending-source-id: S1\n:title: Draft\n"
                      ":END:\n\n# Draft\n")
        << QStringLiteral("waiting--draft.md");
}

void CardSaveActionsTest::bodySaveThatRenamesANoteKeepsItSelected()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, savedName);
    Window window;
    // The window has already loaded its vault, so the extra note becomes known to the index
    // through the second load.
    write(window.card(name), text);
    applyLoadedVault(*window.state, window.sessions, loadVaultSnapshot(window.dir.path(), std::nullopt),
        window.dir.path());
    const ID selected{CardFieldItem::Kind(kind), window.card(name)};
    const std::optional<CardFieldItem> note = cardFieldItem(window.state->vaultIndex(), selected);
    // Must hold before the note is dereferenced below. It also shows that the index finds the note
    // under its hand-given name.
    QVERIFY(note);
    window.state->setSelectedCardFieldItemID(selected);

    // The getters act as a type test: a null result means another kind, and the last branch relies
    // on the pending note being the one kind left.
    if (const UnplacedCard *inbox = note->unplacedCard())
        window.saves->updateUnplacedBody(*inbox, QStringLiteral("Mine."));
    else if (const LiteratureNote *literature = note->literatureNote())
        window.saves->updateLiteratureNoteBody(*literature, QStringLiteral("Mine."));
    else
        window.saves->updatePendingLiteratureNoteBody(*note->pendingLiteratureNote(), QStringLiteral("Mine."));
    window.settle();
    QCOMPARE(window.state->cardError(), std::nullopt);
    QVERIFY(!QFile::exists(window.card(name)));
    QCOMPARE(window.state->selectedCardFieldItemID(),
        std::optional(ID{CardFieldItem::Kind(kind), window.card(savedName)}));
    // The id alone is not enough: it must also lead to a card in the index, or the pane would have
    // nothing to show.
    QVERIFY(window.state->selectedCardFieldItem().has_value());
    QCOMPARE(window.state->selectedCardFieldItem()->body(), QStringLiteral("Mine."));
}

void CardSaveActionsTest::closingTheWindowFinishesQueuedSaves()
{
    Window window;
    const ZettelCard card = window.lamp();
    // No settle() follows, so saves may still be waiting when the window is taken down. The last
    // one queued is number 19.
    for (int i = 0; i < 20; ++i)
        window.saves->updateCardBody(card, QStringLiteral("Draft %1").arg(i));
    // The save actions go first because they were built on the queue. Destroying the queue must
    // then finish the waiting work, or the file would hold an earlier draft.
    window.saves.reset();
    window.queue.reset();
    QCOMPARE(readPlacedCard(window.card("4a--lamp.md")).body, QStringLiteral("Draft 19"));
}

void CardSaveActionsTest::commandOnACardWaitsForItsEditorsSaves_data()
{
    QTest::addColumn<bool>("savesFail");
    QTest::newRow("saves land") << false;
    QTest::newRow("saves fail") << true;
}

// A command such as a move must work on the card as last written, so it is held back until the
// editors' pending text is saved. If that fails, it gets the error message and does not run.
void CardSaveActionsTest::commandOnACardWaitsForItsEditorsSaves()
{
    QFETCH(bool, savesFail);
    const auto failing = std::make_shared<bool>(savesFail);
    Window window(writersFailingWhile(failing));
    const UnplacedCard inbox = *window.state->vaultIndex().unplacedCard(window.card("20260203040506--loose.md"));
    // The editors hold a new title and body, which the command's card lacks.
    window.saves->setEditorFlush([&] {
        window.saves->updateUnplacedTitle(inbox, QStringLiteral("Tidy"));
        window.saves->updateUnplacedBody(inbox, QStringLiteral("Loose body. Fresh"));
    });
    std::optional<CardFieldItem> proceeded;
    std::optional<QString> stopped;
    window.saves->afterSavingEdits(
        CardFieldItem(inbox), [&](const CardFieldItem &saved) { proceeded = saved; },
        [&](const QString &failure) { stopped = failure; });
    // Neither callback may run during the call itself: the saves have just been queued and their
    // outcome is not known yet.
    QVERIFY(!proceeded && !stopped);
    window.settle();
    QCoreApplication::processEvents();

    if (savesFail) {
        QCOMPARE(proceeded, std::nullopt);
        QCOMPARE(stopped, std::optional(QStringLiteral("A card title cannot be empty.")));
        return;
    }
    // Just one of the two callbacks may run.
    QCOMPARE(stopped, std::nullopt);
    QVERIFY(proceeded && proceeded->unplacedCard());
    // The card as written last: under its new name, with both edits.
    const UnplacedCard &saved = *proceeded->unplacedCard();
    QCOMPARE(saved.fileURL, window.card("20260203040506--tidy.md"));
    // The command receives exactly what is on disk, so it can go on from this value without
    // reading the file again.
    QCOMPARE(saved, readUnplacedCard(saved.fileURL));
    QCOMPARE(saved.title, QStringLiteral("Tidy"));
    QCOMPARE(saved.body, QStringLiteral("Loose body. Fresh"));
}

// Gives the tests a QCoreApplication, whose event handling settle() needs, without a display. The
// .moc include below is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(CardSaveActionsTest)
#include "tst_card_save_actions.moc"
