/*
 * Looks up selected items in a vault index and carries a selection over from one index to the
 * next. An id is first tried as it stands; only when the new index lacks it does the rename search
 * take the item's uuid from the old index and look for a single match among the new items of the
 * same kind. Nothing is stored here, so both indexes must be at hand for a rename.
 */
#include "workbench/SelectionResolution.h"

#include "index/VaultIndex.h"

namespace sarvinel {

std::optional<CardFieldItem> cardFieldItem(const VaultIndex &index, const CardFieldItem::ID &id)
{
    switch (id.kind) {
    case CardFieldItem::Kind::placed:
        if (auto card = index.card(id.id))
            return CardFieldItem(std::move(*card));
        break;
    case CardFieldItem::Kind::unplaced:
        if (auto card = index.unplacedCard(id.id))
            return CardFieldItem(std::move(*card));
        break;
    case CardFieldItem::Kind::literature:
        if (auto note = index.literatureNote(id.id))
            return CardFieldItem(std::move(*note));
        break;
    case CardFieldItem::Kind::pendingLiterature:
        if (auto note = index.pendingLiteratureNote(id.id))
            return CardFieldItem(std::move(*note));
        break;
    }
    return std::nullopt;
}

std::optional<CardFieldItem::ID> resolvedSelection(const std::optional<CardFieldItem::ID> &selection,
    const VaultIndex &index)
{
    if (!selection || !cardFieldItem(index, *selection))
        return std::nullopt;
    return selection;
}

std::optional<QString> renamedPlacedCardID(const QString &oldID, const VaultIndex &before, const VaultIndex &index)
{
    // An id that still exists was not renamed, even if another card now has the same uuid.
    if (index.card(oldID))
        return std::nullopt;
    const std::optional<ZettelCard> card = before.card(oldID);
    const QString uuid = card && card->uuid ? card->uuid->trimmed().toLower() : QString();
    // A missing card, a missing uuid and a blank one all arrive here as an empty string, which
    // must not go on to match cards whose uuid is blank.
    if (uuid.isEmpty())
        return std::nullopt;
    // The table holds one card per uuid; a twin is found only in the list.
    std::optional<QString> found;
    for (const ZettelCard &candidate : index.cards()) {
        if (!candidate.uuid || candidate.uuid->trimmed().toLower() != uuid)
            continue;
        // A second match makes the answer ambiguous: if files A and B both carry the uuid, neither
        // is chosen, whatever their order in the list.
        if (found)
            return std::nullopt;
        found = candidate.id;
    }
    return found;
}

namespace {

// The drawer's "id" of a note that is not a placed card, trimmed and
// lower-cased; empty when the drawer has none.
template <typename Note>
QString drawerUUID(const Note &note)
{
    if (!note.metadata.contains(QStringLiteral("id")))
        return QString();
    return note.uuid.trimmed().toLower();
}

template <typename Note>
std::optional<QString> renamedNoteID(const std::optional<Note> &before, const QList<Note> &notes)
{
    const QString uuid = before ? drawerUUID(*before) : QString();
    if (uuid.isEmpty())
        return std::nullopt;
    std::optional<QString> found;
    for (const Note &candidate : notes) {
        // A candidate without a drawer id yields an empty string, which never equals the non-empty
        // uuid sought.
        if (drawerUUID(candidate) != uuid)
            continue;
        if (found)
            return std::nullopt;
        found = candidate.id;
    }
    return found;
}

} // namespace

std::optional<CardFieldItem::ID> renamedItemID(const CardFieldItem::ID &old, const VaultIndex &before,
    const VaultIndex &index)
{
    if (cardFieldItem(index, old))
        return std::nullopt;
    std::optional<QString> found;
    // Both lookups stay within the old kind, so an inbox card that has become a placed card gives
    // no result.
    switch (old.kind) {
    case CardFieldItem::Kind::placed:
        found = renamedPlacedCardID(old.id, before, index);
        break;
    case CardFieldItem::Kind::unplaced:
        found = renamedNoteID(before.unplacedCard(old.id), index.unplacedCards());
        break;
    case CardFieldItem::Kind::literature:
        found = renamedNoteID(before.literatureNote(old.id), index.literatureNotes());
        break;
    case CardFieldItem::Kind::pendingLiterature:
        found = renamedNoteID(before.pendingLiteratureNote(old.id), index.pendingLiteratureNotes());
        break;
    }
    if (!found)
        return std::nullopt;
    return CardFieldItem::ID{old.kind, *found};
}

} // namespace sarvinel
