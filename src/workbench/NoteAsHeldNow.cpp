/*
 * Matches a copy of a note taken earlier against the lists the index holds now. The public
 * functions pick the list of the note's own kind and hand it to one shared template, which first
 * tries file and uuid together and then the uuid within the folder. Nothing is stored between
 * calls.
 */
#include "workbench/NoteAsHeldNow.h"

#include "index/VaultIndex.h"
#include "model/RenamedItemLookup.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

// The two overloads let the template compare kinds with a plain uuid and kinds that may lack one;
// a missing uuid reads as empty.
QString trimmedUUID(const QString &uuid)
{
    return trimBlanksAndLineEnds(uuid);
}

QString trimmedUUID(const std::optional<QString> &uuid)
{
    return uuid ? trimBlanksAndLineEnds(*uuid) : QString();
}

template <typename Notes, typename Note>
std::optional<Note> noteAsHeldNow(const Notes &held, const Note &asked)
{
    // Two empty uuids compare equal here, so a note without one is still found at its own file,
    // but not if the note there now has a uuid.
    const QString uuid = trimmedUUID(asked.uuid);
    const auto sharesUUID = [&uuid](const Note &note) {
        return trimmedUUID(note.uuid).compare(uuid, Qt::CaseInsensitive) == 0;
    };
    for (const Note &note : held) {
        if (note.fileURL == asked.fileURL && sharesUUID(note))
            return note;
    }
    // Past this point an empty uuid would match whichever other note in the folder lacks one.
    if (uuid.isEmpty())
        return std::nullopt;
    if (const Note *renamed = renamedItemInFolder(held, asked.fileURL, sharesUUID,
            [](const Note &note) { return note.fileURL; }))
        return *renamed;
    return std::nullopt;
}

template <typename Notes, typename Note>
std::optional<CardFieldItem> noteItemAsHeldNow(const Notes &held, const Note *asked)
{
    if (!asked)
        return std::nullopt;
    if (std::optional<Note> note = noteAsHeldNow(held, *asked))
        return CardFieldItem(std::move(*note));
    return std::nullopt;
}

} // namespace

std::optional<UnplacedCard> inboxNoteAsHeldNow(const VaultIndex &index, const UnplacedCard &asked)
{
    return noteAsHeldNow(index.unplacedCards(), asked);
}

std::optional<PendingLiteratureNote> pendingLiteratureNoteAsHeldNow(const VaultIndex &index,
    const PendingLiteratureNote &asked)
{
    return noteAsHeldNow(index.pendingLiteratureNotes(), asked);
}

std::optional<CardFieldItem> cardFieldItemAsHeldNow(const VaultIndex &index, const CardFieldItem &asked)
{
    switch (asked.kind()) {
    case CardFieldItem::Kind::placed:
        return noteItemAsHeldNow(index.cards(), asked.placedCard());
    case CardFieldItem::Kind::unplaced:
        return noteItemAsHeldNow(index.unplacedCards(), asked.unplacedCard());
    case CardFieldItem::Kind::literature:
        return noteItemAsHeldNow(index.literatureNotes(), asked.literatureNote());
    case CardFieldItem::Kind::pendingLiterature:
        return noteItemAsHeldNow(index.pendingLiteratureNotes(), asked.pendingLiteratureNote());
    }
    return std::nullopt;
}

} // namespace sarvinel
