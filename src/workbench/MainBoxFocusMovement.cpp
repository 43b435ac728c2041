/*
 * Turns the Main Box's keyboard commands into changes of the selection, the focus mode and the
 * focus targets' requests. Commands that act on the rows first pass through `waitsForResults`,
 * which queues the same call again while the filter's results are still being searched for. The
 * row they act on is worked out anew each time from filter, results, stored selection and focus
 * mode, and reaches the state only when a command stores it. That makes the order of steps matter:
 * the row has to be read before the mode changes, and the list mode set before the active row is
 * scrolled to.
 */
#include "workbench/MainBoxFocusMovement.h"

#include "search/CardFieldQuery.h"
#include "workbench/FocusTarget.h"
#include "workbench/WorkbenchCommandRouting.h"
#include "workbench/WorkbenchState.h"

namespace sarvinel {

MainBoxFocusMovement::MainBoxFocusMovement(WorkbenchState &state, MainBoxSearch &search)
    : m_state(state)
    , m_search(search)
{
}

QString MainBoxFocusMovement::trimmedFilter() const
{
    return m_state.mainBoxFilterText().trimmed();
}

QList<CardFieldItem> MainBoxFocusMovement::filteredMainBoxItems() const
{
    return m_search.resultsOrLatest(trimmedFilter(), m_state.vaultIndex());
}

// A key that acts on the results waits until those of the filter it was
// typed after are there (the search of a large vault runs beside the
// window), then acts as if they had been there all along.
bool MainBoxFocusMovement::waitsForResults(std::function<void()> retry)
{
    // Asking also starts the search if it is not yet under way, so the action queued below has
    // results to wait for. A retry calls its whole command again and so comes back here: a filter
    // changed meanwhile makes it wait once more.
    if (m_search.results(trimmedFilter(), m_state.vaultIndex()))
        return false;
    m_search.afterNextResults(std::move(retry));
    return true;
}

std::optional<CardFieldItem::ID> MainBoxFocusMovement::resultListSelection() const
{
    const QList<CardFieldItem> items = filteredMainBoxItems();
    const auto &selection = m_state.selectedCardFieldItemID();
    // With rows A, B, C and B stored, B stays active in list mode. In another mode, or once the
    // filter no longer finds B, `resolveSelectionAfterFilter` decides.
    if (m_state.mainBoxFocusMode() == MainBoxFocusMode::resultList && selection) {
        for (const CardFieldItem &item : items) {
            if (item.id() == *selection)
                return selection;
        }
    }
    return resolveSelectionAfterFilter(trimmedFilter(), items, selection);
}

std::optional<CardFieldItem> MainBoxFocusMovement::filteredSelection() const
{
    return resolveSelectedItemAfterFilter(trimmedFilter(), filteredMainBoxItems(), m_state.selectedCardFieldItemID());
}

bool MainBoxFocusMovement::canCreateInboxCardFromFilter() const
{
    const QString filter = trimmedFilter();
    // Exact only when the results are known, since the rows may still be those of an earlier
    // filter; `submitMainBoxFilter` waits before it asks.
    if (filter.isEmpty() || !filteredMainBoxItems().isEmpty())
        return false;
    const CardFieldSearch::Query query = CardFieldSearch::parseQuery(filter);
    // A filter in another scope, or without a positive term, makes no card even when it finds
    // nothing.
    return query.scope == CardFieldSearch::Scope::main && !query.positiveTerms.isEmpty();
}

// Ask while the removed item is still among the rows, as its neighbours are found by its place. Of
// A, B, C, removing B gives C and removing C gives B; removing a lone A gives none.
std::optional<CardFieldItem::ID> MainBoxFocusMovement::selectionAfterRemovingItem(
    const CardFieldItem::ID &removedID) const
{
    const QList<CardFieldItem> items = filteredMainBoxItems();
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items[row].id() != removedID)
            continue;
        if (row + 1 < items.size())
            return items[row + 1].id();
        if (row > 0)
            return items[row - 1].id();
        return std::nullopt;
    }
    // The item is not among the filtered rows, so the selection stays unless it is the removed
    // item itself.
    const auto &selection = m_state.selectedCardFieldItemID();
    if (selection && *selection == removedID)
        return std::nullopt;
    return selection;
}

void MainBoxFocusMovement::moveResultSelection(MoveDirection direction)
{
    // Only the direction is kept for the retry. Two queued moves run in order, the second starting
    // from the row the first one stored.
    if (waitsForResults([this, direction] { moveResultSelection(direction); }))
        return;
    const auto target = adjacentItemID(direction, filteredMainBoxItems(), resultListSelection());
    if (!target)
        return;
    m_state.setSelectedItemID(target);
    m_state.requestScroll(target);
    focusResultList(false);
}

void MainBoxFocusMovement::focusResultList(bool scroll)
{
    FocusTarget::search().cancel();
    FocusTarget::resultKeyboard().request();
    FocusTarget::resultList().request();
    // Set before scrolling: `resultListSelection` keeps the user's own row only in this mode.
    m_state.setMainBoxFocusMode(MainBoxFocusMode::resultList);
    if (scroll)
        scrollToActiveResult();
}

void MainBoxFocusMovement::scrollToActiveResult()
{
    if (waitsForResults([this] { scrollToActiveResult(); }))
        return;
    if (const auto active = resultListSelection())
        m_state.requestScroll(active);
}

void MainBoxFocusMovement::enterSelectedItemBody()
{
    if (waitsForResults([this] { enterSelectedItemBody(); }))
        return;
    // Read before the mode turns to body below, which would make the active row be resolved as if
    // the user had not picked one. It may differ from the stored selection, so it is stored too.
    const auto item = resultListSelection();
    if (!item)
        return;
    FocusTarget::cancelAll();
    m_state.setPendingPlacedTitleFocusID(std::nullopt);
    m_state.setMainBoxFocusMode(MainBoxFocusMode::body);
    m_state.setSelectedItemID(item);
    m_state.setPendingBodyFocusID(item);
}

void MainBoxFocusMovement::focusSearchField()
{
    m_state.setMainBoxFocusMode(MainBoxFocusMode::search);
    m_state.setPendingPlacedTitleFocusID(std::nullopt);
    FocusTarget::resultList().cancel();
    FocusTarget::resultKeyboard().cancel();
    FocusTarget::search().request();
}

void MainBoxFocusMovement::focusTitle()
{
    m_state.setMainBoxFocusMode(MainBoxFocusMode::title);
    if (const auto placed = m_state.placedSelection())
        m_state.setPendingPlacedTitleFocusID(placed);
    FocusTarget::cancelAll();
    m_state.requestTitleFocus();
}

void MainBoxFocusMovement::centerActiveCard()
{
    m_state.requestRecenter();
    // Goes by the stored selection, not by the row a filter would make active.
    if (m_state.selectedCardFieldItemID())
        focusResultList(true);
    else
        focusSearchField();
}

void MainBoxFocusMovement::clearSearch()
{
    m_state.setMainBoxFilterText(QString());
    focusSearchField();
}

void MainBoxFocusMovement::submitMainBoxFilter()
{
    if (waitsForResults([this] { submitMainBoxFilter(); }))
        return;
    // Creating a card comes first, even from the result list.
    if (canCreateInboxCardFromFilter()) {
        // The filter is used up here even when no creator is set; Return does not go on to the
        // list or the body.
        if (m_createInboxCard)
            m_createInboxCard();
        return;
    }
    if (m_state.mainBoxFocusMode() == MainBoxFocusMode::resultList) {
        enterSelectedItemBody();
        return;
    }
    // From the search field, a first Return selects this item and moves to the list; a second one
    // finds the list mode above and opens the body.
    const auto item = filteredSelection();
    if (!item)
        return;
    m_state.setSelectedItemID(item->id());
    focusResultList(true);
}

void MainBoxFocusMovement::applyFocusSnapshot(const WorkbenchFocusSnapshot &snapshot)
{
    switch (snapshot.focusMode) {
    case MainBoxFocusMode::search:
        if (!restoreFirstResponder(snapshot))
            focusSearchField();
        return;
    case MainBoxFocusMode::resultList:
        if (!restoreFirstResponder(snapshot))
            focusResultList(false);
        return;
    case MainBoxFocusMode::title:
        if (!restoreFirstResponder(snapshot))
            focusTitle();
        return;
    // The body goes by the selection of now, not by the snapshot; without one only the mode is
    // set.
    case MainBoxFocusMode::body:
        FocusTarget::cancelAll();
        m_state.setMainBoxFocusMode(MainBoxFocusMode::body);
        if (const auto &selection = m_state.selectedCardFieldItemID())
            m_state.setPendingBodyFocusID(selection);
        return;
    }
}

void MainBoxFocusMovement::selectContextRailTab(ContextRailTab tab)
{
    m_state.setSelectedContextRailTab(tab);
    if (!m_state.isContextVisible())
        m_state.setContextVisible(true);
}

void MainBoxFocusMovement::focusBibTeXKey(const QString &citeKey)
{
    // Leaves the rail's visibility as it is, unlike `selectContextRailTab`.
    m_state.setBibQuery(citeKey);
    m_state.setSelectedContextRailTab(ContextRailTab::bib);
}

void MainBoxFocusMovement::scrollToSelectionAfterRefresh()
{
    if (const auto &selection = m_state.selectedCardFieldItemID())
        m_state.requestScroll(selection);
}

} // namespace sarvinel
