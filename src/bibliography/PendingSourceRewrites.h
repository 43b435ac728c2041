#pragma once

#include "bibliography/PendingBibliographySources.h"

#include <QString>

namespace sarvinel {

// Both rewrites run as the accessor of a coordinated write of the vault
// folder (writing for merging) and receive the folder the coordinator hands
// over. A source matches when the trimmed id is not empty and equals its id,
// or when its note file name equals the given one. A manifest that cannot be
// read or decoded makes them do nothing. File errors are thrown (FileError);
// the manifest is always written before "pending-sources.bib".

// Drops the matching sources; when none remains, removes "manifest.json" and
// "pending-sources.bib" (the folder stays).
void removePendingSource(const QString &sourceID, const QString &noteFileName, const QString &vaultFolder);

// Points the matching sources at the note's new file name.
void updatePendingSourceNoteFileName(const QString &sourceID, const QString &oldNoteFileName,
                                     const QString &newNoteFileName, const QString &vaultFolder);

// One generated BibTeX entry, without a final line break. Values are put on
// one line each and their backslashes and braces escaped; the key is written
// as stored.
QString renderPendingSourceBibTeX(const PendingBibliographySource &source);

} // namespace sarvinel
