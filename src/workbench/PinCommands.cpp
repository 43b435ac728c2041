/*
 * Changes the pin lists in the window first and then queues a background save of that one change.
 * Changes and finished saves are numbered, and the handler of state changes compares the numbers
 * to tell whether lists just loaded come from a file older than the latest change; if so, it puts
 * the latest lists back. The numbers and latest lists are touched outside the background job,
 * which works on copies. The insert commands do not write a body themselves: they leave a pending
 * insertion in the shared state and switch the focus to the body.
 */
#include "workbench/PinCommands.h"

#include "search/ReferenceText.h"
#include "vault/WorkbenchStateStore.h"
#include "platform/BackgroundWork.h"
#include "workbench/CardSaveActions.h"
#include "workbench/Workbench.h"

#include <algorithm>

namespace sarvinel {

// A card at 12a whose title stays "Memory" after sanitizing gives "[[12a | Memory]]".
QString pinnedCardLinkText(const ZettelCard &card)
{
    return QStringLiteral("[[") + card.zettelID + QStringLiteral(" | ") + sanitizedLinkTitle(card.title)
        + QStringLiteral("]]");
}

PinCommands::PinCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
{
    connect(&workbench.state(), &WorkbenchState::changed, this, &PinCommands::handleStateChange);
    connect(&workbench.cardSaves(), &CardSaveActions::placedCardRenamed, this, &PinCommands::followRenamedCard);
}

PinCommands::~PinCommands()
{
    // A started save is written; only its report is lost.
    m_saveLane.waitForDone();
}

void PinCommands::togglePinForSelection()
{
    const std::optional<CardFieldItem> item = m_workbench.state().selectedCardFieldItem();
    if (!item)
        return;
    if (item->kind() == CardFieldItem::Kind::placed || item->kind() == CardFieldItem::Kind::literature)
        togglePinnedItem(*item);
}

// Pinning appends, so the newest pin stands last in its list. The item's id, which the state's
// combined set holds, decides the direction, while the two lists hold bare card ids. Inbox cards
// and pending literature notes leave before anything is set or saved.
void PinCommands::togglePinnedItem(const CardFieldItem &item)
{
    WorkbenchState &state = m_workbench.state();
    if (state.pinnedItemIDs().contains(item.id())) {
        unpinItem(item);
        return;
    }
    QList<QString> cards = state.pinnedCardIDs();
    QList<QString> notes = state.pinnedLiteratureNoteIDs();
    if (item.kind() == CardFieldItem::Kind::placed)
        cards.append(item.cardID());
    else if (item.kind() == CardFieldItem::Kind::literature)
        notes.append(item.cardID());
    else
        return;
    setPins(cards, notes);
    persistPins({item.kind() == CardFieldItem::Kind::literature, item.cardID(), true});
}

// An id missing from the window's list still leads to a save, which removes it from the file if
// the file holds it.
void PinCommands::unpinItem(const CardFieldItem &item)
{
    WorkbenchState &state = m_workbench.state();
    QList<QString> cards = state.pinnedCardIDs();
    QList<QString> notes = state.pinnedLiteratureNoteIDs();
    if (item.kind() == CardFieldItem::Kind::placed)
        cards.removeAll(item.cardID());
    else if (item.kind() == CardFieldItem::Kind::literature)
        notes.removeAll(item.cardID());
    else
        return;
    setPins(cards, notes);
    persistPins({item.kind() == CardFieldItem::Kind::literature, item.cardID(), false});
}

// Both setters can call handleStateChange, and the first does so while the other list is still the
// old one. The flag makes the handler ignore these calls; without it, a toggle made while an
// earlier save is pending would be undone by the earlier lists, since persistPins records the new
// ones only afterwards.
void PinCommands::setPins(const QList<QString> &cardIDs, const QList<QString> &noteIDs)
{
    m_settingPins = true;
    m_workbench.state().setPinnedCardIDs(cardIDs);
    m_workbench.state().setPinnedLiteratureNoteIDs(noteIDs);
    m_settingPins = false;
}

// Call this after setPins: it takes the latest lists from the state. Without an open vault the
// change stays in the window and gets no number.
void PinCommands::persistPins(const PinChange &pin)
{
    WorkbenchState &state = m_workbench.state();
    const std::optional<QString> vault = state.vaultStatus().url;
    if (!vault)
        return;
    const quint64 change = ++m_latestChange;
    m_latestCardIDs = state.pinnedCardIDs();
    m_latestNoteIDs = state.pinnedLiteratureNoteIDs();
    m_latestVault = vault;
    // The job gets copies of the lists, the vault path and the index, so later changes in the
    // window or a switch of vault do not alter what it writes or where.
    runInBackground<bool>(
        this,
        [pin, cards = m_latestCardIDs, notes = m_latestNoteIDs, vault = *vault, index = state.vaultIndex()] {
            const PinnedItemLookup lookup = pinnedItemLookup(index);
            // The window's lists may be older than the file: the change
            // goes into the pins the file holds now. Without a saved
            // state the window's lists are all there is.
            if (std::optional<PinnedItemIDs> saved = loadPinnedItemIDs(vault, lookup)) {
                QList<QString> &ids = pin.isNote ? saved->literatureNoteIDs : saved->cardIDs;
                if (!pin.pinned)
                    ids.removeAll(pin.cardID);
                else if (!ids.contains(pin.cardID))
                    ids.append(pin.cardID);
                // This writes the file's lists with one id added or removed. If the file holds A
                // and B while the window holds only A, pinning C saves A, B and C.
                saveWorkbenchState(saved->cardIDs, saved->literatureNoteIDs, vault, lookup);
            } else {
                saveWorkbenchState(cards, notes, vault, lookup);
            }
            return true;
        },
        [this, change](bool) { m_savedChange = std::max(m_savedChange, change); },
        [this, change](const QString &description) {
            // A failed save counts as finished too. Otherwise its number would stay below the
            // latest change, and each later reload would bring the window's lists back over those
            // in the file.
            m_savedChange = std::max(m_savedChange, change);
            m_workbench.state().reportCardError(tr("Could not save pins: ") + description);
        },
        m_saveLane);
    m_workbench.sessions().setVaultMapPinnedCardIDs(state.pinnedCardIDs());
}

void PinCommands::followRenamedCard(const QString &oldID, const QString &newID)
{
    // The file names pinned cards by uuid, which a rename keeps: only the
    // window's ids change.
    std::replace(m_latestCardIDs.begin(), m_latestCardIDs.end(), oldID, newID);
}

// Relies on the reload generation changing before the lists of that load arrive. For example,
// change 5 is made while 4 is the last one saved: a reload starting now notes 4, and as 4 is less
// than 5 its lists are replaced. A reload that starts after save 5 has finished notes 5, and its
// lists stand.
void PinCommands::handleStateChange(WorkbenchState::Field field)
{
    WorkbenchState &state = m_workbench.state();
    switch (field) {
    case WorkbenchState::Field::reloadGeneration:
        // What a load or refresh starting now can find in the file at best.
        m_savedAtRequest = m_savedChange;
        break;
    case WorkbenchState::Field::pinnedCardIDs:
    case WorkbenchState::Field::pinnedLiteratureNoteIDs: {
        if (m_settingPins)
            return;
        // Lists read from the file before the latest change was written:
        // the window keeps the latest lists, which the file gets soon.
        const bool readBeforeLatestSave = m_savedAtRequest < m_latestChange;
        // The vault must match too, or the latest lists of one vault would land in another opened
        // before the save was done.
        if (readBeforeLatestSave && m_latestVault == state.vaultStatus().url) {
            setPins(m_latestCardIDs, m_latestNoteIDs);
            m_workbench.sessions().setVaultMapPinnedCardIDs(state.pinnedCardIDs());
        }
        break;
    }
    default:
        break;
    }
}

// State calls take two forms of id here: the bare card id selects a placed card, while scrolling
// and selecting a note take the item id, which carries the kind.
void PinCommands::openPinnedItem(const CardFieldItem &item)
{
    WorkbenchState &state = m_workbench.state();
    if (item.kind() == CardFieldItem::Kind::placed) {
        state.selectPlacedCardResettingFocus(item.cardID());
        state.requestScroll(item.id());
    } else if (item.kind() == CardFieldItem::Kind::literature) {
        state.setSelectedCardFieldItemID(item.id());
        state.setMainBoxScrollTargetID(item.id());
        state.requestFocusReset();
        state.requestScroll(item.id());
    }
}

// Shared by both insert commands, which differ in their messages. The cards are compared by id,
// and an empty result means the message has already been reported, so callers just return.
std::optional<ZettelCard> PinCommands::insertionTarget(const ZettelCard &pinned, const QString &noTargetMessage,
    const QString &selfMessage)
{
    WorkbenchState &state = m_workbench.state();
    const std::optional<ZettelCard> target = state.selectedZettelCard();
    if (!target) {
        state.reportCardError(noTargetMessage);
        return std::nullopt;
    }
    if (target->id == pinned.id) {
        state.reportCardError(selfMessage);
        return std::nullopt;
    }
    return target;
}

void PinCommands::insertPinnedCardReference(const ZettelCard &pinned)
{
    const std::optional<ZettelCard> target = insertionTarget(pinned,
        tr("Select a card before inserting a pinned card reference."),
        tr("A card cannot insert itself as a hub reference."));
    if (!target)
        return;
    WorkbenchState &state = m_workbench.state();
    // The insertion names the target card by id, so it stays tied to the card selected now. A
    // reference goes in as a block, whereas a link goes in at the last selection itself.
    state.setPendingCardBodyInsertion(PendingCardBodyInsertion::make(CardFieldItem::ID::placed(target->id),
        pinnedCardReferenceText(pinned), PendingCardBodyInsertion::Placement::blockAtLastSelection));
    state.setMainBoxFocusMode(MainBoxFocusMode::body);
}

void PinCommands::insertPinnedCardLink(const ZettelCard &pinned)
{
    const std::optional<ZettelCard> target = insertionTarget(pinned,
        tr("Select a card before inserting a pinned card link."), tr("A card cannot insert a link to itself."));
    if (!target)
        return;
    WorkbenchState &state = m_workbench.state();
    state.setPendingCardBodyInsertion(PendingCardBodyInsertion::make(CardFieldItem::ID::placed(target->id),
        pinnedCardLinkText(pinned), PendingCardBodyInsertion::Placement::lastSelection));
    state.setMainBoxFocusMode(MainBoxFocusMode::body);
}

} // namespace sarvinel
