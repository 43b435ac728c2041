#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace sarvinel {

// What is left of one turn's budget to the step running in it.
class TurnAllowance {
public:
    TurnAllowance(qint64 startNanoseconds, qint64 budgetNanoseconds);
    // The processor time still free in this turn (never below zero).
    qint64 remainingNanoseconds() const;
    bool isSpent() const { return remainingNanoseconds() == 0; }

private:
    qint64 m_start;
    qint64 m_budget;
};

// The main thread's work that goes on a part per turn of the event loop (a
// long text going into an editor, a parse's formats laid over its blocks)
// shares one budget of processor time per turn, so that together they
// never keep the window still for longer than one of them alone would,
// and the keys and paints waiting between turns come through.
//
// A piece of such work is a step function: it does what fits in the
// allowance it is given and returns whether any is left. The budget calls
// each scheduled step in turn, again while time is left, then yields to the
// event loop and goes on at the next turn. Main thread only; the work that
// is to share a budget shares one object (the card editor's long-body work
// shares `longBodyTurnBudget()`, LongBodyLoader.h).
class MainThreadTurnBudget final : public QObject {
    Q_OBJECT

public:
    using Step = std::function<bool(const TurnAllowance &)>;

    explicit MainThreadTurnBudget(qint64 budgetNanoseconds, QObject *parent = nullptr);

    // Runs `step` from the next turn on until it returns false, `owner` is
    // destroyed or the step is cancelled. An owner has one step at a time:
    // a new one takes the place of the last.
    void schedule(QObject *owner, Step step);
    void cancel(const QObject *owner);
    bool isScheduled(const QObject *owner) const;

    qint64 budgetNanoseconds() const { return m_budget; }

private:
    struct Scheduled {
        QPointer<QObject> owner;
        Step step;
        // Raised by every schedule and cancel of its owner: a step replaced
        // while it runs is not removed with the one that ran.
        quint64 serial = 0;
    };

    void requestTurn();
    void runTurn();
    void removeDone();

    qint64 m_budget;
    std::vector<Scheduled> m_steps;
    quint64 m_serial = 0;
    bool m_turnRequested = false;
};

} // namespace sarvinel
