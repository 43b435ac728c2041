#pragma once

#include "store/CardFileGuard.h"

#include "model/CardKinds.h"
#include "store/IndexEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// The drawer keys of a rewritten placed card, in the order they are written;
// every other key of the drawer follows in standard order.
const QStringList &placedCardDrawerKeyOrder();

// Whether a hub toggle sets the drawer's "hub" to "true" or removes it.
enum class HubChange { set, remove };

// Rewrites a placed card with a new title and body and reads it back. The
// title is trimmed (CardFileWriteError::emptyTitle when nothing is left);
// the card keeps its uuid (else its drawer "id", else gets a new one) and
// every drawer key it had, with type, zettel-id, title and updated set. The
// file is named "<zettel-id>--<slug of title>.md" beside the card's current
// file and renamed when that differs; a different card holding that name is
// never overwritten (CardFileWriteError::fileExists). When the title
// changed, the Index entries that link the card take the new title
// (`indexEntries` are used as given; none: they are read from the vault).
// Another program's version of the file, found on the way, is kept aside and
// listed in the result.
CardWriteResult<ZettelCard> rewritePlacedCardFile(const ZettelCard &card, const QString &title, const QString &body,
    const std::optional<QList<IndexEntry>> &indexEntries, const QDateTime &now,
    const std::optional<HubChange> &hubChange = std::nullopt);

// Sets or clears a placed card's hub flag: the card is rewritten with its
// own title and body.
CardWriteResult<ZettelCard> updateHubStatus(const ZettelCard &card, bool isHub, const QDateTime &now);


} // namespace sarvinel
