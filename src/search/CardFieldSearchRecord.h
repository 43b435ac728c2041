#pragma once

#include "search/CardFieldItem.h"
#include "search/CodeUnitPairs.h"
#include "search/FoldedText.h"

#include <QString>

#include <memory>

namespace sarvinel {

// The search record of one card: the item and its display identifier,
// title and body, each folded once for case- and diacritic-insensitive
// matching. Nothing else is done to the texts.
struct CardFieldSearchRecord {
    CardFieldItem item;
    QString normalizedID;
    FoldedText normalizedTitle;
    FoldedText normalizedBody;
    // The pairs of the folded body, so that a search skips a body that
    // cannot hold a term; shared by the record's copies. None: any term.
    std::shared_ptr<const CodeUnitPairs> bodyPairs;

    static CardFieldSearchRecord make(const CardFieldItem &item);

    CardFieldItem::ID id() const { return item.id(); }

    // Equal texts; the body pairs follow from the body.
    bool operator==(const CardFieldSearchRecord &other) const
    {
        return item == other.item && normalizedID == other.normalizedID && normalizedTitle == other.normalizedTitle
            && normalizedBody == other.normalizedBody;
    }
};

size_t qHash(const CardFieldSearchRecord &record, size_t seed = 0);

} // namespace sarvinel
