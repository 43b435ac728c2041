/*
 * Connects the result list's view, model and delegate with the inputs of the latest render. An
 * update stores the inputs first, then renders the model, mirrors the highlight into the
 * selection, and last carries out focus and scroll requests, each step building on the one before.
 * In the other direction, selection changes, pin clicks and move keys call the actions held in
 * those same inputs. One flag separates selection changes made here from those of the user.
 */
#include "mainbox/MainBoxResultTable.h"

#include "mainbox/MainBoxResultDelegate.h"

#include <QItemSelectionModel>

namespace sarvinel {

MainBoxResultTable::MainBoxResultTable(QWidget *parent)
    : QObject(parent)
    , m_view(new MainBoxResultsTableView(parent))
    , m_model(new MainBoxResultModel(this))
    , m_delegate(new MainBoxResultDelegate(this))
{
    // Comes before the connection below, because setModel gives the view a new selection model and
    // a connection to an earlier one would hear nothing.
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_delegate->onTogglePin = [this](int row) { togglePin(row); };
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainBoxResultTable::handleUserSelection);
    // The key actions of the latest inputs, whenever a key arrives.
    m_view->onMoveUp = [this] { m_inputs.moveUp(); };
    m_view->onMoveDown = [this] { m_inputs.moveDown(); };
}

MainBoxResultRenderUpdate MainBoxResultTable::update(MainBoxResultTableInputs inputs)
{
    // Stored before anything else, since the steps below and the view's callbacks all read
    // m_inputs.
    m_inputs = std::move(inputs);
    m_view->registerForFocusRequests();
    m_view->isKeyboardActive = m_inputs.isKeyboardActive;
    const QList<CardFieldItem::ID> &pinned = m_inputs.pinnedItemIDs;
    // A reset clears the list's selection without a signal: the guard keeps
    // any echo out while it happens.
    m_isSynchronizingSelection = true;
    const MainBoxResultRenderUpdate update =
        m_model->render({m_inputs.items, m_inputs.highlightedItemID,
                         QSet<CardFieldItem::ID>(pinned.begin(), pinned.end()), m_inputs.activeIndexTerm,
                         m_inputs.indexMembershipsByItemID});
    m_isSynchronizingSelection = false;
    // Runs after the render, when the model has taken the new items and their row numbers can be
    // turned into indexes.
    applyFocusAndScrollRequests(syncSelection());
    return update;
}

bool MainBoxResultTable::syncSelection()
{
    const std::optional<CardFieldItem::ID> &target = m_inputs.highlightedItemID;
    const std::optional<int> row = resultRowIndex(m_inputs.items, target);
    // The row counts as well as the id: the same item moving from row 3 to row 7 is a change and
    // is scrolled into view again.
    const bool changed = target != m_lastSyncedSelectionID || row != m_lastSyncedSelectionRow;
    m_isSynchronizingSelection = true;
    QItemSelectionModel *selection = m_view->selectionModel();
    const QModelIndexList selected = selection->selectedRows();
    const std::optional<int> selectedRow = selected.isEmpty() ? std::nullopt : std::optional(selected.first().row());
    if (row && row != selectedRow) {
        // The current index moves too, so the list's own arrows start there.
        selection->setCurrentIndex(m_model->index(*row), QItemSelectionModel::ClearAndSelect);
    } else if (!row && selectedRow) {
        // This drops the current index too, so the next standard Up or Down starts from the last
        // or first row.
        selection->clear();
    }
    m_lastSyncedSelectionID = target;
    m_lastSyncedSelectionRow = row;
    m_isSynchronizingSelection = false;
    return changed;
}

void MainBoxResultTable::applyFocusAndScrollRequests(bool selectionChanged)
{
    // With 2 carried out last, a 3 is new and runs once; the same 3 on later renders does nothing,
    // and 0 asks for nothing.
    const bool focus = m_inputs.focusRequest >= 1 && m_inputs.focusRequest != m_lastFocusRequest;
    const bool scroll = m_inputs.scrollRequest >= 1 && m_inputs.scrollRequest != m_lastScrollRequest;
    const bool recenterAsked = m_inputs.recenterRequest >= 1;
    const bool recenterIsNew = m_inputs.recenterRequest != m_lastRecenterRequest;
    const bool moved = selectionChanged || scroll || focus;
    if (!moved && !(recenterAsked && recenterIsNew))
        return;
    if (moved) {
        // Counters are recorded before a row is looked up, so a request that finds no row is spent
        // and not tried again on the next render.
        if (focus)
            m_lastFocusRequest = m_inputs.focusRequest;
        if (scroll)
            m_lastScrollRequest = m_inputs.scrollRequest;
    }
    const bool centre = recenterAsked && recenterIsNew;
    if (centre)
        m_lastRecenterRequest = m_inputs.recenterRequest;

    // The requested target comes first; without one in the list, the selected row is used,
    // provided it lies within the current items.
    const std::optional<int> targetRow = resultRowIndex(m_inputs.items, m_inputs.scrollTargetID);
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    std::optional<int> row = targetRow;
    if (!row && !selected.isEmpty() && selected.first().row() < m_inputs.items.size())
        row = selected.first().row();
    if (!row)
        return;
    if (focus)
        m_view->setFocus(Qt::OtherFocusReason);
    // Centring takes precedence: when a scroll or a selection change arrives in the same render,
    // only the centring is done.
    if (centre)
        m_view->centerRow(*row);
    else
        m_view->scrollTo(m_model->index(*row), QAbstractItemView::EnsureVisible);
}

void MainBoxResultTable::handleUserSelection()
{
    if (m_isSynchronizingSelection)
        return;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.first().row() >= m_inputs.items.size())
        return;
    // Copied out of m_inputs, so the id stays valid below even if the action leads to an update
    // that replaces the inputs.
    const CardFieldItem::ID chosen = m_inputs.items[selected.first().row()].id();
    const std::optional<CardFieldItem::ID> previous = m_inputs.selectedItemID.value();
    // Choosing the item already selected sends no action, but the highlight and the keyboard focus
    // are still set.
    if (previous != chosen)
        m_inputs.selectItem(chosen);
    m_model->setHighlightedItemID(chosen);
    m_view->setFocus(Qt::OtherFocusReason);
}

void MainBoxResultTable::togglePin(int row)
{
    if (row >= 0 && row < m_inputs.items.size())
        m_inputs.togglePinnedItem(m_inputs.items[row]);
}

} // namespace sarvinel
