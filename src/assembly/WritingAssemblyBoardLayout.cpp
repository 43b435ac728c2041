// The geometry of a board: moving subtrees, the bounding rectangle and the
// tidy-tree layout of nested cards.

#include "assembly/BoardForest.h"
#include "assembly/RectUnion.h"
#include "assembly/WritingAssemblyBoard.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace sarvinel {

namespace {

void moveItems(QList<WritingAssemblyItem> &items, const QList<qsizetype> &indexes, QPointF offset)
{
    for (const qsizetype index : indexes)
        items[index].position += offset;
}

// Moves the item at `index` and everything below it so that the item's
// centre lands on `target`.
void moveTreeTo(QList<WritingAssemblyItem> &items, const BoardForest &forest, qsizetype index, QPointF target)
{
    const QPointF offset = target - items.at(index).position;
    moveItems(items, {index}, offset);
    moveItems(items, forest.below({index}), offset);
}

// Lays out the tree below the item at `index` and returns its greatest
// centre y. Each child is put one indent right of its parent and one card
// and gap below the previous sibling's lowest card, then laid out in turn.
// The child's subtree need not move along with it first: every card below
// it is placed afresh from its own parent. Written with an explicit stack,
// as a board file may nest thousands of levels; a parent id is entered
// once, so repeated ids cannot loop.
double layoutTree(QList<WritingAssemblyItem> &items, const BoardForest &forest, qsizetype index, double cardHeight)
{
    struct Frame {
        double x = 0;
        double bottom = 0;
        double next = 0;
        QList<qsizetype> children;
        qsizetype position = 0;
    };
    const double pitch = cardHeight + writingAssemblyStackGap;
    QSet<QString> entered;
    const auto frameFor = [&](qsizetype at) {
        const QPointF centre = items.at(at).position;
        Frame frame{centre.x(), centre.y(), centre.y() + pitch, {}, 0};
        const QString &id = items.at(at).id;
        if (!entered.contains(id)) {
            entered.insert(id);
            frame.children = forest.orderedChildren(id);
        }
        return frame;
    };

    std::vector<Frame> stack{frameFor(index)};
    // The bottom of the child frame just finished, for its parent to take
    // in (a flag and a value: an optional here sets off a false warning of
    // an uninitialised read in optimised builds).
    bool childFinished = false;
    double finishedBottom = 0;
    for (;;) {
        Frame &frame = stack.back();
        if (childFinished) {
            frame.bottom = std::max(frame.bottom, finishedBottom);
            frame.next = std::max(frame.next, finishedBottom) + pitch;
            childFinished = false;
        }
        if (frame.position == frame.children.size()) {
            const double bottom = frame.bottom;
            stack.pop_back();
            if (stack.empty())
                return bottom;
            finishedBottom = bottom;
            childFinished = true;
            continue;
        }
        const qsizetype child = frame.children.at(frame.position++);
        items[child].position = QPointF(frame.x + writingAssemblyChildIndent, frame.next);
        stack.push_back(frameFor(child));
    }
}

} // namespace

QRectF writingAssemblyCardRect(const WritingAssemblyItem &item, QSizeF cardSize)
{
    return QRectF(item.position.x() - cardSize.width() / 2, item.position.y() - cardSize.height() / 2,
                  cardSize.width(), cardSize.height());
}

void WritingAssemblyBoard::moveSubtree(const QString &itemID, bool includingDescendants, QPointF offset)
{
    QSet<QString> moved{itemID};
    if (includingDescendants) {
        for (const QString &id : descendantIDs(itemID))
            moved.insert(id);
    }
    for (WritingAssemblyItem &item : items) {
        if (moved.contains(item.id))
            item.position += offset;
    }
}

void WritingAssemblyBoard::moveItem(const QString &itemID, QPointF point)
{
    const auto index = BoardForest(items).find(itemID);
    if (index)
        moveSubtree(itemID, true, point - items.at(*index).position);
}

std::optional<QRectF> WritingAssemblyBoard::itemsBoundingRect(QSizeF cardSize) const
{
    std::optional<QRectF> bounds;
    for (const WritingAssemblyItem &item : items)
        bounds = unitedRect(bounds, writingAssemblyCardRect(item, cardSize));
    return bounds;
}

double WritingAssemblyBoard::layoutSubtree(const QString &itemID, QSizeF cardSize)
{
    const BoardForest forest(items);
    const auto index = forest.find(itemID);
    if (!index)
        return 0;
    // Items caught in a cycle of parent links stay where they are.
    if (forest.reachesCycle(*index))
        return items.at(*index).position.y();
    return layoutTree(items, forest, *index, cardSize.height());
}

void WritingAssemblyBoard::layoutSubtrees(QSizeF cardSize)
{
    const BoardForest forest(items);
    for (const qsizetype root : forest.orderedChildren(std::nullopt))
        layoutTree(items, forest, root, cardSize.height());
}

void WritingAssemblyBoard::arrangeRoots(QSizeF cardSize, QPointF origin, double rootGap)
{
    const BoardForest forest(items);
    // The order is taken before anything moves.
    const QList<qsizetype> roots = forest.orderedChildren(std::nullopt);
    double next = origin.y();
    for (const qsizetype root : roots) {
        moveTreeTo(items, forest, root, QPointF(origin.x(), next));
        const double bottom = layoutTree(items, forest, root, cardSize.height());
        next = std::max(next, bottom) + rootGap;
    }
}

} // namespace sarvinel
