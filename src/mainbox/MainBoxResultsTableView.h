#pragma once

#include "ui/SnapshotView.h"
#include "workbench/VerticalMoveRouting.h"

#include <QListView>

namespace sarvinel {

// The result list's own view: one column of painted rows, 54 pixels high,
// scrolled per pixel. While the result list owns the keyboard the
// workbench's key monitor decodes its keys, and a vertical move goes to the
// result list's selection; otherwise the standard list keys apply. It is
// the receiver of the process-wide result-list focus target.
class MainBoxResultsTableView final : public QListView, public VerticalMoveResponder {
    Q_OBJECT

public:
    explicit MainBoxResultsTableView(QWidget *parent = nullptr);

    bool isKeyboardActive = false;
    Action<> onMoveUp;
    Action<> onMoveDown;

    bool respondToVerticalMove(VerticalMove move) override;
    // Scrolls so that the row's middle sits in the middle of the visible
    // area, as far as the list's ends allow.
    void centerRow(int row);
    // Registers with the result-list focus target (again).
    void registerForFocusRequests();

    void keyboardSearch(const QString &) override {}

private:
    bool runFocusStep(int generation, bool repeat);
};

} // namespace sarvinel
