#include "mainbox/MainBoxResultsTableView.h"

#include "workbench/FocusTarget.h"
#include "ui/Identifiers.h"
#include "workbench/WorkbenchCommandRouting.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int focusRepeatDelayMs = 50;

enum class TableKey { none, enterBody, clear, center, focusSearch, moveUp, moveDown };

// The list's own keys, matched with exact modifiers.
TableKey tableKeyOf(const ShortcutInput &input)
{
    const bool isJ = input.keyCode == ShortcutKeyCode::j || input.characters == QStringLiteral("j");
    const bool isK = input.keyCode == ShortcutKeyCode::k || input.characters == QStringLiteral("k");
    if (input.modifiers == Qt::MetaModifier)
        return isLKey(input) ? TableKey::center : TableKey::none;
    if (input.modifiers == Qt::ControlModifier) {
        if (isLKey(input))
            return TableKey::focusSearch;
        if (isJ)
            return TableKey::moveDown;
        return isK ? TableKey::moveUp : TableKey::none;
    }
    if (input.modifiers != Qt::NoModifier && input.modifiers != Qt::ShiftModifier)
        return TableKey::none;
    switch (input.keyCode) {
    case ShortcutKeyCode::returnKey:
    case ShortcutKeyCode::keypadEnter:
    case ShortcutKeyCode::tab: return TableKey::enterBody;
    case ShortcutKeyCode::escape: return input.modifiers == Qt::NoModifier ? TableKey::clear : TableKey::none;
    default: return TableKey::none;
    }
}

} // namespace

MainBoxResultsTableView::MainBoxResultsTableView(QWidget *parent)
    : QListView(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.globalResults"));
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(false);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
}

void MainBoxResultsTableView::registerForFocusRequests()
{
    FocusTarget::resultList().registerStep(this, [this](int generation) { return runFocusStep(generation, true); });
}

bool MainBoxResultsTableView::runFocusStep(int generation, bool repeat)
{
    FocusTarget &target = FocusTarget::resultList();
    if (!target.isCurrent(generation))
        return false;
    target.clearPending(generation);
    setFocus(Qt::OtherFocusReason);
    if (repeat) {
        QTimer::singleShot(focusRepeatDelayMs, this, [self = QPointer<MainBoxResultsTableView>(this), generation] {
            if (self)
                self->runFocusStep(generation, false);
        });
    }
    return true;
}

bool MainBoxResultsTableView::resultKeyAction(const QKeyEvent &event)
{
    if (!isKeyboardActive)
        return false;
    const ShortcutInput input = shortcutInputOf(event);
    if (performWorkbenchShortcut(input))
        return true;
    switch (tableKeyOf(input)) {
    case TableKey::none: return false;
    case TableKey::enterBody: onEnterBody(); break;
    case TableKey::clear: onClear(); break;
    case TableKey::center: onCenter(); break;
    case TableKey::focusSearch: onFocusSearch(); break;
    case TableKey::moveUp: onMoveUp(); break;
    case TableKey::moveDown: onMoveDown(); break;
    }
    // Consumed even when the action is not set.
    return true;
}

bool MainBoxResultsTableView::respondToVerticalMove(VerticalMove move)
{
    if (move == VerticalMove::none)
        return false;
    if (!isKeyboardActive) {
        // The standard move of the current row, which selects it.
        const int last = model() ? model()->rowCount() - 1 : -1;
        if (last < 0)
            return true;
        const int current = currentIndex().isValid() ? currentIndex().row() : -1;
        const int row = current < 0 ? (move == VerticalMove::up ? last : 0)
                                    : std::clamp(current + (move == VerticalMove::up ? -1 : 1), 0, last);
        setCurrentIndex(model()->index(row, 0));
        return true;
    }
    move == VerticalMove::up ? onMoveUp() : onMoveDown();
    return true;
}

bool MainBoxResultsTableView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isKeyboardActive) {
        // The list's own Ctrl and Meta keys come before any menu shortcut.
        const ShortcutInput input = shortcutInputOf(*static_cast<QKeyEvent *>(event));
        if (tableKeyOf(input) != TableKey::none) {
            event->accept();
            return true;
        }
    }
    // Before the inherited handling, which would move the focus on Tab.
    if (event->type() == QEvent::KeyPress && resultKeyAction(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void MainBoxResultsTableView::centerRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    executeDelayedItemsLayout();
    QScrollBar *bar = verticalScrollBar();
    const int rowMiddle = visualRect(model()->index(row, 0)).center().y() + bar->value();
    const int wantedTop = rowMiddle - viewport()->height() / 2;
    bar->setValue(std::clamp(wantedTop, 0, std::max(0, bar->maximum())));
}

} // namespace sarvinel
