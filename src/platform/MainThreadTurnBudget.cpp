/*
 * Shares a limited amount of processor time per event-loop turn among step functions, one per
 * owner. Scheduling stores the step and posts a zero-delay timer; the turn then calls the stored
 * steps in rounds until the time is spent or none wants more, and posts another turn if some
 * remain. Finished and cancelled steps are only emptied in place, and are erased between rounds.
 */
#include "platform/MainThreadTurnBudget.h"

#include "platform/ThreadProcessorTime.h"

#include <QTimer>

#include <algorithm>

namespace sarvinel {

TurnAllowance::TurnAllowance(qint64 startNanoseconds, qint64 budgetNanoseconds)
    : m_start(startNanoseconds)
    , m_budget(budgetNanoseconds)
{
}

qint64 TurnAllowance::remainingNanoseconds() const
{
    // A step is not interrupted, so it can overrun: with a budget of 8 ms and 10 ms used, this
    // gives 0, not -2.
    return std::max<qint64>(0, m_budget - (threadProcessorNanoseconds() - m_start));
}

MainThreadTurnBudget::MainThreadTurnBudget(qint64 budgetNanoseconds, QObject *parent)
    : QObject(parent)
    , m_budget(budgetNanoseconds)
{
}

void MainThreadTurnBudget::schedule(QObject *owner, Step step)
{
    const quint64 serial = ++m_serial;
    const auto found = std::find_if(m_steps.begin(), m_steps.end(),
        [owner](const Scheduled &scheduled) { return scheduled.owner == owner; });
    if (found != m_steps.end()) {
        found->step = std::move(step);
        // The new serial hides this entry from a turn still running the old step: if serial 5
        // reschedules itself as 6, the lookup of 5 finds nothing and the new step survives a false
        // return.
        found->serial = serial;
    } else {
        m_steps.push_back(Scheduled{owner, std::move(step), serial});
    }
    requestTurn();
}

void MainThreadTurnBudget::cancel(const QObject *owner)
{
    for (Scheduled &scheduled : m_steps) {
        if (scheduled.owner == owner) {
            scheduled.step = nullptr;
            scheduled.serial = ++m_serial;
        }
    }
}

bool MainThreadTurnBudget::isScheduled(const QObject *owner) const
{
    return std::any_of(m_steps.begin(), m_steps.end(),
        [owner](const Scheduled &scheduled) { return scheduled.owner == owner && scheduled.step; });
}

void MainThreadTurnBudget::requestTurn()
{
    if (std::exchange(m_turnRequested, true))
        return;
    QTimer::singleShot(0, this, &MainThreadTurnBudget::runTurn);
}

void MainThreadTurnBudget::removeDone()
{
    // QPointer turns null when its owner is destroyed, so that owner's step goes without a cancel.
    std::erase_if(m_steps, [](const Scheduled &scheduled) { return !scheduled.owner || !scheduled.step; });
}

void MainThreadTurnBudget::runTurn()
{
    // Cleared before the steps run, so that a schedule made inside one can post the next turn.
    m_turnRequested = false;
    const TurnAllowance allowance(threadProcessorNanoseconds(), m_budget);
    // Round after round over the steps scheduled when the turn began, while
    // time is left: a step that finished early leaves its time to the
    // others. A step scheduled meanwhile waits for the next turn.
    bool anyLeft = true;
    while (anyLeft && !allowance.isSpent()) {
        anyLeft = false;
        removeDone();
        // Serials, not iterators: a step that schedules may make the vector reallocate.
        const std::vector<quint64> serials = [this] {
            std::vector<quint64> list;
            for (const Scheduled &scheduled : m_steps)
                list.push_back(scheduled.serial);
            return list;
        }();
        for (const quint64 serial : serials) {
            if (allowance.isSpent()) {
                anyLeft = true;
                break;
            }
            const auto found = std::find_if(m_steps.begin(), m_steps.end(),
                [serial](const Scheduled &scheduled) { return scheduled.serial == serial; });
            if (found == m_steps.end() || !found->owner || !found->step)
                continue;
            // A copy: the step may schedule or cancel, which changes the list.
            const Step step = found->step;
            const bool more = step(allowance);
            const auto ran = std::find_if(m_steps.begin(), m_steps.end(),
                [serial](const Scheduled &scheduled) { return scheduled.serial == serial; });
            if (ran != m_steps.end() && !more)
                ran->step = nullptr;
            anyLeft = anyLeft || more;
        }
    }
    removeDone();
    if (!m_steps.empty())
        requestTurn();
}

} // namespace sarvinel
