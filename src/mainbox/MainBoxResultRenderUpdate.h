#pragma once

#include "search/CardFieldItem.h"

#include <QList>
#include <QSet>

#include <optional>

namespace sarvinel {

// What one render of the result table changes: everything (the ordered
// list of ids changed), or some rows' content and some rows' highlight.
struct MainBoxResultRenderUpdate {
    bool reloadsAllRows = false;
    // Rows whose content or pin state changed: shown anew.
    QSet<int> rowsToReload;
    // Rows whose highlight changed: only their highlight and pin look.
    QSet<int> selectionRowsToRefresh;

    bool operator==(const MainBoxResultRenderUpdate &) const = default;
};

// Whether the two lists name the same items in the same order.
bool haveSameIDs(const QList<CardFieldItem> &a, const QList<CardFieldItem> &b);
// The row of the first item with this id, or none.
std::optional<int> resultRowIndex(const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &id);

// Rows (of two lists with equal ids) whose item changed. The highlighted
// row counts only when what its row shows besides the snippet changed
// (display identifier, title, kind), so editing the open card's body does
// not redraw its row under the user.
QSet<int> contentChangedRows(const QList<CardFieldItem> &oldItems, const QList<CardFieldItem> &newItems,
                             const std::optional<CardFieldItem::ID> &highlightedID);
// Rows of the items pinned or unpinned since the last render, and with any
// such change the highlighted row.
QSet<int> pinChangedRows(const QSet<CardFieldItem::ID> &oldPinned, const QSet<CardFieldItem::ID> &newPinned,
                         const std::optional<CardFieldItem::ID> &highlightedID, const QList<CardFieldItem> &items);
// The rows of the old and the new highlighted id when the highlight moved.
QSet<int> highlightChangedRows(const std::optional<CardFieldItem::ID> &oldID,
                               const std::optional<CardFieldItem::ID> &newID, const QList<CardFieldItem> &items);

} // namespace sarvinel
