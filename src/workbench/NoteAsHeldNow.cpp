#include "workbench/NoteAsHeldNow.h"

#include "index/VaultIndex.h"
#include "model/RenamedItemLookup.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

template <typename Note>
std::optional<Note> noteAsHeldNow(const QList<Note> &held, const Note &asked)
{
    const QString uuid = trimBlanksAndLineEnds(asked.uuid);
    const auto sharesUUID = [&uuid](const Note &note) {
        return trimBlanksAndLineEnds(note.uuid).compare(uuid, Qt::CaseInsensitive) == 0;
    };
    for (const Note &note : held) {
        if (note.fileURL == asked.fileURL && sharesUUID(note))
            return note;
    }
    if (uuid.isEmpty())
        return std::nullopt;
    if (const Note *renamed = renamedItemInFolder(held, asked.fileURL, sharesUUID,
            [](const Note &note) { return note.fileURL; }))
        return *renamed;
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

} // namespace sarvinel
