#pragma once

#include "model/CardKinds.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileGuard.h"

#include <QString>

#include <functional>

namespace sarvinel {

// Small file steps the card writers run as the accessor of a coordinated
// operation, plus the shared helpers they need. Two paths are the same
// file when their texts are equal: links and case are not resolved.

// Writes a card under a (possibly) new name: refuses a different file that
// already holds the target name (CardFileWriteError::fileExists), lets the
// guard check the source, then writes the text, under the new name when
// the name changed (writeCardTextUnderNewName).
void writeRenamedCardText(const QString &source, const QString &target, const QString &text,
                          CardFileGuard &guard);

// Gives a card file new text and a new name so that at every instant
// exactly one file holds the card: the text replaces the source's
// atomically, then the source takes the target's name in one rename. An
// item at the target is never replaced (CardFileWriteError::fileExists;
// the text is then saved under the old name). Across file systems, where
// no rename does it in one step, the text is written to the target and the
// source removed; a source that is gone leaves the target to write alone.
// Callers test the target first, so that a refusal normally writes nothing.
void writeCardTextUnderNewName(const QString &source, const QString &target, const QString &text);

// Saves a placed card; `card` is the card as read from `source`. A taken
// target is overwritten only when the source is gone and the target holds
// the same card (equal non-blank trimmed uuids, or addresses equal ignoring
// case); otherwise CardFileWriteError::fileExists. The file replaced is
// checked by a CardFileGuard of the card first; the versions it kept aside
// are returned.
QList<KeptCardVersion> writeCardFile(const QString &source, const QString &target, const ZettelCard &card,
                                     const QString &text);

// Writes a new card file; when the target is taken, throws what `takenError`
// makes of the target's file name.
void writeNewCardFile(const QString &target, const QString &text,
                      const std::function<void(const QString &fileName)> &takenError);
// The same for a new Zettel of the Main Box (MainBoxCreationError::fileExists).
void writeNewMainBoxCardFile(const QString &target, const QString &text);

// Moves a file unless an item already holds the target name
// (CardFileWriteError::fileExists); the guard checks the source first.
void moveFileUnlessTaken(const QString &source, const QString &target, CardFileGuard &guard);

// Creates a folder with its parents; a FileError when that fails.
void makeFolder(const QString &folder);
// Removes a file; a FileError when that fails.
void removeCardFile(const QString &path);

// Drawer metadata as the renderer takes it.
CardMetadata cardMetadata(const DrawerMetadata &metadata);

// An inbox card read back from its file under coordination.
UnplacedCard readUnplacedCard(const QString &fileURL);

// The vault that holds a pending note's hand-off manifest: the nearest folder
// at or above the note's folder with "bibliography-import/manifest.json",
// else the note's folder, or the one above it when that is named "cards".
QString pendingNoteVaultURL(const QString &noteFileURL);

} // namespace sarvinel
