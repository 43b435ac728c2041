#pragma once

#include "assembly/WritingAssemblyCardReference.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace sarvinel {

class VaultIndex;

// One card on a board's canvas.
struct WritingAssemblyItem {
    QString id;
    WritingAssemblyCardReference cardReference;
    // The centre of the item's card in canvas coordinates at zoom 1
    // (y grows downwards).
    QPointF position;
    // The item under which this one is nested; absent at the top level.
    std::optional<QString> parentItemID;
    // The rank among the children of the parent.
    qint64 siblingOrder = 0;

    // Positions compare exactly, not with QPointF's fuzzy equality.
    bool operator==(const WritingAssemblyItem &other) const;
};

// One row of a board's outline.
struct WritingAssemblyOutlineRow {
    int depth = 0;
    WritingAssemblyItem item;

    const QString &id() const { return item.id; }
    bool operator==(const WritingAssemblyOutlineRow &) const = default;
};

// The layout constants of nested cards: children are indented by 90 and
// stacked with a gap of 14 between cards.
inline constexpr double writingAssemblyChildIndent = 90;
inline constexpr double writingAssemblyStackGap = 14;

// One board: a pool of card references and the items on its canvas. The
// items form a forest through their parent ids; read in order, the forest is
// the board's outline. The top level is read like text (rows from top to
// bottom, two centres within 24 of each other in y sharing a row, left to
// right within a row); nested items follow their sibling order.
//
// Boards read from a file may hold items whose parent is missing (orphans),
// parent links that form a cycle, or repeated ids. Every operation below
// terminates on such data: orphans and items caught in a cycle are left out
// of the outline and the layout and keep their positions.
struct WritingAssemblyBoard {
    QString id;
    QString title;
    // The cards taken onto the board and not on the canvas, in pool order.
    QList<WritingAssemblyCardReference> pool;
    // The canvas items in the order they were put there; the last tie-break
    // of every order on the board.
    QList<WritingAssemblyItem> items;
    double zoomScale = 1.0;

    bool operator==(const WritingAssemblyBoard &) const = default;

    // References and membership.

    // Every reference of the pool and of the items whose card the index
    // holds takes that card's current snapshots, all four; a reference
    // whose card is gone keeps its last ones.
    void refreshCardReferences(const VaultIndex &index);
    // Whether the pool or an item holds a reference with the same identity key.
    bool containsCardReference(const WritingAssemblyCardReference &reference) const;

    // Pool and canvas.

    // Moves the first pool reference with the identity key `referenceKey`
    // onto the canvas at `point`, under `parentItemID`, after its siblings;
    // nothing when the pool holds no such reference.
    std::optional<WritingAssemblyItem> placePoolReference(const QString &referenceKey, QPointF point,
                                                          const std::optional<QString> &parentItemID);
    // Takes the item and its descendants off the canvas and puts their
    // references at the front of the pool in outline order (references
    // already in the pool are not added twice).
    void returnItemToPool(const QString &itemID);
    // Takes the item off the canvas; its children move up to its parent and
    // its card does not return to the pool.
    void removeItem(const QString &itemID);

    // Tree.

    // The items under `parentItemID` (absent: the top level), in sibling
    // order, or in reading order at the top level.
    QList<WritingAssemblyItem> children(const std::optional<QString> &parentItemID) const;
    // One more than the greatest sibling order under the parent; 0 when it
    // has no children.
    qint64 nextSiblingOrder(const std::optional<QString> &parentItemID) const;
    // Numbers the children of the parent 0, 1, 2 ... in their order.
    void normalizeSiblingOrder(const std::optional<QString> &parentItemID);
    // Makes the item the first child of `newParentID` and renumbers its
    // former siblings (the top level when `previousParentID` is absent).
    // A new parent inside the item's own subtree is refused.
    void attachItem(const QString &itemID, const QString &newParentID,
                    const std::optional<QString> &previousParentID);
    // The ids of all items below the item; use it as a set.
    QList<QString> descendantIDs(const QString &itemID) const;
    // The top of the item's tree: the item itself at the top level or when
    // it names no item, the missing parent id for an orphan.
    QString rootItemID(const QString &itemID) const;
    // 0 at the top level and for an unknown id, one more per nesting level.
    int depth(const QString &itemID) const;
    // The 0-based position among the children of the item's parent.
    int siblingIndex(const QString &itemID) const;

    // Outline.

    // The pre-order walk below `parentItemID`, starting at `depth`; the whole
    // outline for no parent at depth 0.
    QList<WritingAssemblyOutlineRow> outlineRows(const std::optional<QString> &parentItemID = std::nullopt,
                                                 int depth = 0) const;
    // The 1-based positions on the way from the top level down to the item
    // ("2.1.3" is {2, 1, 3}); empty for an unknown id.
    QList<int> outlineNumber(const QString &itemID) const;
    // outlineNumber of every item id at once, in one pass over the board:
    // for views and exports that number every row.
    QHash<QString, QList<int>> outlineNumbers() const;

    // Geometry. Positions are card centres; a card of size (w, h) at (x, y)
    // covers x - w/2 to x + w/2 and y - h/2 to y + h/2.

    void moveSubtree(const QString &itemID, bool includingDescendants, QPointF offset);
    // Moves the item to `point`, its descendants with it.
    void moveItem(const QString &itemID, QPointF point);
    // The union of every item's card rectangle; none for an empty board.
    std::optional<QRectF> itemsBoundingRect(QSizeF cardSize) const;
    // Stacks the item's children below it, indented, each child's subtree
    // before its next sibling. The item itself stays. Returns the greatest
    // centre y in the subtree.
    double layoutSubtree(const QString &itemID, QSizeF cardSize);
    // Lays out the tree of every top-level item; top-level items stay.
    void layoutSubtrees(QSizeF cardSize);
    // Puts the top-level trees in one column at `origin`, in reading order,
    // `rootGap` between one tree's lowest card and the next root.
    void arrangeRoots(QSizeF cardSize, QPointF origin, double rootGap);

    // By keyboard.

    // Where a card taken from the pool by keyboard goes: below the lowest
    // card, lined up with the leftmost one, or in a new column to the right
    // when that would leave the canvas; near the top-left corner of an
    // empty board.
    QPointF keyboardPlacementPoint(QSizeF cardSize, QSizeF canvasSize) const;
    // Makes the item the last child of the sibling before it (in the
    // outline) and lays out that sibling's tree; false when the item is the
    // first of its siblings or unknown.
    bool nestUnderPreviousSibling(const QString &itemID, QSizeF cardSize);
    // Takes a nested item out of its parent: it becomes the sibling right
    // after its former parent (at the top level, placed below the former
    // parent's tree) and both trees are laid out; false at the top level.
    bool liftOut(const QString &itemID, QSizeF cardSize);

    // Dropping onto cards.

    // The card that the item, as it lies now, would attach to: the one it
    // covers best by at least `minimumOverlap` of the smaller card (nearer
    // centre, then items order, breaking ties), never itself or a card of
    // its own subtree.
    std::optional<QString> attachTargetID(const QString &itemID, QSizeF cardSize, double minimumOverlap) const;
    // After a drop: attaches the item as the first child of its attach
    // target and lays out the target's tree, or detaches it from a parent it
    // no longer covers and lays out the tree it left.
    void settleDroppedItem(const QString &itemID, QSizeF cardSize, double minimumOverlap);
};

// The card rectangle of an item: its centre is the item's position.
QRectF writingAssemblyCardRect(const WritingAssemblyItem &item, QSizeF cardSize);

// Whether a precedes b among the children of one parent: the smaller
// sibling order first, equal orders by title in the standard comparison.
bool siblingOrderPrecedes(const WritingAssemblyItem &a, const WritingAssemblyItem &b);
// Whether a precedes b at the top level: within one row (centres at most 24
// apart in y) by x and then title, else by y. Not transitive.
bool readingOrderPrecedes(const WritingAssemblyItem &a, const WritingAssemblyItem &b);

} // namespace sarvinel
