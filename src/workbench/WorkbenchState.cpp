/*
 * Carries out the state changes that touch more than one field and resolves the selection and the
 * pins against the current index. The selection is kept as an id with a kind and looked up anew on
 * each call, so a replaced index takes effect at once and a vanished item yields none. Compound
 * actions set their fields one after another, and each change emits its own signal, so a directly
 * connected handler sees the fields set so far but not those still to come.
 */
#include "workbench/WorkbenchState.h"

#include "workbench/SelectionResolution.h"

#include <QSettings>

namespace sarvinel {

VaultStatus unloadedVaultStatus(const QString &folderURL)
{
    VaultStatus status;
    status.url = folderURL;
    return status;
}

WorkbenchState::WorkbenchState(const std::optional<QString> &initialVaultURL, QObject *parent)
    : QObject(parent)
{
    // Written straight to the member: the value comes from the settings, so it needs neither a
    // signal nor a write back.
    m_isContextVisible = QSettings().value(QLatin1String(contextVisibleSettingsKey), true).toBool();
    const std::optional<QString> folder = initialVaultURL ? initialVaultURL : restoreRememberedVault();
    if (folder)
        m_vaultStatus = unloadedVaultStatus(*folder);
}

void WorkbenchState::setContextVisible(bool visible)
{
    if (m_isContextVisible == visible)
        return;
    m_isContextVisible = visible;
    // Written through at once: a process ended by a signal keeps the choice.
    QSettings settings;
    settings.setValue(QLatin1String(contextVisibleSettingsKey), visible);
    settings.sync();
    // Emitted last, so a handler that reads the settings already finds the new value there.
    emit changed(Field::isContextVisible);
}

// The selection, anchor and pins stay as they are; ids missing from the new index just stop
// resolving.
void WorkbenchState::setVaultIndex(const VaultIndex &index)
{
    m_vaultIndex = index;
    emit changed(Field::vaultIndex);
}

void WorkbenchState::reportCardError(const QString &message)
{
    setCardError(CardOperationError::make(tr("Card Error"), message));
}

void WorkbenchState::requestScroll(const std::optional<CardFieldItem::ID> &target)
{
    // The target goes first, so a receiver woken by the counter reads the new one. Asking again
    // for the same item emits nothing here, but the counter still rises, say from 3 to 4, and the
    // request counts as new.
    assign(m_mainBoxScrollTargetID, target, Field::mainBoxScrollTargetID);
    bump(m_mainBoxScrollRequest, Field::mainBoxScrollRequest);
}

// The returned id has to travel with the load. A second call makes the first id stale, so
// mayApplyResult refuses the earlier load even when it finishes last.
QUuid WorkbenchState::beginReloadRequest()
{
    const QUuid id = m_reloadGeneration.beginRequest();
    emit changed(Field::reloadGeneration);
    return id;
}

std::optional<ZettelCard> WorkbenchState::selectedZettelCard() const
{
    const auto &id = m_selectedCardFieldItemID;
    // The lookup takes the bare id without its kind, so the kind must be settled before the index
    // is asked.
    if (!id || id->kind != CardFieldItem::Kind::placed)
        return std::nullopt;
    return m_vaultIndex.card(id->id);
}

std::optional<UnplacedCard> WorkbenchState::selectedUnplacedCard() const
{
    const auto &id = m_selectedCardFieldItemID;
    if (!id || id->kind != CardFieldItem::Kind::unplaced)
        return std::nullopt;
    return m_vaultIndex.unplacedCard(id->id);
}

std::optional<LiteratureNote> WorkbenchState::selectedLiteratureNote() const
{
    const auto &id = m_selectedCardFieldItemID;
    if (!id || id->kind != CardFieldItem::Kind::literature)
        return std::nullopt;
    return m_vaultIndex.literatureNote(id->id);
}

std::optional<PendingLiteratureNote> WorkbenchState::selectedPendingLiteratureNote() const
{
    const auto &id = m_selectedCardFieldItemID;
    if (!id || id->kind != CardFieldItem::Kind::pendingLiterature)
        return std::nullopt;
    return m_vaultIndex.pendingLiteratureNote(id->id);
}

std::optional<CardFieldItem> WorkbenchState::selectedCardFieldItem() const
{
    if (!m_selectedCardFieldItemID)
        return std::nullopt;
    return cardFieldItem(m_vaultIndex, *m_selectedCardFieldItemID);
}

std::optional<WorkbenchState::ItemFile> WorkbenchState::selectedItemFile() const
{
    // Only the selection's own kind can resolve, so the first that exists
    // is the selected item itself.
    const std::optional<CardFieldItem> item = selectedCardFieldItem();
    if (!item)
        return std::nullopt;
    return ItemFile{item->id(), item->fileURL()};
}

QList<CardFieldItem::ID> WorkbenchState::pinnedItemIDs() const
{
    QList<CardFieldItem::ID> ids;
    ids.reserve(m_pinnedCardIDs.size() + m_pinnedLiteratureNoteIDs.size());
    for (const QString &id : m_pinnedCardIDs)
        ids.append(CardFieldItem::ID::placed(id));
    for (const QString &id : m_pinnedLiteratureNoteIDs)
        ids.append(CardFieldItem::ID::literature(id));
    return ids;
}

// Unresolved pins are skipped, not removed: with three pins and one missing from the index this
// gives two items while pinnedItemIDs gives three ids, so positions in the two lists may differ.
QList<CardFieldItem> WorkbenchState::pinnedItems() const
{
    QList<CardFieldItem> items;
    for (const QString &id : m_pinnedCardIDs) {
        if (auto card = m_vaultIndex.card(id))
            items.append(CardFieldItem(std::move(*card)));
    }
    for (const QString &id : m_pinnedLiteratureNoteIDs) {
        if (auto note = m_vaultIndex.literatureNote(id))
            items.append(CardFieldItem(std::move(*note)));
    }
    return items;
}

// The index is not consulted, so the id may name a card that no longer resolves;
// selectedZettelCard gives none in that case.
std::optional<QString> WorkbenchState::placedSelection() const
{
    const auto &id = m_selectedCardFieldItemID;
    if (!id || id->kind != CardFieldItem::Kind::placed)
        return std::nullopt;
    return id->id;
}

// Clearing leaves the anchor and the rail tab alone and requests no focus reset.
void WorkbenchState::setPlacedSelection(const std::optional<QString> &cardID)
{
    if (cardID)
        selectPlacedCardResettingFocus(*cardID);
    else
        setSelectedCardFieldItemID(std::nullopt);
}

void WorkbenchState::setSelectedItemID(const std::optional<CardFieldItem::ID> &id)
{
    setSelectedCardFieldItemID(id);
    if (id && id->kind == CardFieldItem::Kind::placed)
        setSelectedPlacementAnchorID(id->id);
    // An inbox card moves the rail but keeps the previous anchor; a literature note or an empty
    // selection changes neither. Tabs other than Vault stay open.
    const bool movesRail = id && (id->kind == CardFieldItem::Kind::placed || id->kind == CardFieldItem::Kind::unplaced);
    if (movesRail && m_selectedContextRailTab == ContextRailTab::vault)
        setSelectedContextRailTab(ContextRailTab::nearby);
}

void WorkbenchState::selectPlacedCard(const QString &cardID)
{
    setSelectedCardFieldItemID(CardFieldItem::ID::placed(cardID));
    setSelectedPlacementAnchorID(cardID);
    if (m_selectedContextRailTab == ContextRailTab::vault)
        setSelectedContextRailTab(ContextRailTab::nearby);
}

void WorkbenchState::selectPlacedCardResettingFocus(const QString &cardID)
{
    selectPlacedCard(cardID);
    requestFocusReset();
}

void WorkbenchState::openCardLinkTarget(const QString &address)
{
    // An address such as "12A" is looked up as "12a", while the error message keeps the caller's
    // spelling.
    if (const ZettelCard *card = m_vaultIndex.cardsByZettelID().pointer(address.toLower())) {
        selectPlacedCardResettingFocus(card->id);
        return;
    }
    reportCardError(tr("Card link target not found: ") + address);
}

void WorkbenchState::openVaultMapNode(const VaultMapNodeID &node)
{
    switch (node.kind) {
    case VaultMapNodeID::Kind::placed:
        // Checked before anything is set, so a node the index does not hold leaves selection and
        // scroll target untouched.
        if (!m_vaultIndex.cardsByID().pointer(node.id)) {
            reportCardError(tr("Map card target not found."));
            return;
        }
        selectPlacedCard(node.id);
        requestScroll(CardFieldItem::ID::placed(node.id));
        return;
    case VaultMapNodeID::Kind::literature:
        if (!m_vaultIndex.literatureNote(node.id)) {
            reportCardError(tr("Map literature target not found."));
            return;
        }
        // Set directly, since a literature note neither becomes the anchor nor moves the rail.
        setSelectedCardFieldItemID(CardFieldItem::ID::literature(node.id));
        requestScroll(CardFieldItem::ID::literature(node.id));
        return;
    }
}

} // namespace sarvinel
