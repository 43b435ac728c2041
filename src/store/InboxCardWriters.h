#pragma once

#include "model/CardKinds.h"
#include "store/CardFileGuard.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace sarvinel {

// Writes a new inbox card into the vault's cards folder, named by the time
// stamp and the title, and returns it as read back.
UnplacedCard createInboxCard(const QString &vaultURL, const QString &title, const QString &body,
                             const QDateTime &now);

// Writes the fixed "Start here" inbox card that keeps an empty vault from
// being a dead end.
UnplacedCard createWelcomeCard(const QString &vaultURL, const QDateTime &now);

// Turns an inbox card into a placed card at `address`: the new file keeps
// the card's id, created stamp and body, and the inbox file goes away.
// `occupiedAddresses` (lower-cased) saves reading the vault's placed cards.
// Refuses an invalid address or one with blanks or line ends around it
// (PlacementError::invalidAddress) before anything is read or written, a taken address (::addressOccupied) and a
// taken file name (::fileExists).
// The inbox file goes through a CardFileGuard: a changed version is kept
// aside and listed in the result, an unclosed drawer refused.
CardWriteResult<ZettelCard> placeInboxCardAsZettel(const UnplacedCard &card, const QString &vaultURL,
                                                   const QString &address,
                                                   const std::optional<QSet<QString>> &occupiedAddresses,
                                                   const QDateTime &now);

} // namespace sarvinel
