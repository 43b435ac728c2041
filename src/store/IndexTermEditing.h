#pragma once

#include "store/IndexEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

struct ZettelCard;

// Files the placed Zettel under a term (Add to Index): into the entry whose
// title matches the term after folding, else into a new entry file in the
// vault's Index folder. The Zettel gets one entry point with its current
// title; the heading becomes the term as typed. Returns the entry as read
// back from its file. Throws IndexEntryStoreError before touching any file
// for a blank term or address, else the folder, coordination, write or
// read error; an entry file whose drawer never closes is left as it is
// (refuseUnclosedIndexDrawer).
IndexEntry addZettelToIndexTerm(const QString &term, const ZettelCard &card, const QString &vaultURL,
                                const QDateTime &now);

// Takes the Zettel's entry points out of the given entry, as its file holds
// it now: what another program changed there since the entry was read
// stays. Returns the rewritten entry as read back, or nothing when no entry
// point was left and the file went to the user's Trash (or was deleted), or
// when the file is gone already. A file whose drawer never closes is
// neither rewritten nor discarded (refuseUnclosedIndexDrawer).
std::optional<IndexEntry> removeZettelFromIndexTerm(const ZettelCard &card, const IndexEntry &entry,
                                                    const QDateTime &now);

// Gives every entry point of the Zettel its new title, keeping each entry's
// link order, and rewrites only the entries that changed. Reads the Index
// itself when no entries are given; of given entries that link to the
// Zettel, each file is read again and changed as it stands now (one that
// is gone is left gone). A blank title writes nothing. Throws
// emptyCardID for a blank address, else the first write error (entries
// written before it stay written).
void refreshIndexEntryLinkTitles(const QString &zettelID, const QString &newTitle, const QString &vaultURL,
                                 const std::optional<QList<IndexEntry>> &entries, const QDateTime &now);

} // namespace sarvinel
