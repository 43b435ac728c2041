#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

class VaultIndex;

// What the pins store reads of the vault index: the placed cards and the
// literature notes, by id and by UUID. Each lookup answers nothing when the
// index holds no such card.
struct PinnedItemLookup {
    // The UUID of the placed card with this id, exactly as the card carries
    // it; nothing when there is no such card or it has no UUID.
    std::function<std::optional<QString>(const QString &cardID)> placedCardUUID;
    // The UUID of the literature note with this id (only a literature note:
    // a pending note's id finds nothing).
    std::function<std::optional<QString>(const QString &noteID)> literatureNoteUUID;
    // The id of the placed card under this lower-cased UUID.
    std::function<std::optional<QString>(const QString &lowercasedUUID)> placedCardID;
    // The id of the literature note under this lower-cased UUID.
    std::function<std::optional<QString>(const QString &lowercasedUUID)> literatureNoteID;
};

// The lookups over a vault index's tables: cards by id (`cardsByID`), literature
// notes by id (`indexedCardsByID`), and both by UUID (`cardsByUUID`,
// `literatureNotesByUUID`). The index must outlive the lookup.
PinnedItemLookup pinnedItemLookup(const VaultIndex &index);

// The pinned placed cards and literature notes of a vault, kept in
// ".duduradiduza/workbench-state.json" as the UUIDs of the cards, which stay
// the same when a card file gets a new name.
namespace WorkbenchStateStore {

struct State {
    QList<QString> pinnedCardUUIDs;           // in pin order
    QList<QString> pinnedLiteratureNoteUUIDs; // in pin order

    bool operator==(const State &) const = default;
};

// The file's text: pretty-printed with sorted keys, two spaces per level,
// " : " between key and value, no line break after the closing brace.
QByteArray encode(const State &state);

// The state in a file's bytes. Each member is read on its own: a missing
// member, or one that is not an array of strings, reads as an empty list,
// so a damaged member does not take the other's pins with it. Bytes that
// are not a JSON object give nothing.
std::optional<State> decode(const QByteArray &data);

} // namespace WorkbenchStateStore

// The state file of the vault folder.
QString workbenchStateFileURL(const QString &vaultURL);

// Saves the pins: each id is turned into its card's UUID (ids without a
// card or without a UUID are left out, repeated ids are kept), then the file
// is written atomically under a coordinated write of the vault folder. The
// ".duduradiduza" folder is made when missing. Throws FileError when the
// folder cannot be made or the file cannot be written; the earlier file then
// stays as it was.
void saveWorkbenchState(const QList<QString> &pinnedCardIDs, const QList<QString> &pinnedLiteratureNoteIDs,
                        const QString &vaultURL, const PinnedItemLookup &index);
void saveWorkbenchState(const QList<QString> &pinnedCardIDs, const QList<QString> &pinnedLiteratureNoteIDs,
                        const QString &vaultURL, const VaultIndex &index);

// The body of the coordinated write: makes `folderURL`/".duduradiduza" and
// writes `data` atomically as its "workbench-state.json".
void writeWorkbenchStateData(const QString &folderURL, const QByteArray &data);

// The saved state, or nothing when the file is missing, unreadable or not
// a JSON object. Never throws.
std::optional<WorkbenchStateStore::State> loadWorkbenchState(const QString &vaultURL);

// The ids of the saved pins that the index still holds, in saved order,
// repeats kept. Each UUID is lower-cased (not trimmed) for the lookup.
QList<QString> loadPinnedCardIDs(const QString &vaultURL, const PinnedItemLookup &index);
QList<QString> loadPinnedLiteratureNoteIDs(const QString &vaultURL, const PinnedItemLookup &index);
QList<QString> loadPinnedCardIDs(const QString &vaultURL, const VaultIndex &index);
QList<QString> loadPinnedLiteratureNoteIDs(const QString &vaultURL, const VaultIndex &index);

// The pinned card ids and literature-note ids, resolved as the two above
// resolve them, from one reading of the file; nothing when the file gives
// no saved state.
struct PinnedItemIDs {
    QList<QString> cardIDs;
    QList<QString> literatureNoteIDs;
};
std::optional<PinnedItemIDs> loadPinnedItemIDs(const QString &vaultURL, const PinnedItemLookup &index);

} // namespace sarvinel
