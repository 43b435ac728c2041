#include "workbench/NoteAsHeldNow.h"

#include "index/VaultIndex.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

template <typename Note>
std::optional<Note> noteAsHeldNow(const QList<Note> &held, const Note &asked)
{
    const QString uuid = trimBlanksAndLineEnds(asked.uuid);
    const QString folder = deletingLastPathComponent(asked.fileURL);
    const Note *renamed = nullptr;
    int sharingUUID = 0;
    for (const Note &note : held) {
        if (trimBlanksAndLineEnds(note.uuid).compare(uuid, Qt::CaseInsensitive) != 0)
            continue;
        if (note.fileURL == asked.fileURL)
            return note;
        // A rename keeps the folder. A note of the same uuid elsewhere is a
        // copy, in another vault opened meanwhile, say.
        if (deletingLastPathComponent(note.fileURL) != folder)
            continue;
        renamed = &note;
        ++sharingUUID;
    }
    if (uuid.isEmpty() || sharingUUID != 1)
        return std::nullopt;
    return *renamed;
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
