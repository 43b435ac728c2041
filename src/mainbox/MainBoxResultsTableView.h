#pragma once

#include "ui/SnapshotView.h"
#include "workbench/VerticalMoveRouting.h"

#include <QListView>

namespace sarvinel {

// The result list's own view: one column of painted rows, 54 pixels high,
// scrolled per pixel. While the result list owns the keyboard it offers
// each key to the workbench's shortcuts first and then takes Return,
// keypad Enter and Tab (open the body), Escape (clear the search), Meta+L
// (centre), Ctrl+L (focus the search field) and Ctrl+J and Ctrl+K (move);
// otherwise the standard list keys apply. It is the receiver of the
// process-wide result-list focus target.
class MainBoxResultsTableView final : public QListView, public VerticalMoveResponder {
    Q_OBJECT

public:
    explicit MainBoxResultsTableView(QWidget *parent = nullptr);

    bool isKeyboardActive = false;
    Action<> onEnterBody;
    Action<> onClear;
    Action<> onCenter;
    Action<> onFocusSearch;
    Action<> onMoveUp;
    Action<> onMoveDown;

    // True when the list took the key.
    bool resultKeyAction(const QKeyEvent &event);
    bool respondToVerticalMove(VerticalMove move) override;
    // Scrolls so that the row's middle sits in the middle of the visible
    // area, as far as the list's ends allow.
    void centerRow(int row);
    // Registers with the result-list focus target (again).
    void registerForFocusRequests();

    void keyboardSearch(const QString &) override {}

protected:
    bool event(QEvent *event) override;

private:
    bool runFocusStep(int generation, bool repeat);
};

} // namespace sarvinel
