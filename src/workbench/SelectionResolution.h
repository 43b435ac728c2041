#pragma once

#include "search/CardFieldItem.h"

#include <QString>

#include <optional>

namespace sarvinel {

class VaultIndex;

// The item an id names in the index: found by the lookup of the id's own
// kind, with the id compared exactly. None when the index holds no item of
// that kind under that id.
std::optional<CardFieldItem> cardFieldItem(const VaultIndex &index, const CardFieldItem::ID &id);

// Whether a selection survives a new index: the same id while the index
// still holds an item of that kind under that id, else none. Follows
// nothing that moved (a placed inbox card, a renamed file).
std::optional<CardFieldItem::ID> resolvedSelection(const std::optional<CardFieldItem::ID> &selection,
    const VaultIndex &index);

// The file a placed card went to when another program renamed it: the id of
// the one placed card of `index` with the uuid the card `oldID` had in
// `before`, while `index` no longer holds `oldID`. None for a card without
// a uuid, and when no card or several cards of `index` have it.
std::optional<QString> renamedPlacedCardID(const QString &oldID, const VaultIndex &before, const VaultIndex &index);

// The same for a selected item of any kind that another program renamed:
// the one item of its kind in `index` with the uuid `old` had in `before`.
// A note of the other kinds counts only by the "id" of its drawer (without
// one its uuid is its file's path, which a rename changes), never by its
// citation key or pending source: another note of the same key is another
// note.
std::optional<CardFieldItem::ID> renamedItemID(const CardFieldItem::ID &old, const VaultIndex &before,
    const VaultIndex &index);

} // namespace sarvinel
