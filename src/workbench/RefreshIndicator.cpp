/*
 * Drives the state's refreshing flag from a single-shot timer and a stored request id: starting
 * stores the id, and the timeout compares it with the state's current request before raising the
 * flag.
 */
#include "workbench/RefreshIndicator.h"

#include "workbench/WorkbenchState.h"

namespace sarvinel {

RefreshIndicator::RefreshIndicator(WorkbenchState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    // Exactly half a second: a coarse timer may run up to 5 % late.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &RefreshIndicator::fire);
}

void RefreshIndicator::start(const QUuid &requestID)
{
    m_timer.stop();
    // A flag raised for the previous request drops here, so the new one waits its full delay too.
    m_state.setRefreshingVault(false);
    m_armedRequestID = requestID;
    m_timer.start();
}

void RefreshIndicator::finish(const QUuid &requestID)
{
    if (!m_state.isCurrentReloadRequest(requestID))
        return;
    cancel();
    m_state.setRefreshingVault(false);
}

void RefreshIndicator::cancel()
{
    m_timer.stop();
    m_armedRequestID.reset();
}

void RefreshIndicator::fire()
{
    if (m_armedRequestID && m_state.isCurrentReloadRequest(*m_armedRequestID))
        m_state.setRefreshingVault(true);
    m_armedRequestID.reset();
}

} // namespace sarvinel
