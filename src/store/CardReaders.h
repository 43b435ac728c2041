#pragma once

#include "bibliography/PendingBibliographySources.h"
#include "model/CardKinds.h"

#include <QList>
#include <QString>

namespace sarvinel {

// Readers of card files for the writers and the workbench. Each reads
// under file coordination and keeps nothing between calls.

// One placed card. Throws CardFileReadError::unplacedCard (with the file
// name) when the file makes no placed card; read and coordination errors
// pass through unchanged.
ZettelCard readPlacedCard(const QString &fileURL);
// One literature note. Throws LiteratureNoteError::notLiteratureNote.
LiteratureNote readLiteratureNote(const QString &fileURL);
// One pending literature note with the temporary BibTeX key the vault's
// hand-off manifest gives its file name. Throws
// LiteratureNoteError::notPendingLiteratureNote.
PendingLiteratureNote readPendingLiteratureNote(const QString &fileURL, const QString &vaultURL);

// Every card of one kind in the vault, under one coordinated read of the
// vault folder; unreadable files are left out and a failed read gives an
// empty list, never an error.
QList<ZettelCard> readPlacedCards(const QString &vaultURL);         // box order
QList<LiteratureNote> readLiteratureNotes(const QString &vaultURL); // by citekey, then title
QList<PendingLiteratureNote> readPendingLiteratureNotes(const QString &vaultURL); // newest first

// The vault's pending sources; empty when the manifest cannot be read.
PendingBibliographySources readPendingBibliographySources(const QString &vaultURL);

} // namespace sarvinel
