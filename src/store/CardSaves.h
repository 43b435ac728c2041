#pragma once

#include "model/CardKinds.h"

#include <QDateTime>
#include <QString>

namespace sarvinel {

// Saves of an edited card: the drawer is re-rendered with the card's kind
// of keys, the file is renamed after the title (and a literature note's
// citekey) in the folder that holds it, and the saved card is read back.
// CardFileWriteError::emptyTitle for a blank title, ::fileExists when the
// new name belongs to another file; nothing is written in either case.
UnplacedCard updateInboxCard(const UnplacedCard &card, const QString &title, const QString &body,
                             const QDateTime &now);
LiteratureNote updateLiteratureNote(const LiteratureNote &note, const QString &title, const QString &body,
                                    const QDateTime &now);
// Also points the pending-source hand-off at the note's (new) file name.
PendingLiteratureNote updatePendingLiteratureNote(const PendingLiteratureNote &note, const QString &title,
                                                  const QString &body, const QDateTime &now);

// Moves a card into the vault's trash folder under a name that overwrites
// nothing; a pending note's source also leaves the hand-off manifest.
void trashInboxCard(const UnplacedCard &card, const QString &vaultURL);
void trashPendingLiteratureNote(const PendingLiteratureNote &note, const QString &vaultURL);

} // namespace sarvinel
