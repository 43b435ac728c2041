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
    if (index.card(oldID))
        return std::nullopt;
    const std::optional<ZettelCard> card = before.card(oldID);
    const QString uuid = card && card->uuid ? card->uuid->trimmed().toLower() : QString();
    if (uuid.isEmpty())
        return std::nullopt;
    // The table holds one card per uuid; a twin is found only in the list.
    std::optional<QString> found;
    for (const ZettelCard &candidate : index.cards()) {
        if (!candidate.uuid || candidate.uuid->trimmed().toLower() != uuid)
            continue;
        if (found)
            return std::nullopt;
        found = candidate.id;
    }
    return found;
}

} // namespace sarvinel
