/*
 * Feeds a long body to its target in parts, the first at once and the others in turns granted by a
 * budget that all loaders share. A set m_loaded means a load is running and counts the units
 * handed over; while it is set, keys for the receiver are held back. Reaching the end and
 * finishing early both go through finish(), which hands over the rest, reports it and then replays
 * the keys; cancel() drops body and keys without a report.
 */
#include "card/LongBodyLoader.h"

#include "model/LongCardBody.h"
#include "platform/MainThreadTurnBudget.h"
#include "platform/ThreadProcessorTime.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace sarvinel {

MainThreadTurnBudget &longBodyTurnBudget()
{
    // Never deleted, so a loader destroyed late in the program's exit can still cancel its turn
    // here.
    static MainThreadTurnBudget *budget = new MainThreadTurnBudget(LongCardBody::turnBudgetNanoseconds);
    return *budget;
}

LongBodyLoader::LongBodyLoader(QObject *keyReceiver, Target target, QObject *parent)
    : QObject(parent)
    , m_keyReceiver(keyReceiver)
    , m_target(std::move(target))
{
    m_keyReceiver->installEventFilter(this);
}

LongBodyLoader::~LongBodyLoader()
{
    longBodyTurnBudget().cancel(this);
}

bool LongBodyLoader::takesSteps(qsizetype length)
{
    return length > LongCardBody::steppedLoadLength;
}

void LongBodyLoader::start(const QString &body)
{
    finish();
    if (!takesSteps(body.size()))
        return;
    m_body = body;
    m_loaded = 0;
    m_speed = 0;
    putIn(LongCardBody::firstLoadStepLength);
    // Nothing is left to schedule when the first part already reached the end.
    if (m_loaded)
        longBodyTurnBudget().schedule(this, [this](const TurnAllowance &allowance) { return step(allowance); });
}

bool LongBodyLoader::step(const TurnAllowance &allowance)
{
    while (m_loaded && !allowance.isSpent()) {
        // As many units as fit the time left at the last step's speed,
        // growing at most twofold from step to step.
        const double fitting = m_speed * double(allowance.remainingNanoseconds());
        // Speed is in units per nanosecond: at 0.005 with 2,000,000 ns left, 10,000 units fit, but
        // after a step of 3,000 at most 6,000 go in.
        const qsizetype length = qsizetype(std::clamp(fitting, double(LongCardBody::shortestLoadStepLength),
            double(std::min(2 * m_lastStepLength, LongCardBody::longestLoadStepLength))));
        putIn(length);
    }
    return m_loaded.has_value();
}

void LongBodyLoader::putIn(qsizetype length)
{
    const qsizetype from = *m_loaded;
    qsizetype to = std::min(from + length, m_body.size());
    if (to < m_body.size()) {
        const qsizetype lineEnd = m_body.lastIndexOf(u'\n', to - 1);
        // A break counts only in the second half of the step: from 0 with length 1000, one at 700
        // ends the part at 701, one at 300 is ignored. Twice the part thus stays above the length
        // asked for, which keeps the upper bound in step() from sinking below the lower one.
        if (lineEnd >= from + length / 2)
            to = lineEnd + 1;
    }
    if (to >= m_body.size()) {
        finish();
        return;
    }
    const qint64 start = threadProcessorNanoseconds();
    m_loaded = to;
    m_target.append(from, to);
    m_lastStepLength = to - from;
    m_speed = double(m_lastStepLength) / double(std::max<qint64>(threadProcessorNanoseconds() - start, 1));
}

void LongBodyLoader::finish()
{
    if (!m_loaded)
        return;
    longBodyTurnBudget().cancel(this);
    // Still loading while the rest goes in; done before the target hears so.
    const qsizetype from = std::exchange(*m_loaded, m_body.size());
    if (from < m_body.size())
        m_target.append(from, m_body.size());
    // Cleared before the callbacks and the replay, or eventFilter would hold the replayed keys
    // again.
    m_loaded.reset();
    m_body = QString();
    if (m_target.finished)
        m_target.finished();
    for (const std::unique_ptr<QEvent> &key : std::exchange(m_heldKeys, {}))
        QCoreApplication::sendEvent(m_keyReceiver, key.get());
    if (m_target.keysDelivered)
        m_target.keysDelivered();
}

void LongBodyLoader::cancel()
{
    m_loaded.reset();
    longBodyTurnBudget().cancel(this);
    m_body = QString();
    m_heldKeys.clear();
}

bool LongBodyLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (m_loaded && watched == m_keyReceiver
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
            || event->type() == QEvent::InputMethod)) {
        // A copy is kept because the original event does not outlive its delivery.
        m_heldKeys.emplace_back(event->clone());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sarvinel
