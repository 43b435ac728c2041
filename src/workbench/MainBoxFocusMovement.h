#pragma once

#include "search/CardFieldItem.h"
#include "search/CardFieldSearchCache.h"
#include "workbench/MainBoxSearch.h"
#include "workbench/ContextRailTab.h"
#include "workbench/WorkbenchCommandRouting.h"

#include <QList>

#include <functional>
#include <optional>

namespace sarvinel {

class WorkbenchState;

// Which Main Box item counts as selected while a filter is typed, where the
// selection goes on a move or a removal, and which of the four focus places
// (search field, result list, card title, card body) is asked to take the
// keyboard. It only changes the workbench state and the focus targets'
// generations; the controls follow those.
class MainBoxFocusMovement final {
public:
    MainBoxFocusMovement(WorkbenchState &state, MainBoxSearch &search);

    // Makes an inbox card titled by the filter (Return on a filter that
    // finds nothing). Unset: Return on such a filter does nothing.
    void setCreateInboxCardFromFilter(std::function<void()> create) { m_createInboxCard = std::move(create); }

    // The results of the filter, or while they are searched for the ones
    // the list shows.
    QList<CardFieldItem> filteredMainBoxItems() const;
    // The active row: the user's row while the result list has the focus,
    // else the top result (or the selection with a blank filter).
    std::optional<CardFieldItem::ID> resultListSelection() const;
    // The item Return in the filter opens.
    std::optional<CardFieldItem> filteredSelection() const;
    bool canCreateInboxCardFromFilter() const;
    // The selection to keep once `removedID` is gone: the next row, else the
    // previous one, else none.
    std::optional<CardFieldItem::ID> selectionAfterRemovingItem(const CardFieldItem::ID &removedID) const;
    // True while the results of the filter are searched for (in a large
    // vault, beside the window): `retry` then runs once they are there.
    // False when they are known, and `retry` is dropped.
    bool waitsForResults(std::function<void()> retry);

    void moveResultSelection(MoveDirection direction);
    void focusResultList(bool scroll);
    void enterSelectedItemBody();
    void focusSearchField();
    void focusTitle();
    void centerActiveCard();
    void clearSearch();
    // Return, Enter or Tab in the search field or the result list: a new
    // inbox card for a filter without results, else the top result selected
    // with the keyboard in the list, else the list's row opened in the body.
    void submitMainBoxFilter();
    void applyFocusSnapshot(const WorkbenchFocusSnapshot &snapshot);
    void selectContextRailTab(ContextRailTab tab);
    void focusBibTeXKey(const QString &citeKey);
    void scrollToSelectionAfterRefresh();

private:
    QString trimmedFilter() const;
    void scrollToActiveResult();

    WorkbenchState &m_state;
    MainBoxSearch &m_search;
    std::function<void()> m_createInboxCard;
};

} // namespace sarvinel
