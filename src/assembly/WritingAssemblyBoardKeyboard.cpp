// What the keyboard does to a board where a mouse would drag: a pool card
// put where it can be seen, a card nested under the one before it, a nested
// card taken out of its parent.

#include "assembly/BoardForest.h"
#include "assembly/WritingAssemblyBoard.h"

#include <algorithm>

namespace sarvinel {

namespace {

// The first card of an empty board sits this far from the canvas's corner.
constexpr double emptyBoardMargin = 40;

} // namespace

QPointF WritingAssemblyBoard::keyboardPlacementPoint(QSizeF cardSize, QSizeF canvasSize) const
{
    const QPointF halfCard(cardSize.width() / 2, cardSize.height() / 2);
    const std::optional<QRectF> bounds = itemsBoundingRect(cardSize);
    if (!bounds)
        return QPointF(emptyBoardMargin, emptyBoardMargin) + halfCard;
    QPointF point(bounds->left() + halfCard.x(), bounds->bottom() + writingAssemblyStackGap + halfCard.y());
    if (point.y() + halfCard.y() > canvasSize.height()) {
        // The column is full: a new one beside the board, from the top.
        point = QPointF(bounds->right() + writingAssemblyStackGap + halfCard.x(), emptyBoardMargin + halfCard.y());
    }
    point.setX(std::clamp(point.x(), halfCard.x(), std::max(halfCard.x(), canvasSize.width() - halfCard.x())));
    point.setY(std::clamp(point.y(), halfCard.y(), std::max(halfCard.y(), canvasSize.height() - halfCard.y())));
    return point;
}

bool WritingAssemblyBoard::nestUnderPreviousSibling(const QString &itemID, QSizeF cardSize)
{
    const BoardForest forest(items);
    const std::optional<qsizetype> index = forest.find(itemID);
    if (!index)
        return false;
    const std::optional<QString> parent = items.at(*index).parentItemID;
    const QList<qsizetype> siblings = forest.orderedChildren(parent);
    const qsizetype position = siblings.indexOf(*index);
    if (position <= 0)
        return false;
    const QString newParentID = items.at(siblings.at(position - 1)).id;
    items[*index].parentItemID = newParentID;
    items[*index].siblingOrder = nextSiblingOrder(newParentID);
    normalizeSiblingOrder(parent);
    layoutSubtree(rootItemID(newParentID), cardSize);
    return true;
}

bool WritingAssemblyBoard::liftOut(const QString &itemID, QSizeF cardSize)
{
    const BoardForest forest(items);
    const std::optional<qsizetype> index = forest.find(itemID);
    if (!index || !items.at(*index).parentItemID)
        return false;
    const QString parentID = *items.at(*index).parentItemID;
    const std::optional<qsizetype> parentIndex = forest.find(parentID);
    // An orphan has no parent to step out of but the top level.
    const std::optional<QString> grandparent =
        parentIndex ? items.at(*parentIndex).parentItemID : std::optional<QString>();

    if (grandparent) {
        // Right after the former parent among its siblings.
        const QList<qsizetype> siblings = forest.orderedChildren(grandparent);
        qint64 order = 0;
        for (const qsizetype sibling : siblings) {
            items[sibling].siblingOrder = order++;
            if (sibling == *parentIndex)
                items[*index].siblingOrder = order++;
        }
        items[*index].parentItemID = grandparent;
        normalizeSiblingOrder(parentID);
        layoutSubtree(rootItemID(*grandparent), cardSize);
        return true;
    }

    items[*index].parentItemID.reset();
    normalizeSiblingOrder(parentID);
    if (parentIndex) {
        // Below the tree it left, lined up with its former parent, so that
        // it reads right after it.
        const double lowest = std::max(layoutSubtree(parentID, cardSize), items.at(*parentIndex).position.y());
        moveItem(itemID, QPointF(items.at(*parentIndex).position.x(),
                                 lowest + cardSize.height() + writingAssemblyStackGap));
    }
    // Numbered where it now stands in the reading order.
    normalizeSiblingOrder(std::nullopt);
    layoutSubtree(itemID, cardSize);
    return true;
}

} // namespace sarvinel
