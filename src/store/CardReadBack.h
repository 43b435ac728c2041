#pragma once

#include "model/CardKinds.h"
#include "platform/FileStamp.h"

#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// Reading a card file back right after this program wrote it, to give the
// index and the editor the card as saved. Another program (a sync tool,
// another editor) may write the file in the moment between the write and
// the read. Its text must not pass for this program's own: the index would
// hold it as saved, and the next save's guard, finding the file equal to
// that card, would write over it without keeping a copy. So a file that no
// longer holds the bytes this program wrote gives the card as written; the
// index then differs from the file, the vault refresh takes the file as an
// outside change, and the next save keeps that version aside first. A file
// deleted or made unreadable in that moment gives the card as written too.

// Makes the text the writer wrote once more. It is called only when the
// file no longer holds that text, so that a save keeps no second copy of a
// long body while it reads back.
using WrittenCardText = std::function<QString()>;

// A placed card read back, and the file's stamp while it held that card:
// none when the card was made from the written text or the file changed
// during the read. Throws CardFileReadError::unplacedCard when the text
// makes no placed card; read and coordination errors pass through.
struct PlacedCardReadBack {
    ZettelCard card;
    std::optional<FileStamp> stamp;
};
// `heldBody`, when given, is the body the writer wrote, which its caller
// holds: a body read back equal to it is that text (placedCardTakingBody).
PlacedCardReadBack readBackPlacedCard(const QString &fileURL, const WrittenCardText &written,
                                      const QString *heldBody = nullptr);

UnplacedCard readBackInboxCard(const QString &fileURL, const WrittenCardText &written);
// Throws LiteratureNoteError::notLiteratureNote.
LiteratureNote readBackLiteratureNote(const QString &fileURL, const WrittenCardText &written);
// With the temporary BibTeX key the vault's hand-off manifest gives the
// file's name. Throws LiteratureNoteError::notPendingLiteratureNote.
PendingLiteratureNote readBackPendingLiteratureNote(const QString &fileURL, const QString &vaultURL,
                                                    const WrittenCardText &written);

} // namespace sarvinel
