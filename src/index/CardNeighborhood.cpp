#include "index/CardNeighborhood.h"

#include "model/CardOrders.h"
#include "platform/ParallelWork.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <type_traits>

namespace sarvinel {

namespace {

FolgezettelSegments parentSegments(const FolgezettelSegments &segments)
{
    return segments.first(std::max<qsizetype>(segments.size() - 1, 0));
}

bool isTreeCard(const ZettelCard &card)
{
    return !card.folgezettel.conformance.isInvalid();
}

bool startsWith(const FolgezettelSegments &segments, const FolgezettelSegments &prefix)
{
    return segments.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), segments.cbegin());
}

} // namespace

const CardNeighborhood &CardNeighborhood::empty()
{
    static const CardNeighborhood emptyNeighborhood;
    return emptyNeighborhood;
}

CardNeighborhoodProjection makeNeighborhoodProjection(QList<ZettelCard> cards)
{
    // Checking costs one comparison per card where sorting costs many.
    if (!std::is_sorted(cards.cbegin(), cards.cend(), precedesInBoxOrder))
        sortCardsInBoxOrder(cards);
    return makeNeighborhoodProjectionOfBoxOrder(std::move(cards));
}

CardNeighborhoodProjection makeNeighborhoodProjectionOfBoxOrder(QList<ZettelCard> boxOrdered)
{
    CardNeighborhoodProjection projection;
    projection.m_sortedCards = PlacedCardList(std::move(boxOrdered));
    const PlacedCardList &sorted = projection.m_sortedCards;

    // The tables read the cards only: the one by id on a thread of its own,
    // the two by address one after the other on another.
    runConcurrentlyWhen(sorted.size() >= itemsWorthThreads,
        [&] {
            projection.m_sortedIndexByCardID.reserve(sorted.size());
            for (qsizetype position = 0; position < sorted.size(); ++position) {
                const ZettelCard &card = sorted.at(position);
                if (!projection.m_sortedIndexByCardID.contains(card.id))
                    projection.m_sortedIndexByCardID.insert(card.id, position);
            }
        },
        [&] {
            projection.m_cardBySegments.reserve(sorted.size());
            for (qsizetype position = 0; position < sorted.size(); ++position) {
                const ZettelCard &card = sorted.at(position);
                if (isTreeCard(card) && !projection.m_cardBySegments.contains(card.folgezettel.segments))
                    projection.m_cardBySegments.insert(card.folgezettel.segments, position);
            }
            // Children are listed under their parent's own segments where a
            // card has them, so the key shares that card's list instead of
            // holding a copy for as long as the index.
            for (qsizetype position = 0; position < sorted.size(); ++position) {
                const ZettelCard &card = sorted.at(position);
                if (!isTreeCard(card))
                    continue;
                FolgezettelSegments parent = parentSegments(card.folgezettel.segments);
                if (const auto found = projection.m_cardBySegments.constFind(parent);
                    found != projection.m_cardBySegments.cend())
                    parent = found.key();
                projection.m_childrenByParentSegments[parent].append(position);
            }
        });
    return projection;
}

CardNeighborhood CardNeighborhoodProjection::neighborhood(const std::optional<ZettelCard> &card) const
{
    if (!card)
        return CardNeighborhood::empty();

    CardNeighborhood result;
    if (const auto found = m_sortedIndexByCardID.constFind(card->id); found != m_sortedIndexByCardID.cend()) {
        const qsizetype position = *found;
        if (position >= 1)
            result.previousInBoxOrder = m_sortedCards.at(position - 1);
        if (position + 1 < m_sortedCards.size())
            result.nextInBoxOrder = m_sortedCards.at(position + 1);
    }
    if (!isTreeCard(*card))
        return result;

    const FolgezettelSegments &segments = card->folgezettel.segments;
    const FolgezettelSegments parent = parentSegments(segments);
    if (const auto found = m_cardBySegments.constFind(parent); found != m_cardBySegments.cend())
        result.parent = m_sortedCards.at(*found);
    for (const qsizetype child : m_childrenByParentSegments.value(segments))
        result.directChildren.append(m_sortedCards.at(child));
    for (const qsizetype sibling : m_childrenByParentSegments.value(parent)) {
        if (m_sortedCards.at(sibling).id != card->id)
            result.siblings.append(m_sortedCards.at(sibling));
    }

    // Box order keeps every card numbered under an address in one run right
    // after the cards at that address, so the run is found by bisection
    // instead of a walk over the whole box.
    auto from = m_sortedCards.cbegin();
    if (m_treeOrdered) {
        from = std::partition_point(m_sortedCards.cbegin(), m_sortedCards.cend(), [&](const ZettelCard &other) {
            return isTreeCard(other)
                && std::lexicographical_compare(other.folgezettel.segments.cbegin(),
                    other.folgezettel.segments.cend(), segments.cbegin(), segments.cend());
        });
    }
    for (auto it = from; it != m_sortedCards.cend(); ++it) {
        const FolgezettelSegments &otherSegments = it->folgezettel.segments;
        const bool under = isTreeCard(*it) && startsWith(otherSegments, segments);
        if (!under) {
            if (m_treeOrdered)
                break;
            continue;
        }
        if (otherSegments.size() > segments.size() && it->id != card->id)
            result.descendants.append(*it);
    }
    return result;
}

CardNeighborhoodProjection CardNeighborhoodProjection::replacingCard(const ZettelCard &old,
    const ZettelCard &updated) const
{
    const auto found = m_sortedIndexByCardID.constFind(old.id);
    if (!caseInsensitiveEqual(old.zettelID, updated.zettelID) || found == m_sortedIndexByCardID.cend())
        return *this;

    // The tables hold positions in the box: every entry that held the old
    // card holds the edited one, and a twin at the same address keeps the
    // parent entry it held (a build keeps the first card in box order).
    CardNeighborhoodProjection result = *this;
    const qsizetype position = *found;
    result.m_sortedCards.replace(position, updated);
    if (updated.id != old.id) {
        result.m_sortedIndexByCardID.remove(old.id);
        result.m_sortedIndexByCardID.insert(updated.id, position);
    }
    // Addresses equal ignoring case almost always have equal segments; when
    // they do not, the box is no longer ordered by segments and descendants
    // fall back to a full walk.
    if (updated.folgezettel.segments != old.folgezettel.segments || isTreeCard(updated) != isTreeCard(old))
        result.m_treeOrdered = false;
    return result;
}

CardNeighborhoodProjection CardNeighborhoodProjection::movingCards(const BoxChange &change,
    const PlacedCardList &cards) const
{
    const ZettelCard *removed = change.removed >= 0 ? &m_sortedCards.at(change.removed) : nullptr;
    const ZettelCard *inserted = change.inserted >= 0 ? &cards.at(change.inserted) : nullptr;
    const ZettelCard *removedTreeCard = removed && isTreeCard(*removed) ? removed : nullptr;
    const ZettelCard *insertedTreeCard = inserted && isTreeCard(*inserted) ? inserted : nullptr;

    CardNeighborhoodProjection result;
    result.m_sortedCards = cards;
    result.m_treeOrdered = m_treeOrdered;
    // The three tables over every card are copied at once.
    const qsizetype firstMoved = change.firstMovedPosition();
    QHash<FolgezettelSegments, QList<qsizetype>> &children = result.m_childrenByParentSegments;
    runConcurrently(
        [&] {
            result.m_sortedIndexByCardID = firstPositionsAfter(m_sortedIndexByCardID, change, cards,
                removed ? &removed->id : nullptr, inserted ? &inserted->id : nullptr,
                [](const ZettelCard &card, const QString &id) { return card.id == id; });
        },
        [&] {
            result.m_cardBySegments = firstPositionsAfter(m_cardBySegments, change, cards,
                removedTreeCard ? &removedTreeCard->folgezettel.segments : nullptr,
                insertedTreeCard ? &insertedTreeCard->folgezettel.segments : nullptr,
                [](const ZettelCard &card, const FolgezettelSegments &segments) {
                    return isTreeCard(card) && card.folgezettel.segments == segments;
                });
        },
        [&] {
            // Children lists hold positions in box order; only lists
            // reaching the first moved position are touched.
            // Emptied lists go after the walk: erasing while walking may
            // move a list the walk has passed to a slot ahead of it (the
            // table wraps around), whose positions would move twice.
            children = m_childrenByParentSegments;
            QList<std::remove_reference_t<decltype(children)>::key_type> emptied;
            for (auto it = children.begin(); it != children.end(); ++it) {
                const QList<qsizetype> &positions = std::as_const(*it);
                if (positions.isEmpty() || positions.constLast() < firstMoved)
                    continue;
                QList<qsizetype> &list = *it;
                list.removeIf([&](qsizetype position) { return position == change.removed; });
                for (qsizetype &position : list)
                    position = change.positionAfter(position);
                if (list.isEmpty())
                    emptied.append(it.key());
            }
            for (const auto &key : std::as_const(emptied))
                children.remove(key);
        });
    if (insertedTreeCard) {
        QList<qsizetype> &list = children[parentSegments(insertedTreeCard->folgezettel.segments)];
        list.insert(std::lower_bound(list.cbegin(), list.cend(), change.inserted) - list.cbegin(), change.inserted);
    }
    return result;
}

} // namespace sarvinel
