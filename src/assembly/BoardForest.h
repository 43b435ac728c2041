#pragma once

#include "assembly/WritingAssemblyBoard.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace sarvinel {

// A look-up over the items of one board, built once per operation: the first
// item of each id and the items under each parent id. Items are named by
// their position in the list, so repeated ids stay apart. The forest reads
// positions live from the list it was built over; it holds as long as no
// item is added or removed and no parent, order or title changes.
class BoardForest {
public:
    explicit BoardForest(const QList<WritingAssemblyItem> &items);

    const WritingAssemblyItem &item(qsizetype index) const { return m_items.at(index); }
    // The position of the first item with the id.
    std::optional<qsizetype> find(const QString &id) const;
    // The items whose parent id is `parentID` (absent: the top level), in
    // items order.
    const QList<qsizetype> &childIndexes(const std::optional<QString> &parentID) const;
    // The same in sibling order, or reading order at the top level.
    QList<qsizetype> orderedChildren(const std::optional<QString> &parentID) const;
    // For every item, its position among the ordered children of its parent.
    QList<qsizetype> siblingPositions() const;
    // Every item below the given ones, each once, breadth first; the items
    // in `exclude` are neither returned nor entered.
    QList<qsizetype> below(const QList<qsizetype> &start, QSet<qsizetype> exclude = {}) const;
    // The items with their depths in the pre-order walk below `parentID`. A
    // parent id is entered only once, so repeated ids and cycles end the
    // walk instead of looping.
    QList<std::pair<int, qsizetype>> outline(const std::optional<QString> &parentID, int depth) const;
    // Whether following parents up from the item comes back to an id already
    // passed: the item is part of a cycle or hangs below one.
    bool reachesCycle(qsizetype index) const;

    // The top-level walk up from an item: the number of steps taken and
    // where it ended (a top-level item, a missing parent id, or the last item
    // before a cycle closed).
    struct Ancestry {
        int steps = 0;
        QString top;
    };
    Ancestry ancestry(const QString &id) const;

private:
    const QList<WritingAssemblyItem> &m_items;
    QHash<QString, qsizetype> m_firstByID;
    QHash<QString, QList<qsizetype>> m_childrenByParent;
    QList<qsizetype> m_topLevel;
};

// A forest over its own copy of a board's items, with every item's place
// among its siblings worked out, shared by whoever asks for the same items
// next on the same thread: a board's canvas and its outline both look its
// items up and order them when the board opens.
class SharedBoardForest {
public:
    explicit SharedBoardForest(const QList<WritingAssemblyItem> &items);
    SharedBoardForest(const SharedBoardForest &) = delete;
    SharedBoardForest &operator=(const SharedBoardForest &) = delete;

    // The forest of the items: the last one made on this thread when it
    // was made over this very list (items kept as they were share their
    // storage), else a new one.
    static std::shared_ptr<const SharedBoardForest> of(const QList<WritingAssemblyItem> &items);

    const QList<WritingAssemblyItem> &items() const { return m_items; }
    const BoardForest &forest() const { return m_forest; }
    // BoardForest::siblingPositions.
    const QList<qsizetype> &siblingPositions() const { return m_siblingPositions; }

private:
    const QList<WritingAssemblyItem> m_items;
    const BoardForest m_forest;
    const QList<qsizetype> m_siblingPositions;
};

} // namespace sarvinel
