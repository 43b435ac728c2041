/*
 * Indexes a flat list of board items by id and by parent id, and answers questions about the tree
 * they form. The constructor fills the lookup tables in one pass; the queries read them and sort
 * child lists on request. Since the list may hold repeated ids, missing parents and cycles, the
 * walks up and down remember what they have passed. SharedBoardForest ties such an index to its
 * own copy of the items, and its factory reuses the latest one on each thread.
 */
#include "assembly/BoardForest.h"

#include "assembly/SafeStableSort.h"

#include <vector>

namespace sarvinel {

BoardForest::BoardForest(const QList<WritingAssemblyItem> &items)
    : m_items(items)
{
    m_firstByID.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const WritingAssemblyItem &item = items.at(i);
        // A later item with the same id is still filed under its parent below, so it appears as a
        // child although find never returns it.
        if (!m_firstByID.contains(item.id))
            m_firstByID.insert(item.id, i);
        // An item whose parent id matches no item is filed under that id, not at the top level, so
        // a walk from the top does not meet it.
        if (item.parentItemID)
            m_childrenByParent[*item.parentItemID].append(i);
        else
            m_topLevel.append(i);
    }
}

std::optional<qsizetype> BoardForest::find(const QString &id) const
{
    const auto found = m_firstByID.constFind(id);
    return found == m_firstByID.cend() ? std::nullopt : std::optional<qsizetype>(*found);
}

const QList<qsizetype> &BoardForest::childIndexes(const std::optional<QString> &parentID) const
{
    // Static, because the function returns a reference that must outlive the call when the id has
    // no children.
    static const QList<qsizetype> none;
    if (!parentID)
        return m_topLevel;
    const auto found = m_childrenByParent.constFind(*parentID);
    return found == m_childrenByParent.cend() ? none : *found;
}

QList<qsizetype> BoardForest::orderedChildren(const std::optional<QString> &parentID) const
{
    // A copy, so that sorting leaves the stored lists in items order.
    QList<qsizetype> children = childIndexes(parentID);
    if (parentID) {
        safeStableSort(children, [this](qsizetype a, qsizetype b) {
            return siblingOrderPrecedes(m_items.at(a), m_items.at(b));
        });
    } else {
        safeStableSort(children, [this](qsizetype a, qsizetype b) {
            return readingOrderPrecedes(m_items.at(a), m_items.at(b));
        });
    }
    return children;
}

QList<qsizetype> BoardForest::siblingPositions() const
{
    QList<qsizetype> positions(m_items.size(), 0);
    // Each item sits in exactly one child list or at the top level, so each slot is written once.
    // Ordered children {4, 2} give position 0 to item 4 and 1 to item 2.
    const auto record = [&positions](const QList<qsizetype> &ordered) {
        for (qsizetype position = 0; position < ordered.size(); ++position)
            positions[ordered.at(position)] = position;
    };
    record(orderedChildren(std::nullopt));
    for (auto parent = m_childrenByParent.cbegin(); parent != m_childrenByParent.cend(); ++parent)
        record(orderedChildren(parent.key()));
    return positions;
}

QList<qsizetype> BoardForest::below(const QList<qsizetype> &start, QSet<qsizetype> exclude) const
{
    QList<qsizetype> result;
    QList<qsizetype> parents = start;
    for (const qsizetype index : start)
        exclude.insert(index);
    // A parent id shared by several items is entered once.
    QSet<QString> entered;
    // Walks by index because `parents` grows meanwhile: with c under b under a, starting at a
    // appends b, and b's turn then appends c.
    for (qsizetype next = 0; next < parents.size(); ++next) {
        const QString &id = m_items.at(parents.at(next)).id;
        if (entered.contains(id))
            continue;
        entered.insert(id);
        for (const qsizetype child : childIndexes(id)) {
            if (exclude.contains(child))
                continue;
            exclude.insert(child);
            result.append(child);
            parents.append(child);
        }
    }
    return result;
}

QList<std::pair<int, qsizetype>> BoardForest::outline(const std::optional<QString> &parentID, int depth) const
{
    struct Level {
        QList<qsizetype> children;
        qsizetype next = 0;
        int depth = 0;
    };
    QList<std::pair<int, qsizetype>> rows;
    rows.reserve(m_items.size());
    // Entered ids, marked at the first item of each: every item's id has
    // one, and a parent id without an item is never met again.
    std::vector<bool> entered(size_t(m_items.size()), false);
    if (parentID) {
        if (const std::optional<qsizetype> first = find(*parentID))
            entered[size_t(*first)] = true;
    }
    std::vector<Level> stack{{orderedChildren(parentID), 0, depth}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        const qsizetype index = level.children.at(level.next++);
        // Copied before the push below, which can reallocate the stack and invalidate `level`.
        const int rowDepth = level.depth;
        rows.append({rowDepth, index});
        const QString &id = m_items.at(index).id;
        // Items with the same id share this mark, so the second one gets its own row but the
        // children are not listed again.
        const qsizetype first = m_firstByID.value(id);
        if (!entered[size_t(first)]) {
            entered[size_t(first)] = true;
            stack.push_back(Level{orderedChildren(id), 0, rowDepth + 1});
        }
    }
    return rows;
}

bool BoardForest::reachesCycle(qsizetype index) const
{
    QSet<QString> passed{m_items.at(index).id};
    for (qsizetype current = index;;) {
        const auto &parent = m_items.at(current).parentItemID;
        if (!parent)
            return false;
        if (passed.contains(*parent))
            return true;
        passed.insert(*parent);
        const auto found = find(*parent);
        if (!found)
            return false;
        current = *found;
    }
}

BoardForest::Ancestry BoardForest::ancestry(const QString &id) const
{
    Ancestry result{0, id};
    QSet<QString> passed{id};
    for (auto current = find(id); current;) {
        const auto &parent = m_items.at(*current).parentItemID;
        if (!parent || passed.contains(*parent))
            break;
        passed.insert(*parent);
        // A missing parent still counts as a step: if the parent x has no item, the result is 1
        // step with top x. With a under b and b under a, the walk from a ends at b after 1 step.
        ++result.steps;
        result.top = *parent;
        current = find(*parent);
    }
    return result;
}

// The forest keeps a reference to the list it is given, so it is built over the member copy, which
// must be declared before it.
SharedBoardForest::SharedBoardForest(const QList<WritingAssemblyItem> &items)
    : m_items(items)
    , m_forest(m_items)
    , m_siblingPositions(m_forest.siblingPositions())
{
}

std::shared_ptr<const SharedBoardForest> SharedBoardForest::of(const QList<WritingAssemblyItem> &items)
{
    // The last forest keeps its items' storage, so no other list can come
    // to have it while it is kept.
    thread_local std::shared_ptr<const SharedBoardForest> last;
    if (!last || last->m_items.constData() != items.constData() || last->m_items.size() != items.size())
        last = std::make_shared<const SharedBoardForest>(items);
    return last;
}

} // namespace sarvinel
