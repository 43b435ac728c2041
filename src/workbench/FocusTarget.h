#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace sarvinel {

// A process-wide way of moving keyboard focus to one control (the Main Box
// search field, the result table, the result keyboard sink). Requests are
// counted: every request and every cancel raises `focusGeneration`, and a
// focus step only acts while the generation it was asked for is still the
// latest, so an older request never pulls the focus back after a newer one.
// A request made before the control registered is kept pending and replayed
// when it registers. A focus the user moves by a click cancels every
// request not yet served, so that a late step (a retry, a repeat)
// never pulls the keyboard away from where the user just put it. Main
// thread only.
class FocusTarget final {
public:
    // Focuses the control for `generation`; true when it took the focus.
    using FocusStep = std::function<bool(int generation)>;

    int focusGeneration() const { return m_focusGeneration; }
    const std::optional<int> &pendingFocusGeneration() const { return m_pendingFocusGeneration; }

    // Takes a new generation, keeps it pending and runs the step for it on
    // a later turn of the event loop. Returns the generation.
    int request();
    // Takes a new generation and drops the pending one.
    void cancel();
    // Whether `generation` is still the latest request or cancel.
    bool isCurrent(int generation) const { return generation == m_focusGeneration; }
    // Runs the pending request's step at once rather than on the later
    // turn: a key that arrives before that turn must land where the request
    // puts the focus, not where the focus was. True when a step ran.
    bool runPendingStepNow();
    // Marks a pending request as done.
    void clearPending(int generation);

    // The control's focus step; `context` ends it (the control's lifetime).
    // A pending request is replayed at once.
    void registerStep(QObject *context, FocusStep step);

    static FocusTarget &search();
    static FocusTarget &resultList();
    static FocusTarget &resultKeyboard();
    // Cancels the requests of all three.
    static void cancelAll();

private:
    void runStepLater(int generation);

    int m_focusGeneration = 0;
    std::optional<int> m_pendingFocusGeneration;
    QPointer<QObject> m_context;
    FocusStep m_step;
};

} // namespace sarvinel
