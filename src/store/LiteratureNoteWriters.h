#pragma once

#include "bibliography/BibTeXEntry.h"
#include "model/CardKinds.h"
#include "store/CardFileGuard.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace sarvinel {

// Writers of literature notes for BibTeX entries. None makes a second note
// for a citation key that a note already has (compared ignoring case); each
// returns the note as read back from its file. The card file a binding or
// reconciliation replaces goes through a CardFileGuard: a version another
// program made since it was read is kept aside and listed in the result.

// The note of the entry's key when one exists (nothing written), else the
// pending note the entry points at reconciled, else a new note.
CardWriteResult<LiteratureNote> openOrCreateLiteratureNote(const BibTeXEntry &entry, const QString &vaultURL,
                                                           const QDateTime &now);

// Turns an inbox card into the entry's note, keeping its id, body and
// further drawer keys.
CardWriteResult<LiteratureNote> bindInboxCardAsLiteratureNote(const UnplacedCard &card, const BibTeXEntry &entry,
                                                              const QString &vaultURL, const QDateTime &now);

// Turns a pending note into the entry's note and removes its source from the
// hand-off manifest; when the manifest cannot be changed, the note's file is
// put back as it was and the manifest's error is passed on. What another
// program wrote meanwhile under the old or the new name is kept aside first;
// the error then says where (FailureWithKeptVersions).
// `takenCitekeys` (lower-cased) saves reading the vault's notes.
CardWriteResult<LiteratureNote> reconcilePendingLiteratureNote(const PendingLiteratureNote &note,
                                                               const BibTeXEntry &entry, const QString &vaultURL,
                                                               const std::optional<QSet<QString>> &takenCitekeys,
                                                               const QDateTime &now);

// The pending note an entry of the generated pending-source BibTeX points
// at, by source id or else by note file name (both ignoring case).
std::optional<PendingLiteratureNote> pendingLiteratureNoteForEntry(const BibTeXEntry &entry, const QString &vaultURL);
// The same among the given notes (a window's index, say).
std::optional<PendingLiteratureNote> pendingLiteratureNoteForEntry(const BibTeXEntry &entry,
                                                                   const QList<PendingLiteratureNote> &notes);

// A field's value trimmed, looked up by its lower-cased name (else the first
// name equal ignoring case); absent when missing or blank.
std::optional<QString> bibTeXFieldValue(const BibTeXEntry &entry, const QString &name);

} // namespace sarvinel
