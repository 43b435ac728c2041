#include "index/VaultContextProjection.h"

#include "model/CardOrders.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <vector>

namespace sarvinel {

namespace {

bool isRoot(const ZettelCard &card)
{
    return card.folgezettel.segments.size() == 1;
}

// The stamp recency order ranks by: "updated" whenever the drawer has it
// (even blank), else "created".
QString recencyStamp(const ZettelCard &card)
{
    if (const auto updated = card.metadata.constFind(QStringLiteral("updated")); updated != card.metadata.cend())
        return *updated;
    return card.metadata.value(QStringLiteral("created"));
}

QList<QString> idsOf(const QList<ZettelCard> &cards)
{
    QList<QString> ids;
    ids.reserve(cards.size());
    for (const ZettelCard &card : cards)
        ids.append(card.id);
    return ids;
}

// Roots and hubs of a list already in box order.
void collectRootsAndHubs(const PlacedCardList &cards, QList<QString> &roots, QList<QString> &hubs)
{
    roots.clear();
    hubs.clear();
    for (const ZettelCard &card : cards) {
        if (isRoot(card))
            roots.append(card.id);
        if (card.isHub())
            hubs.append(card.id);
    }
}

void fileBacklinks(QHash<QString, QList<QString>> &table, const ZettelCard &hub)
{
    for (const CardLinkReference &link : hub.references.cardLinks)
        table[link.targetZettelID.toLower()].append(hub.id);
}

// The list stays in recency order without the card, so the card goes
// before the first card it outranks, found by halving instead of a walk
// that reads two stamps per card.
void insertByRecency(QList<QString> &recent, const ZettelCard &card, const PlacedCardLookup &cardsByID)
{
    const QString stamp = recencyStamp(card);
    const auto place = std::partition_point(recent.cbegin(), recent.cend(), [&](const QString &id) {
        const ZettelCard *other = cardsByID.find(id);
        if (!other)
            return true;
        if (const int order = codePointCompare(stamp, recencyStamp(*other)))
            return order < 0;
        return !precedesInBoxOrder(card, *other);
    });
    recent.insert(place - recent.cbegin(), card.id);
}

} // namespace

VaultContextProjection makeContextProjection(const QList<ZettelCard> &cards)
{
    QList<ZettelCard> boxOrdered = cards;
    if (!std::is_sorted(boxOrdered.cbegin(), boxOrdered.cend(), precedesInBoxOrder))
        sortCardsInBoxOrder(boxOrdered);
    return makeContextProjectionOfBoxOrder(boxOrdered);
}

VaultContextProjection makeContextProjectionOfBoxOrder(const QList<ZettelCard> &boxOrdered)
{
    VaultContextProjection projection;
    QList<ZettelCard> hubs;
    for (const ZettelCard &card : std::as_const(boxOrdered)) {
        if (isRoot(card))
            projection.rootCardIDs.append(card.id);
        if (card.isHub())
            hubs.append(card);
    }
    projection.hubCardIDs = idsOf(hubs);
    for (const ZettelCard &hub : std::as_const(hubs))
        fileBacklinks(projection.hubBacklinkCardIDsByTargetZettelID, hub);

    // Recency order ranks by stamp, then by box order. Stable-sorting the
    // box-ordered list by stamp alone gives the same order, and each stamp
    // is read once instead of at every comparison.
    std::vector<std::pair<QString, qsizetype>> stamps;
    stamps.reserve(std::size_t(boxOrdered.size()));
    for (qsizetype i = 0; i < boxOrdered.size(); ++i)
        stamps.emplace_back(recencyStamp(boxOrdered.at(i)), i);
    std::stable_sort(stamps.begin(), stamps.end(),
        [](const auto &a, const auto &b) { return codePointCompare(a.first, b.first) > 0; });
    projection.recentCardIDs.reserve(boxOrdered.size());
    for (const auto &[stamp, position] : stamps)
        projection.recentCardIDs.append(boxOrdered.at(position).id);
    return projection;
}

VaultContextProjection VaultContextProjection::replacingCard(const ZettelCard &old, const ZettelCard &updated,
    const PlacedCardLookup &cardsByID, const PlacedCardList &cards) const
{
    VaultContextProjection result = *this;
    const bool sameID = old.id == updated.id;

    // The card keeps its place in box order, so the roots and hubs keep
    // theirs: a new id is renamed where it stands, and a card that becomes
    // a hub goes before the first hub it precedes.
    const bool wasHub = old.isHub();
    const bool isHub = updated.isHub();
    if (isRoot(old) != isRoot(updated)) {
        collectRootsAndHubs(cards, result.rootCardIDs, result.hubCardIDs);
    } else if (!sameID || wasHub != isHub) {
        if (!sameID && isRoot(updated))
            std::replace(result.rootCardIDs.begin(), result.rootCardIDs.end(), old.id, updated.id);
        QList<QString> &hubs = result.hubCardIDs;
        if (wasHub)
            hubs.removeIf([&](const QString &id) { return id == old.id; });
        if (isHub) {
            const auto place = std::find_if(hubs.cbegin(), hubs.cend(), [&](const QString &id) {
                const ZettelCard *hub = cardsByID.find(id);
                return hub && precedesInBoxOrder(updated, *hub);
            });
            hubs.insert(place - hubs.cbegin(), updated.id);
        }
    }

    const bool stillMostRecent = sameID && !recentCardIDs.isEmpty() && recentCardIDs.first() == updated.id
        && codePointCompare(recencyStamp(updated), recencyStamp(old)) >= 0;
    if (!stillMostRecent) {
        QList<QString> &recent = result.recentCardIDs;
        recent.removeIf([&](const QString &id) { return id == old.id || id == updated.id; });
        insertByRecency(recent, updated, cardsByID);
    }

    if (old.isHub() || updated.isHub()) {
        QHash<QString, QList<QString>> &table = result.hubBacklinkCardIDsByTargetZettelID;
        for (auto it = table.begin(); it != table.end();) {
            it->removeIf([&](const QString &id) { return id == old.id || id == updated.id; });
            it = it->isEmpty() ? table.erase(it) : std::next(it);
        }
        if (updated.isHub())
            fileBacklinks(table, updated);
    }
    return result;
}

VaultContextProjection VaultContextProjection::movingCards(const ZettelCard *removed, const ZettelCard *inserted,
    qsizetype insertedPosition, const std::function<qsizetype(const QString &)> &positionAfter,
    const PlacedCardLookup &before) const
{
    VaultContextProjection result = *this;
    const auto dropFrom = [](QList<QString> &ids, const ZettelCard *card) {
        if (card)
            ids.removeIf([&](const QString &id) { return id == card->id; });
    };
    // The lists in box order take the inserted card before the first card
    // that follows it in the box.
    const auto insertInBoxOrder = [&](QList<QString> &ids) {
        const auto place = std::partition_point(ids.cbegin(), ids.cend(),
            [&](const QString &id) { return positionAfter(id) < insertedPosition; });
        ids.insert(place - ids.cbegin(), inserted->id);
    };
    const bool removedIsHub = removed && removed->isHub();
    const bool insertedIsHub = inserted && inserted->isHub();

    if (removed && isRoot(*removed))
        dropFrom(result.rootCardIDs, removed);
    if (removedIsHub)
        dropFrom(result.hubCardIDs, removed);
    if (inserted) {
        if (isRoot(*inserted)) {
            dropFrom(result.rootCardIDs, inserted);
            insertInBoxOrder(result.rootCardIDs);
        }
        if (insertedIsHub) {
            dropFrom(result.hubCardIDs, inserted);
            insertInBoxOrder(result.hubCardIDs);
        }
    }

    QList<QString> &recent = result.recentCardIDs;
    dropFrom(recent, removed);
    if (inserted) {
        dropFrom(recent, inserted);
        insertByRecency(recent, *inserted, before);
    }

    QHash<QString, QList<QString>> &table = result.hubBacklinkCardIDsByTargetZettelID;
    if (removedIsHub || insertedIsHub) {
        for (auto it = table.begin(); it != table.end();) {
            it->removeIf([&](const QString &id) {
                return (removed && id == removed->id) || (inserted && id == inserted->id);
            });
            it = it->isEmpty() ? table.erase(it) : std::next(it);
        }
    }
    if (insertedIsHub) {
        for (const CardLinkReference &link : inserted->references.cardLinks)
            insertInBoxOrder(table[link.targetZettelID.toLower()]);
    }
    return result;
}

} // namespace sarvinel
