/*
 * Exercises WorkbenchState without loading a folder: a ready-made index goes in through
 * setVaultIndex, and the tests then watch selection, placement anchor, context rail, pins, scroll
 * requests and errors. Several of these move with the selection, so the index and the starting
 * values are set first and the selection is made last. Items are addressed by kind and path
 * together, and that pair decides whether a selection survives a new index. The last tests leave
 * the state aside and compare two indexes, to follow a card or note to its new file by its uuid.
 * The calls take effect at once, with no event loop.
 */
#include "workbench/SelectionResolution.h"
#include "workbench/WorkbenchState.h"

#include "support/TestCards.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// One card of each kind, plus a placed card addressed in capitals.
VaultIndex sampleIndex()
{
    VaultIndexSources sources;
    sources.placedCards = {placedCard(QStringLiteral("4a1"), QStringLiteral("Four")),
        placedCard(QStringLiteral("7B"), QStringLiteral("Seven"))};
    sources.inboxCards = {inboxCard(QStringLiteral("20260203040506--loose-thought.md"), QStringLiteral("Loose"))};
    sources.literatureNotes = {literatureNote(QStringLiteral("rivera2019"), QStringLiteral("Rivera"))};
    sources.pendingLiteratureNotes = {pendingNote(QStringLiteral("20260301120000--pending.md"), QStringLiteral("src1"))};
    return buildVaultIndex(sources);
}

// These paths have to agree with the file names the helpers give by default: 4a1 yields
// 4a1--card.md, rivera2019 yields rivera2019--note.md. Otherwise the ids would find nothing in
// sampleIndex().
const QString placedID = cardPath(QStringLiteral("4a1--card.md"));
const QString inboxID = cardPath(QStringLiteral("20260203040506--loose-thought.md"));
const QString literatureID = cardPath(QStringLiteral("rivera2019--note.md"));
const QString pendingID = cardPath(QStringLiteral("20260301120000--pending.md"));

// A note of `kind` (not a placed card) in `fileName`, of the citation key
// smith2020, with `uuid` as its drawer's "id"; without one (empty) its uuid
// is its file's path.
CardFieldItem note(CardFieldItem::Kind kind, const QString &fileName, const QString &uuid)
{
    // The card comes by value, so the changes stay in a copy, and auto lets one lambda serve three
    // card types. uuid and drawer entry are set together, so that the two agree.
    const auto withDrawerID = [&uuid](auto card) {
        if (!uuid.isEmpty()) {
            card.uuid = uuid;
            card.metadata.insert(QStringLiteral("id"), uuid);
        }
        return CardFieldItem(std::move(card));
    };
    if (kind == CardFieldItem::Kind::unplaced)
        return withDrawerID(inboxCard(fileName));
    if (kind == CardFieldItem::Kind::literature)
        return withDrawerID(literatureNote(QStringLiteral("smith2020"), QString(), QString(), fileName));
    return withDrawerID(pendingNote(fileName, QStringLiteral("S1")));
}

// Sorts mixed items back into the lists buildVaultIndex takes. An accessor gives a null pointer
// for an item of another kind; a placed card matches none of the three and is left out silently.
VaultIndex indexOf(const QList<CardFieldItem> &notes)
{
    VaultIndexSources sources;
    for (const CardFieldItem &item : notes) {
        if (const UnplacedCard *inbox = item.unplacedCard())
            sources.inboxCards.append(*inbox);
        else if (const LiteratureNote *literature = item.literatureNote())
            sources.literatureNotes.append(*literature);
        else if (const PendingLiteratureNote *pending = item.pendingLiteratureNote())
            sources.pendingLiteratureNotes.append(*pending);
    }
    return buildVaultIndex(sources);
}

} // namespace

class WorkbenchStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // A WorkbenchState built with nullopt takes its folder and its rail visibility from the
    // settings, so a value left by an earlier test would change where the next one starts.
    void init() { QSettings().clear(); }

    void initialVaultComesFromLaunchElseRemembered();
    void settersReportOnlyRealChanges();
    void selectionMovesAnchorAndRail_data();
    void selectionMovesAnchorAndRail();
    void placedSelectionBindingClearsAnyKind();
    void openCardLinkTarget();
    void openVaultMapNode();
    void pinsResolveOnlyForPinnedItems();
    void resolvedSelection_data();
    void resolvedSelection();
    void renamedPlacedCard_data();
    void renamedPlacedCard();
    void renamedNote_data();
    void renamedNote();
};

// The launch folder comes first, then the remembered one, then none. In the first two cases the
// status carries the url with zero counts, as for a folder that has not been loaded yet.
void WorkbenchStateTest::initialVaultComesFromLaunchElseRemembered()
{
    QTemporaryDir remembered;
    rememberVaultFolder(remembered.path());

    // The launch folder wins; the remembered one is not even consulted.
    const WorkbenchState launched(QStringLiteral("/launch/box"));
    QCOMPARE(launched.vaultStatus(), unloadedVaultStatus(QStringLiteral("/launch/box")));

    const WorkbenchState restored(std::nullopt);
    QCOMPARE(restored.vaultStatus(), unloadedVaultStatus(remembered.path()));
    QCOMPARE(restored.vaultStatus().markdownFileCount, 0);

    QSettings().clear();
    const WorkbenchState none(std::nullopt);
    QCOMPARE(none.vaultStatus(), VaultStatus::empty());
    QVERIFY(none.isContextVisible());
}

void WorkbenchStateTest::settersReportOnlyRealChanges()
{
    WorkbenchState state(std::nullopt);
    QSignalSpy changes(&state, &WorkbenchState::changed);
    // These three values are the ones a new state starts with, so setting them is no change and no
    // signal may follow.
    state.setMainBoxFilterText(QString());
    state.setMainBoxFocusMode(MainBoxFocusMode::search);
    state.setSelectedCardFieldItemID(std::nullopt);
    QCOMPARE(changes.count(), 0);

    state.setMainBoxFilterText(QStringLiteral(" hub "));
    state.setMainBoxFilterText(QStringLiteral(" hub "));
    // The second call repeats the text and adds nothing. The signal carries the changed field as
    // its first argument, which tells a listener what to read again.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<WorkbenchState::Field>(), WorkbenchState::Field::mainBoxFilterText);

    // Counters change on every request.
    state.requestFocusReset();
    state.requestFocusReset();
    QCOMPARE(state.focusResetToken(), 2);

    // The rail's visibility is a user setting, written through at once.
    state.setContextVisible(false);
    QCOMPARE(QSettings().value(QLatin1String(WorkbenchState::contextVisibleSettingsKey)).toBool(), false);
    // A second state, built while the first still exists, reads the stored value: saving does not
    // wait for the first one to be destroyed.
    QVERIFY(!WorkbenchState(std::nullopt).isContextVisible());
}

// The rows add up to a rule: a placed or inbox selection turns the vault tab to nearby, the pin
// tab stays, and only a placed selection moves the anchor. Literature and no selection change
// neither.
void WorkbenchStateTest::selectionMovesAnchorAndRail_data()
{
    QTest::addColumn<std::optional<ID>>("selection");
    QTest::addColumn<ContextRailTab>("tabBefore");
    QTest::addColumn<ContextRailTab>("tabAfter");
    QTest::addColumn<std::optional<QString>>("anchorAfter");

    // No card has this id; it is a marker that shows whether the anchor was touched.
    const std::optional<QString> oldAnchor = QStringLiteral("old");
    QTest::newRow("placed on vault tab") << std::optional(ID::placed(placedID)) << ContextRailTab::vault
                                         << ContextRailTab::nearby << std::optional(placedID);
    QTest::newRow("placed keeps pin tab") << std::optional(ID::placed(placedID)) << ContextRailTab::pin
                                          << ContextRailTab::pin << std::optional(placedID);
    QTest::newRow("inbox moves rail, keeps anchor") << std::optional(ID::unplaced(inboxID)) << ContextRailTab::vault
                                                    << ContextRailTab::nearby << oldAnchor;
    QTest::newRow("literature leaves vault tab") << std::optional(ID::literature(literatureID))
                                                 << ContextRailTab::vault << ContextRailTab::vault << oldAnchor;
    QTest::newRow("none leaves everything") << std::optional<ID>() << ContextRailTab::vault << ContextRailTab::vault
                                            << oldAnchor;
}

void WorkbenchStateTest::selectionMovesAnchorAndRail()
{
    QFETCH(std::optional<ID>, selection);
    QFETCH(ContextRailTab, tabBefore);
    QFETCH(ContextRailTab, tabAfter);
    QFETCH(std::optional<QString>, anchorAfter);

    WorkbenchState state(std::nullopt);
    state.setVaultIndex(sampleIndex());
    // Tab and anchor are set before the selection, because the selection is what moves them.
    state.setSelectedContextRailTab(tabBefore);
    state.setSelectedPlacementAnchorID(QStringLiteral("old"));
    state.setSelectedItemID(selection);
    QCOMPARE(state.selectedCardFieldItemID(), selection);
    QCOMPARE(state.selectedContextRailTab(), tabAfter);
    QCOMPARE(state.selectedPlacementAnchorID(), anchorAfter);
    // setSelectedItemID asks for no focus reset, unlike setPlacedSelection and openCardLinkTarget,
    // which raise the token.
    QCOMPARE(state.focusResetToken(), 0);
}

// placedSelection() knows placed cards only, so an inbox selection reads as none through it.
// Writing none is not limited in that way and clears the inbox selection too.
void WorkbenchStateTest::placedSelectionBindingClearsAnyKind()
{
    WorkbenchState state(std::nullopt);
    state.setVaultIndex(sampleIndex());
    state.setSelectedItemID(ID::unplaced(inboxID));
    QCOMPARE(state.placedSelection(), std::nullopt);
    state.setPlacedSelection(std::nullopt);
    QCOMPARE(state.selectedCardFieldItemID(), std::nullopt);

    state.setPlacedSelection(placedID);
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::placed(placedID)));
    QCOMPARE(state.focusResetToken(), 1);
}

// A link names an address, not a path: 4A1 is looked up and leads to the id with the path of
// 4a1--card.md. Selection, anchor and focus follow.
void WorkbenchStateTest::openCardLinkTarget()
{
    WorkbenchState state(std::nullopt);
    state.setVaultIndex(sampleIndex());
    // Letter case does not matter for the address.
    state.openCardLinkTarget(QStringLiteral("4A1"));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::placed(placedID)));
    QCOMPARE(state.selectedPlacementAnchorID(), std::optional(placedID));
    QCOMPARE(state.focusResetToken(), 1);
    QCOMPARE(state.cardError(), std::nullopt);

    // A miss reports the address as it was written and leaves the selection where the link before
    // had put it.
    state.openCardLinkTarget(QStringLiteral("99Z"));
    QVERIFY(state.cardError());
    QCOMPARE(state.cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(state.cardError()->message, QStringLiteral("Card link target not found: 99Z"));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::placed(placedID)));
}

// Opening a map node looks the item up by kind and path, selects it and asks the main box to
// scroll to it. Unlike a card link it asks for no focus reset.
void WorkbenchStateTest::openVaultMapNode()
{
    WorkbenchState state(std::nullopt);
    state.setVaultIndex(sampleIndex());
    // Placed and literature misses have their own messages, and both stop before the selection and
    // the scroll request: the counter is still 0 afterwards.
    state.openVaultMapNode(VaultMapNodeID::placed(QStringLiteral("/gone.md")));
    QCOMPARE(state.cardError()->message, QStringLiteral("Map card target not found."));
    state.openVaultMapNode(VaultMapNodeID::literature(QStringLiteral("/gone.md")));
    QCOMPARE(state.cardError()->message, QStringLiteral("Map literature target not found."));
    QCOMPARE(state.selectedCardFieldItemID(), std::nullopt);
    QCOMPARE(state.mainBoxScrollRequest(), 0);

    state.openVaultMapNode(VaultMapNodeID::placed(placedID));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::placed(placedID)));
    QCOMPARE(state.mainBoxScrollTargetID(), std::optional(ID::placed(placedID)));
    QCOMPARE(state.mainBoxScrollRequest(), 1);
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::nearby);
    QCOMPARE(state.focusResetToken(), 0);

    // A literature node moves neither the anchor nor the rail.
    state.setSelectedContextRailTab(ContextRailTab::vault);
    state.openVaultMapNode(VaultMapNodeID::literature(literatureID));
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::literature(literatureID)));
    QCOMPARE(state.selectedPlacementAnchorID(), std::optional(placedID));
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::vault);
    // Two nodes opened, two requests; the misses at the start did not count.
    QCOMPARE(state.mainBoxScrollRequest(), 2);
}

// Pins are kept as ids and looked up when read. A file that is gone stays in pinnedItemIDs() but
// has no item in pinnedItems(). Placed pins come first, in their own order, then literature.
void WorkbenchStateTest::pinsResolveOnlyForPinnedItems()
{
    WorkbenchState state(std::nullopt);
    state.setVaultIndex(sampleIndex());
    state.setPinnedCardIDs({QStringLiteral("/gone.md"), placedID});
    state.setPinnedLiteratureNoteIDs({literatureID});
    QCOMPARE(state.pinnedItemIDs(), (QList<ID>{ID::placed(QStringLiteral("/gone.md")), ID::placed(placedID),
                                        ID::literature(literatureID)}));
    QList<ID> resolved;
    for (const CardFieldItem &item : state.pinnedItems())
        resolved.append(item.id());
    QCOMPARE(resolved, (QList<ID>{ID::placed(placedID), ID::literature(literatureID)}));
}

void WorkbenchStateTest::resolvedSelection_data()
{
    QTest::addColumn<std::optional<ID>>("selection");
    QTest::addColumn<bool>("stays");

    QTest::newRow("none") << std::optional<ID>() << false;
    QTest::newRow("placed still there") << std::optional(ID::placed(placedID)) << true;
    QTest::newRow("inbox still there") << std::optional(ID::unplaced(inboxID)) << true;
    QTest::newRow("literature still there") << std::optional(ID::literature(literatureID)) << true;
    QTest::newRow("pending still there") << std::optional(ID::pendingLiterature(pendingID)) << true;
    QTest::newRow("removed file") << std::optional(ID::placed(cardPath(QStringLiteral("9--gone.md")))) << false;
    // An id the index holds under another kind (an inbox card placed since).
    QTest::newRow("other kind") << std::optional(ID::unplaced(placedID)) << false;
    // Paths are compared exactly, while the address given to openCardLinkTarget is not.
    QTest::newRow("no case folding") << std::optional(ID::placed(placedID.toUpper())) << false;
}

void WorkbenchStateTest::resolvedSelection()
{
    QFETCH(std::optional<ID>, selection);
    QFETCH(bool, stays);
    // The qualification is needed: inside the class the plain name finds this test method, which
    // hides the free function.
    QCOMPARE(sarvinel::resolvedSelection(selection, sampleIndex()), stays ? selection : std::nullopt);
    QCOMPARE(sarvinel::resolvedSelection(selection, VaultIndex::empty()), std::nullopt);
}

// The card starts as 4a--lamp.md. To be found again, its old path must be gone and exactly one
// card must hold its uuid. Blanks at the edge matter as little as letter case, so " u-1" still
// matches U-1.
void WorkbenchStateTest::renamedPlacedCard_data()
{
    QTest::addColumn<QString>("uuidBefore"); // empty: the card had none
    QTest::addColumn<QList<ZettelCard>>("cardsAfter");
    QTest::addColumn<QString>("found"); // empty: none

    // Address and title are the same in all rows, so a match can come only from the uuid, not from
    // 4a or Lamp.
    const auto lamp = [](const std::optional<QString> &uuid, const QString &fileName) {
        return placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"), QString(), uuid, fileName);
    };
    const QString u1 = QStringLiteral("U-1");
    const QString torch = QStringLiteral("4a--torch.md");
    QTest::newRow("renamed") << u1 << QList{lamp(u1, torch)} << cardPath(torch);
    QTest::newRow("uuid in other letter case")
        << u1 << QList{lamp(QStringLiteral(" u-1"), torch)} << cardPath(torch);
    QTest::newRow("old file still held") << u1 << QList{lamp(u1, QStringLiteral("4a--lamp.md")), lamp(u1, torch)}
                                         << QString();
    // With two cards of one uuid there is no telling which is the renamed one, so neither is
    // chosen.
    QTest::newRow("twin uuid") << u1 << QList{lamp(u1, torch), lamp(u1, QStringLiteral("4a--wick.md"))} << QString();
    QTest::newRow("uuid gone") << u1 << QList{lamp(QStringLiteral("U-2"), torch)} << QString();
    // The same address in a new file is not enough without a uuid to compare.
    QTest::newRow("card without uuid") << QString() << QList{lamp(std::nullopt, torch)} << QString();
}

void WorkbenchStateTest::renamedPlacedCard()
{
    QFETCH(QString, uuidBefore);
    QFETCH(QList<ZettelCard>, cardsAfter);
    QFETCH(QString, found);
    VaultIndexSources before;
    before.placedCards = {placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"), QString(),
        uuidBefore.isEmpty() ? std::nullopt : std::optional(uuidBefore), QStringLiteral("4a--lamp.md"))};
    VaultIndexSources after;
    after.placedCards = cardsAfter;
    // Both indexes are needed: the old one gives the uuid that belongs to the old path, the new
    // one is searched for it.
    const std::optional<QString> renamed = renamedPlacedCardID(
        cardPath(QStringLiteral("4a--lamp.md")), buildVaultIndex(before), buildVaultIndex(after));
    QCOMPARE(renamed, found.isEmpty() ? std::nullopt : std::optional(found));
}

// The same rule for the other three kinds, with the kind as a further condition. The note starts
// as smith2020--paper.md and is expected at smith2020--beacon.md or nowhere.
void WorkbenchStateTest::renamedNote_data()
{
    using Kind = CardFieldItem::Kind;
    QTest::addColumn<int>("kind"); // CardFieldItem::Kind of the note renamed
    QTest::addColumn<QString>("uuidBefore"); // empty: the drawer had no id
    QTest::addColumn<QList<CardFieldItem>>("notesAfter");
    QTest::addColumn<QString>("found"); // empty: none

    const QString u1 = QStringLiteral("U-1");
    const QString beacon = QStringLiteral("smith2020--beacon.md");
    const auto renamed = [&](Kind kind, const QString &uuid) { return note(kind, beacon, uuid); };
    QTest::newRow("inbox note") << int(Kind::unplaced) << u1 << QList{renamed(Kind::unplaced, QStringLiteral(" u-1"))}
                                << beacon;
    QTest::newRow("literature note") << int(Kind::literature) << u1 << QList{renamed(Kind::literature, u1)} << beacon;
    QTest::newRow("pending literature note")
        << int(Kind::pendingLiterature) << u1 << QList{renamed(Kind::pendingLiterature, u1)} << beacon;
    // Without a drawer id the uuid is the file's path, which changes with the name, so the old and
    // the new note have nothing in common to match.
    QTest::newRow("no id in the drawer") << int(Kind::literature) << QString()
                                         << QList{renamed(Kind::literature, QString())} << QString();
    // The key alone does not make the note: a copy brought with it has it.
    QTest::newRow("another note of the key")
        << int(Kind::literature) << u1 << QList{renamed(Kind::literature, QStringLiteral("U-2"))} << QString();
    QTest::newRow("twin uuid") << int(Kind::literature) << u1
                               << QList{renamed(Kind::literature, u1),
                                      note(Kind::literature, QStringLiteral("smith2020--wick.md"), u1)}
                               << QString();
    // An inbox note bound to a source meanwhile is another kind of item.
    QTest::newRow("now of another kind") << int(Kind::unplaced) << u1 << QList{renamed(Kind::literature, u1)}
                                         << QString();
    QTest::newRow("old file still held")
        << int(Kind::literature) << u1
        << QList{note(Kind::literature, QStringLiteral("smith2020--paper.md"), u1), renamed(Kind::literature, u1)}
        << QString();
}

void WorkbenchStateTest::renamedNote()
{
    QFETCH(int, kind);
    QFETCH(QString, uuidBefore);
    QFETCH(QList<CardFieldItem>, notesAfter);
    QFETCH(QString, found);
    const CardFieldItem before = note(CardFieldItem::Kind(kind), QStringLiteral("smith2020--paper.md"), uuidBefore);
    // The id found keeps the kind of the old one and takes the new path. When nothing matches the
    // result is none, not the old id.
    const std::optional<ID> renamed = renamedItemID(before.id(), indexOf({before}), indexOf(notesAfter));
    QCOMPARE(renamed, found.isEmpty() ? std::nullopt : std::optional(ID{CardFieldItem::Kind(kind), cardPath(found)}));
}

// A QCoreApplication is enough, as no test here shows a window. The moc output follows because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(WorkbenchStateTest)
#include "tst_workbench_state.moc"
