#pragma once

#include "index/PlacedCardList.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace sarvinel {

// One placed card leaving the box and one joining it, by position: the card
// that left stood at `removed` in the box before the change, the one that
// joined stands at `inserted` in the box after it; -1 where there is none.
struct BoxChange {
    qsizetype removed = -1;
    qsizetype inserted = -1;

    // A position in the box before the change, in the box after it; -1 for
    // the card that left.
    qsizetype positionAfter(qsizetype position) const
    {
        if (position == removed)
            return -1;
        if (removed >= 0 && position > removed)
            --position;
        if (inserted >= 0 && position >= inserted)
            ++position;
        return position;
    }

    // Positions below this one stay where they are.
    qsizetype firstMovedPosition() const
    {
        const auto orEnd = [](qsizetype position) {
            return position < 0 ? std::numeric_limits<qsizetype>::max() : position;
        };
        return std::min(orEnd(removed), orEnd(inserted));
    }
};

// A table of the first position in the box holding each key, after the
// change: every position moved; the key of the card that left (if given)
// goes to the first card of `cards`, the box after the change, that
// `holds(card, key)`; the key of the card that joined (if given) goes to it
// when it comes first.
template<typename Key, typename Holds>
QHash<Key, qsizetype> firstPositionsAfter(QHash<Key, qsizetype> table, const BoxChange &change,
    const PlacedCardList &cards, const Key *removedKey, const Key *insertedKey, Holds holds)
{
    // The key of the card that left is removed after the walk: erasing
    // while walking may move an entry the walk has passed to a slot ahead
    // of it (the table wraps around), whose position would move twice.
    const qsizetype firstMoved = change.firstMovedPosition();
    std::optional<Key> leaving;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (*it < firstMoved)
            continue;
        const qsizetype position = change.positionAfter(*it);
        if (position < 0)
            leaving = it.key();
        else
            *it = position;
    }
    if (leaving)
        table.remove(*leaving);
    if (removedKey && !table.contains(*removedKey)) {
        for (qsizetype position = 0; position < cards.size(); ++position) {
            if (holds(cards.at(position), *removedKey)) {
                table.insert(*removedKey, position);
                break;
            }
        }
    }
    if (insertedKey) {
        const auto found = table.find(*insertedKey);
        if (found == table.end())
            table.insert(*insertedKey, change.inserted);
        else if (*found > change.inserted)
            *found = change.inserted;
    }
    return table;
}

} // namespace sarvinel
