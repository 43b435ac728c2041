// A board's references and the moves of cards between its pool and canvas.

#include "assembly/WritingAssemblyBoard.h"

#include "assembly/BoardForest.h"
#include "assembly/WritingAssemblyIDs.h"
#include "model/CardKinds.h"

#include <QSet>

namespace sarvinel {

bool WritingAssemblyItem::operator==(const WritingAssemblyItem &other) const
{
    // The coordinates are compared one by one because QPointF's own == is approximate and would
    // treat a tiny move as no change.
    return id == other.id && cardReference == other.cardReference && position.x() == other.position.x()
        && position.y() == other.position.y() && parentItemID == other.parentItemID
        && siblingOrder == other.siblingOrder;
}

void WritingAssemblyBoard::refreshCardReferences(const VaultIndex &index)
{
    // A reference whose card is not found in the index is left as it was, so it is neither dropped
    // nor blanked.
    const auto refresh = [&index](WritingAssemblyCardReference &reference) {
        if (const auto card = cardForAssemblyReference(reference, index))
            reference = WritingAssemblyCardReference::make(*card);
    };
    for (WritingAssemblyCardReference &reference : pool)
        refresh(reference);
    for (WritingAssemblyItem &item : items)
        refresh(item.cardReference);
}

bool WritingAssemblyBoard::containsCardReference(const WritingAssemblyCardReference &reference) const
{
    const QString key = reference.id();
    for (const WritingAssemblyCardReference &pooled : pool) {
        if (pooled.id() == key)
            return true;
    }
    for (const WritingAssemblyItem &item : items) {
        if (item.cardReference.id() == key)
            return true;
    }
    return false;
}

std::optional<WritingAssemblyItem> WritingAssemblyBoard::placePoolReference(
    const QString &referenceKey, QPointF point, const std::optional<QString> &parentItemID)
{
    for (qsizetype i = 0; i < pool.size(); ++i) {
        if (pool.at(i).id() != referenceKey)
            continue;
        // Braced initialisers run left to right: the reference leaves the pool first, and the
        // sibling order is worked out before the new item joins `items`. Returning right after
        // keeps the loop from going on over the shortened pool.
        WritingAssemblyItem item{newWritingAssemblyID(), pool.takeAt(i), point, parentItemID,
                                 nextSiblingOrder(parentItemID)};
        items.append(item);
        return item;
    }
    return std::nullopt;
}

void WritingAssemblyBoard::returnItemToPool(const QString &itemID)
{
    const BoardForest forest(items);
    const auto index = forest.find(itemID);
    // Copied out now, because the item is gone by the time its former siblings are renumbered at
    // the end.
    const std::optional<QString> parent = index ? items.at(*index).parentItemID : std::nullopt;

    QSet<QString> removedIDs{itemID};
    for (const QString &id : descendantIDs(itemID))
        removedIDs.insert(id);

    // The references in outline order first; then those of removed items the
    // outline never reaches (orphans, cycles), in items order, so that no
    // card leaves the canvas without reaching the pool.
    QList<WritingAssemblyCardReference> returned;
    returned.reserve(removedIDs.size());
    QSet<qsizetype> collected;
    for (const auto &[depth, row] : forest.outline(std::nullopt, 0)) {
        if (removedIDs.contains(items.at(row).id)) {
            returned.append(items.at(row).cardReference);
            collected.insert(row);
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (removedIDs.contains(items.at(i).id) && !collected.contains(i))
            returned.append(items.at(i).cardReference);
    }

    // Removal goes by id, so items sharing a removed id leave together. The forest reads `items`
    // live, and its positions no longer hold from here on.
    items.removeIf([&removedIDs](const WritingAssemblyItem &item) { return removedIDs.contains(item.id); });

    QSet<QString> pooledKeys;
    for (const WritingAssemblyCardReference &reference : std::as_const(pool))
        pooledKeys.insert(reference.id());
    // Returned cards go to the front in their collected order: a and b returned to a pool of x, y
    // give a, b, x, y. A key already pooled, or returned twice, is skipped and the earlier entry
    // keeps its place.
    qsizetype insertAt = 0;
    for (const WritingAssemblyCardReference &reference : std::as_const(returned)) {
        const QString key = reference.id();
        if (pooledKeys.contains(key))
            continue;
        pooledKeys.insert(key);
        pool.insert(insertAt++, reference);
    }
    normalizeSiblingOrder(parent);
}

// Unlike returnItemToPool, this takes out just the item, does not put its card in the pool, and
// hands its children to its parent: with c under b under a, removing b leaves c under a. An
// unknown id changes nothing.
void WritingAssemblyBoard::removeItem(const QString &itemID)
{
    const auto found = BoardForest(items).find(itemID);
    if (!found)
        return;
    const std::optional<QString> parent = items.at(*found).parentItemID;
    items.removeIf([&itemID](const WritingAssemblyItem &item) { return item.id == itemID; });
    for (WritingAssemblyItem &item : items) {
        if (item.parentItemID == itemID)
            item.parentItemID = parent;
    }
    // Runs after the children have moved up, so that they are numbered together with the siblings
    // they join.
    normalizeSiblingOrder(parent);
}

} // namespace sarvinel
