#pragma once

#include "model/CardKinds.h"
#include "search/CardFieldItem.h"

#include <optional>

namespace sarvinel {

class VaultIndex;

// The note the index holds now for `asked`, a copy of it taken earlier (by
// a confirmation that stood open, say). A note keeps its uuid and its
// folder when its file is renamed, by another program or by a save of its
// title, so the note is found by its uuid: the one at `asked`'s file when
// copies share the uuid, else the only one in that folder. None when the
// note went, when copies share the uuid and none is at that file, or when
// a note without a uuid is no longer at its file: no other note is ever
// taken for it.
std::optional<UnplacedCard> inboxNoteAsHeldNow(const VaultIndex &index, const UnplacedCard &asked);
std::optional<PendingLiteratureNote> pendingLiteratureNoteAsHeldNow(const VaultIndex &index,
    const PendingLiteratureNote &asked);

// The same for an item of any of the four kinds, found among the items of
// its own kind (a row shown before the index changed, say).
std::optional<CardFieldItem> cardFieldItemAsHeldNow(const VaultIndex &index, const CardFieldItem &asked);

} // namespace sarvinel
