#pragma once

#include "model/CardKinds.h"
#include "store/CardFileGuard.h"

#include <QDateTime>
#include <QString>

namespace sarvinel {

// Saves of an edited card: the drawer is re-rendered with the card's kind
// of keys, the file is renamed after the title (and a literature note's
// citekey) in the folder that holds it, and the saved card is read back.
// CardFileWriteError::emptyTitle for a blank title, ::fileExists when the
// new name belongs to another file, ::unclosedDrawer when the card's file
// has a drawer without its end line; nothing is written in these cases.
// When another program changed the card's file since it was read, its
// version is first kept aside and listed in the result (CardFileGuard).
CardWriteResult<UnplacedCard> updateInboxCard(const UnplacedCard &card, const QString &title, const QString &body,
                                              const QDateTime &now);
CardWriteResult<LiteratureNote> updateLiteratureNote(const LiteratureNote &note, const QString &title,
                                                     const QString &body, const QDateTime &now);
// Also points the pending-source hand-off at the note's (new) file name; a
// failure of that step says where the versions kept aside went.
CardWriteResult<PendingLiteratureNote> updatePendingLiteratureNote(const PendingLiteratureNote &note,
                                                                   const QString &title, const QString &body,
                                                                   const QDateTime &now);

// Moves a card into the vault's trash folder under a name that overwrites
// nothing; a pending note's source also leaves the hand-off manifest. A
// version another program made since the card was read is also kept aside
// and returned, so the user learns what went to the trash; a failure of the
// manifest step after the move says so too (FailureWithKeptVersions).
QList<KeptCardVersion> trashInboxCard(const UnplacedCard &card, const QString &vaultURL);
QList<KeptCardVersion> trashPendingLiteratureNote(const PendingLiteratureNote &note, const QString &vaultURL);

} // namespace sarvinel
