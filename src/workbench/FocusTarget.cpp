#include "workbench/FocusTarget.h"

#include <QTimer>

namespace sarvinel {

int FocusTarget::request()
{
    ++m_focusGeneration;
    m_pendingFocusGeneration = m_focusGeneration;
    runStepLater(m_focusGeneration);
    return m_focusGeneration;
}

void FocusTarget::cancel()
{
    ++m_focusGeneration;
    m_pendingFocusGeneration.reset();
}

void FocusTarget::clearPending(int generation)
{
    if (m_pendingFocusGeneration == generation)
        m_pendingFocusGeneration.reset();
}

bool FocusTarget::runPendingStepNow()
{
    if (!m_pendingFocusGeneration || !m_context || !m_step)
        return false;
    const int generation = *m_pendingFocusGeneration;
    if (m_step(generation))
        clearPending(generation);
    return true;
}

void FocusTarget::registerStep(QObject *context, FocusStep step)
{
    m_context = context;
    m_step = std::move(step);
    if (m_pendingFocusGeneration)
        runStepLater(*m_pendingFocusGeneration);
}

void FocusTarget::runStepLater(int generation)
{
    if (!m_context)
        return;
    QTimer::singleShot(0, m_context.data(), [this, generation] {
        // A request is served once: a step already run early for a key
        // that came first must not select the typed text again.
        if (m_pendingFocusGeneration != generation || !m_step)
            return;
        if (m_step(generation))
            clearPending(generation);
    });
}

FocusTarget &FocusTarget::search()
{
    static FocusTarget target;
    return target;
}

FocusTarget &FocusTarget::resultList()
{
    static FocusTarget target;
    return target;
}

FocusTarget &FocusTarget::resultKeyboard()
{
    static FocusTarget target;
    return target;
}

} // namespace sarvinel
