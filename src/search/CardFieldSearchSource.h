#pragma once

#include "model/CardKinds.h"
#include "search/CardFieldSearchIndex.h"
#include "store/IndexEntry.h"

#include <QList>
#include <QString>

namespace sarvinel {

// What the Main Box search reads of an open vault: the search records of its
// cards and, for the Index scope, its Index terms and its placed cards by
// address. The vault index is one; the search depends on this view of it
// rather than on the index, which holds the search index.
class CardFieldSearchSource {
public:
    virtual const CardFieldSearchIndex &cardFieldSearchIndex() const = 0;
    virtual const QList<IndexEntry> &indexEntries() const = 0;
    // The placed card at a lower-cased address (the first in box order), or
    // null when no card has it.
    virtual const ZettelCard *placedCardAtZettelID(const QString &lowerCasedAddress) const = 0;

protected:
    CardFieldSearchSource() = default;
    CardFieldSearchSource(const CardFieldSearchSource &) = default;
    CardFieldSearchSource &operator=(const CardFieldSearchSource &) = default;
    ~CardFieldSearchSource() = default;
};

} // namespace sarvinel
