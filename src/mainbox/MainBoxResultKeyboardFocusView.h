#pragma once

#include "ui/SnapshotView.h"
#include "workbench/VerticalMoveRouting.h"

#include <QWidget>

namespace sarvinel {

// What the Main Box hands the result list's keyboard sink.
struct MainBoxResultKeyboardFocusInputs {
    // Whether the result list owns the keyboard; the sink takes no key otherwise.
    bool isActive = false;
    Action<> onMoveUp;
    Action<> onMoveDown;
};

// An invisible control that holds the keyboard for the result list while
// the result list owns it; the workbench's key monitor turns the keys into
// result-list commands (Up/Down move, Return, Tab and keypad Enter open the
// body, Escape clears the search), and the vertical moves reach the sink
// itself. It is the receiver of the process-wide result keyboard focus
// target, whose requests it retries a few times while it cannot take the
// focus yet.
class MainBoxResultKeyboardFocusView final : public QWidget, public VerticalMoveResponder {
    Q_OBJECT

public:
    static constexpr int focusRetryDelayMs = 30;
    static constexpr int lastFocusAttempt = 6;

    explicit MainBoxResultKeyboardFocusView(QWidget *parent = nullptr);

    // Registers the view with its focus target again, then takes the inputs.
    void update(MainBoxResultKeyboardFocusInputs inputs);
    bool isActive() const { return m_inputs.isActive; }

    bool respondToVerticalMove(VerticalMove move) override;

private:
    void tryFocus(int generation, int attempt);

    MainBoxResultKeyboardFocusInputs m_inputs;
};

} // namespace sarvinel
