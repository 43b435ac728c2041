/*
 * Shows the result rows, takes the keyboard focus on request and moves or centres rows. A focus
 * request reaches the view as a numbered step, which runs only while its number is current and
 * repeats once after a short delay. Vertical moves go either to the actions set from outside or to
 * the list's own current row, depending on isKeyboardActive.
 */
#include "mainbox/MainBoxResultsTableView.h"

#include "workbench/FocusTarget.h"
#include "ui/Identifiers.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int focusRepeatDelayMs = 50;

} // namespace

MainBoxResultsTableView::MainBoxResultsTableView(QWidget *parent)
    : QListView(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.globalResults"), tr("Main Box cards"));
    // The view then takes one row's size for all, which spares measuring each row but requires
    // every row to be equally high.
    setUniformItemSizes(true);
    // centerRow needs this mode, as it treats the scroll bar's value as pixels.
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
        // The second run passes false, so it starts no further timer, and it does nothing if a
        // newer request has replaced this generation.
        QTimer::singleShot(focusRepeatDelayMs, this, [self = QPointer<MainBoxResultsTableView>(this), generation] {
            if (self)
                self->runFocusStep(generation, false);
        });
    }
    return true;
}

bool MainBoxResultsTableView::respondToVerticalMove(VerticalMove move)
{
    if (move == VerticalMove::none)
        return false;
    if (!isKeyboardActive) {
        // The standard move of the current row, which selects it.
        const int last = model() ? model()->rowCount() - 1 : -1;
        // An empty list still reports the key as handled.
        if (last < 0)
            return true;
        // Without a current row, Up starts at the last row and Down at the first. In a list of
        // ten, Down on row 9 stays at 9.
        const int current = currentIndex().isValid() ? currentIndex().row() : -1;
        const int row = current < 0 ? (move == VerticalMove::up ? last : 0)
                                    : std::clamp(current + (move == VerticalMove::up ? -1 : 1), 0, last);
        setCurrentIndex(model()->index(row, 0));
        return true;
    }
    move == VerticalMove::up ? onMoveUp() : onMoveDown();
    return true;
}

void MainBoxResultsTableView::centerRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // Finishes any pending layout first, since the row's position and the scroll bar's range are
    // read from it.
    executeDelayedItemsLayout();
    QScrollBar *bar = verticalScrollBar();
    // visualRect is relative to the viewport, so adding the scroll value gives the place in the
    // whole list. With 54-pixel rows and a 400-pixel viewport, row 10 has its middle at 566 and
    // the wanted top is 366.
    const int rowMiddle = visualRect(model()->index(row, 0)).center().y() + bar->value();
    const int wantedTop = rowMiddle - viewport()->height() / 2;
    bar->setValue(std::clamp(wantedTop, 0, std::max(0, bar->maximum())));
}

} // namespace sarvinel
