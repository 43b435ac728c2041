/*
 * Settles a dropped card in the board's tree and does the geometry around a drag.
 * settleDroppedItem takes the target that attachTargetID picks by overlapRatio, then hangs the
 * item under it, detaches it from its parent or leaves it alone. Parent links change first,
 * sibling orders are renumbered next, and the layout runs last, from the root of the affected
 * tree. The pane test and the items' frame work from their arguments alone.
 */
#include "assembly/WritingAssemblyDropRules.h"

#include "assembly/BoardForest.h"
#include "assembly/RectUnion.h"
#include "assembly/SafeStableSort.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace sarvinel {

double overlapRatio(const QRectF &a, const QRectF &b)
{
    // Edges are compared directly rather than through centre distances, so
    // the quarter thresholds of the canvas cards stay exact.
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Negated tests also turn away NaN, which a plain "<= 0" would let through.
    if (!(width > 0) || !(height > 0))
        return 0;
    // Two 340 by 42 cards in one row, 255 apart, share 85 by 42, which gives exactly 0.25.
    const double smallerArea = std::min(a.width() * a.height(), b.width() * b.height());
    if (!(smallerArea > 0))
        return 0;
    return width * height / smallerArea;
}

std::optional<QString> WritingAssemblyBoard::attachTargetID(const QString &itemID, QSizeF cardSize,
                                                            double minimumOverlap) const
{
    const auto index = BoardForest(items).find(itemID);
    if (!index)
        return std::nullopt;
    const WritingAssemblyItem &dragged = items.at(*index);
    const QRectF draggedRect = writingAssemblyCardRect(dragged, cardSize);
    // Never itself or its own subtree: parent links stay free of cycles.
    QSet<QString> excluded{itemID};
    for (const QString &id : descendantIDs(itemID))
        excluded.insert(id);

    struct Candidate {
        qsizetype index;
        double ratio;
        double distance;
    };
    QList<Candidate> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const WritingAssemblyItem &candidate = items.at(i);
        if (excluded.contains(candidate.id))
            continue;
        const double ratio = overlapRatio(draggedRect, writingAssemblyCardRect(candidate, cardSize));
        // The limit itself counts as enough. A minimum of 0 would admit even cards that do not
        // touch.
        if (ratio >= minimumOverlap) {
            const QPointF delta = candidate.position - dragged.position;
            kept.append({i, ratio, std::hypot(delta.x(), delta.y())});
        }
    }
    // The greatest overlap wins, then the nearest position. Cards of 340 by 42 shifted by 255
    // across or by 31.5 down both give 0.25, and the second is taken.
    safeStableSort(kept, [](const Candidate &a, const Candidate &b) {
        if (a.ratio != b.ratio)
            return a.ratio > b.ratio;
        return a.distance < b.distance;
    });
    if (kept.isEmpty())
        return std::nullopt;
    return items.at(kept.first().index).id;
}

void WritingAssemblyBoard::settleDroppedItem(const QString &itemID, QSizeF cardSize, double minimumOverlap)
{
    const BoardForest forest(items);
    const auto index = forest.find(itemID);
    if (!index)
        return;
    // A copy, because the item's own link is overwritten below while the old level still has to be
    // renumbered.
    const std::optional<QString> parent = items.at(*index).parentItemID;

    if (const auto target = attachTargetID(itemID, cardSize, minimumOverlap)) {
        attachItem(itemID, *target, parent);
        layoutSubtree(rootItemID(*target), cardSize);
        return;
    }
    if (!parent)
        return;
    const auto parentIndex = forest.find(*parent);
    if (!parentIndex)
        return;
    // Still covering its parent well enough: it stays where it was dropped.
    if (overlapRatio(writingAssemblyCardRect(items.at(*index), cardSize),
                     writingAssemblyCardRect(items.at(*parentIndex), cardSize))
        >= minimumOverlap)
        return;
    // Once detached, the item keeps its old sibling order, which decides its place among the
    // top-level items, with the title breaking ties. The layout starts from the former parent,
    // whose tree no longer includes the item.
    items[*index].parentItemID.reset();
    normalizeSiblingOrder(parent);
    normalizeSiblingOrder(std::nullopt);
    layoutSubtree(rootItemID(*parent), cardSize);
}

WritingAssemblyDropZone workspaceDropZone(QPointF point, const std::optional<QRectF> &poolPaneFrame,
                                          const std::optional<QRectF> &canvasPaneFrame)
{
    // Half-open, so an edge shared by two panes belongs to one: with the pool ending at x 300 and
    // the canvas starting there, 300 is canvas.
    const auto contains = [&point](const QRectF &frame) {
        return frame.left() <= point.x() && point.x() < frame.right() && frame.top() <= point.y()
            && point.y() < frame.bottom();
    };
    if (poolPaneFrame && contains(*poolPaneFrame))
        return WritingAssemblyDropZone::pool;
    if (canvasPaneFrame && contains(*canvasPaneFrame))
        return WritingAssemblyDropZone::canvas;
    return WritingAssemblyDropZone::none;
}

std::optional<QRectF> itemsFrameInWorkspace(const QList<WritingAssemblyItem> &items, const QRectF &contentFrame,
                                            double zoomScale, QSizeF cardSize)
{
    std::optional<QRectF> frame;
    for (const WritingAssemblyItem &item : items) {
        // The position is the card's centre, so half the scaled size is taken off. At zoom 0.5
        // with the content's left at 100, x 400 and width 340 give a left edge of 100 + 200 - 85 =
        // 215.
        const QRectF card(contentFrame.left() + zoomScale * item.position.x() - zoomScale * cardSize.width() / 2,
                          contentFrame.top() + zoomScale * item.position.y() - zoomScale * cardSize.height() / 2,
                          zoomScale * cardSize.width(), zoomScale * cardSize.height());
        frame = unitedRect(frame, card);
    }
    return frame;
}

} // namespace sarvinel
