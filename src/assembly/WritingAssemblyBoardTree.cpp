// The forest of a board's items: children and their orders, renumbering,
// re-parenting, the walks up and down the tree and the outline.

#include "assembly/BoardForest.h"
#include "assembly/WritingAssemblyBoard.h"

#include "platform/TextCompare.h"

#include <cmath>
#include <limits>

namespace sarvinel {

namespace {

// Two top-level centres this close in y share a row of the reading order.
constexpr double readingRowTolerance = 24;

// The position of `index` among the ordered children of its parent.
std::optional<qsizetype> positionAmongSiblings(const BoardForest &forest, qsizetype index)
{
    const qsizetype position = forest.orderedChildren(forest.item(index).parentItemID).indexOf(index);
    return position < 0 ? std::nullopt : std::optional<qsizetype>(position);
}

// The outline number of the first item with the id, given the position of
// any item among its siblings.
template <typename Position>
QList<int> numberOf(const BoardForest &forest, const QString &itemID, const Position &position)
{
    QList<int> number;
    QSet<QString> passed{itemID};
    for (auto index = forest.find(itemID); index;) {
        number.prepend(int(position(*index).value_or(0)) + 1);
        const auto &parent = forest.item(*index).parentItemID;
        // A missing parent ends the number like the top level; so does a
        // parent met before, which would otherwise number a cycle forever.
        if (!parent || passed.contains(*parent))
            break;
        passed.insert(*parent);
        index = forest.find(*parent);
    }
    return number;
}

} // namespace

bool siblingOrderPrecedes(const WritingAssemblyItem &a, const WritingAssemblyItem &b)
{
    if (a.siblingOrder != b.siblingOrder)
        return a.siblingOrder < b.siblingOrder;
    return standardCompare(a.cardReference.titleSnapshot, b.cardReference.titleSnapshot) < 0;
}

bool readingOrderPrecedes(const WritingAssemblyItem &a, const WritingAssemblyItem &b)
{
    if (std::abs(a.position.y() - b.position.y()) <= readingRowTolerance) {
        if (a.position.x() != b.position.x())
            return a.position.x() < b.position.x();
        return standardCompare(a.cardReference.titleSnapshot, b.cardReference.titleSnapshot) < 0;
    }
    return a.position.y() < b.position.y();
}

QList<WritingAssemblyItem> WritingAssemblyBoard::children(const std::optional<QString> &parentItemID) const
{
    const QList<qsizetype> ordered = BoardForest(items).orderedChildren(parentItemID);
    QList<WritingAssemblyItem> result;
    result.reserve(ordered.size());
    for (const qsizetype index : ordered)
        result.append(items.at(index));
    return result;
}

qint64 WritingAssemblyBoard::nextSiblingOrder(const std::optional<QString> &parentItemID) const
{
    std::optional<qint64> greatest;
    for (const WritingAssemblyItem &item : items) {
        if (item.parentItemID == parentItemID)
            greatest = std::max(greatest.value_or(item.siblingOrder), item.siblingOrder);
    }
    if (!greatest)
        return 0;
    // A file may hold the greatest order there is; the new item then shares
    // it and follows by title until the level is renumbered.
    return *greatest == std::numeric_limits<qint64>::max() ? *greatest : *greatest + 1;
}

void WritingAssemblyBoard::normalizeSiblingOrder(const std::optional<QString> &parentItemID)
{
    const QList<qsizetype> ordered = BoardForest(items).orderedChildren(parentItemID);
    for (qsizetype position = 0; position < ordered.size(); ++position)
        items[ordered.at(position)].siblingOrder = position;
}

void WritingAssemblyBoard::attachItem(const QString &itemID, const QString &newParentID,
                                      const std::optional<QString> &previousParentID)
{
    const BoardForest forest(items);
    const auto index = forest.find(itemID);
    // Under itself or its own subtree the item would close a cycle.
    if (!index || newParentID == itemID || descendantIDs(itemID).contains(newParentID))
        return;
    items[*index].parentItemID = newParentID;
    items[*index].siblingOrder = -1;
    if (!previousParentID)
        normalizeSiblingOrder(std::nullopt);
    else if (*previousParentID != newParentID)
        normalizeSiblingOrder(previousParentID);
    normalizeSiblingOrder(newParentID);
}

QList<QString> WritingAssemblyBoard::descendantIDs(const QString &itemID) const
{
    const BoardForest forest(items);
    const QList<qsizetype> &children = forest.childIndexes(itemID);
    QList<qsizetype> all = children;
    all += forest.below(children);
    QList<QString> ids;
    QSet<QString> seen{itemID};
    for (const qsizetype index : all) {
        const QString &id = items.at(index).id;
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QString WritingAssemblyBoard::rootItemID(const QString &itemID) const
{
    return BoardForest(items).ancestry(itemID).top;
}

int WritingAssemblyBoard::depth(const QString &itemID) const
{
    return BoardForest(items).ancestry(itemID).steps;
}

int WritingAssemblyBoard::siblingIndex(const QString &itemID) const
{
    const BoardForest forest(items);
    const auto index = forest.find(itemID);
    return index ? int(positionAmongSiblings(forest, *index).value_or(0)) : 0;
}

QList<WritingAssemblyOutlineRow> WritingAssemblyBoard::outlineRows(const std::optional<QString> &parentItemID,
                                                                   int depth) const
{
    const auto entries = BoardForest(items).outline(parentItemID, depth);
    // Reserved up front: a list of these large records grows slowly.
    QList<WritingAssemblyOutlineRow> rows;
    rows.reserve(entries.size());
    for (const auto &[rowDepth, index] : entries)
        rows.append(WritingAssemblyOutlineRow{rowDepth, items.at(index)});
    return rows;
}

QList<int> WritingAssemblyBoard::outlineNumber(const QString &itemID) const
{
    const BoardForest forest(items);
    return numberOf(forest, itemID, [&forest](qsizetype index) { return positionAmongSiblings(forest, index); });
}

QHash<QString, QList<int>> WritingAssemblyBoard::outlineNumbers() const
{
    const BoardForest forest(items);
    const QList<qsizetype> positions = forest.siblingPositions();
    const auto position = [&positions](qsizetype index) { return std::optional<qsizetype>(positions.at(index)); };
    QHash<QString, QList<int>> numbers;
    numbers.reserve(items.size());
    for (const WritingAssemblyItem &item : items) {
        if (!numbers.contains(item.id))
            numbers.insert(item.id, numberOf(forest, item.id, position));
    }
    return numbers;
}

} // namespace sarvinel
