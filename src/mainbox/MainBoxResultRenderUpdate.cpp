/*
 * Turns the difference between two states of the result list into row numbers. haveSameIDs tells
 * whether the rows of two lists can be compared by position, which contentChangedRows relies on.
 * The pin and highlight functions start from ids and find their rows through resultRowIndex, so an
 * id that is not in the list adds no row. Nothing is stored between calls.
 */
#include "mainbox/MainBoxResultRenderUpdate.h"


namespace sarvinel {

bool haveSameIDs(const QList<CardFieldItem> &a, const QList<CardFieldItem> &b)
{
    if (a.size() != b.size())
        return false;
    // The same list again (a render for another selection): comparing tens
    // of thousands of rows would tell nothing new.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype row = 0; row < a.size(); ++row) {
        if (a[row].kind() != b[row].kind() || a[row].cardID() != b[row].cardID())
            return false;
    }
    return true;
}

std::optional<int> resultRowIndex(const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &id)
{
    if (!id)
        return std::nullopt;
    // A linear search in which the first match wins, so its cost grows with the list.
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items[row].kind() == id->kind && items[row].cardID() == id->id)
            return static_cast<int>(row);
    }
    return std::nullopt;
}

QSet<int> contentChangedRows(const QList<CardFieldItem> &oldItems, const QList<CardFieldItem> &newItems,
                             const std::optional<CardFieldItem::ID> &highlightedID)
{
    QSet<int> rows;
    // Copies of one QList share their buffer until one is modified, so an equal pointer spares
    // comparing every item, bodies included.
    if (oldItems.constData() == newItems.constData())
        return rows;
    for (qsizetype row = 0; row < newItems.size() && row < oldItems.size(); ++row) {
        const CardFieldItem &before = oldItems[row];
        const CardFieldItem &after = newItems[row];
        if (before == after)
            continue;
        if (highlightedID && after.id() == *highlightedID && before.displayID() == after.displayID()
            && before.title() == after.title() && before.kind() == after.kind())
            continue;
        rows.insert(static_cast<int>(row));
    }
    return rows;
}

QSet<int> pinChangedRows(const QSet<CardFieldItem::ID> &oldPinned, const QSet<CardFieldItem::ID> &newPinned,
                         const std::optional<CardFieldItem::ID> &highlightedID, const QList<CardFieldItem> &items)
{
    // Ids in exactly one of the two sets: old {A, B} and new {B, C} give {A, C}, and B, pinned
    // both times, is left alone.
    const QSet<CardFieldItem::ID> changed = (oldPinned - newPinned) | (newPinned - oldPinned);
    QSet<int> rows;
    if (changed.isEmpty())
        return rows;
    for (const CardFieldItem::ID &id : changed) {
        if (const auto row = resultRowIndex(items, id))
            rows.insert(*row);
    }
    if (const auto row = resultRowIndex(items, highlightedID))
        rows.insert(*row);
    return rows;
}

QSet<int> highlightChangedRows(const std::optional<CardFieldItem::ID> &oldID,
                               const std::optional<CardFieldItem::ID> &newID, const QList<CardFieldItem> &items)
{
    QSet<int> rows;
    if (oldID == newID)
        return rows;
    // Both ids are looked up in the same list. Going from no highlight to the item at row 3 gives
    // {3}; from row 3 to row 5 gives {3, 5}.
    for (const auto &id : {oldID, newID}) {
        if (const auto row = resultRowIndex(items, id))
            rows.insert(*row);
    }
    return rows;
}

} // namespace sarvinel
