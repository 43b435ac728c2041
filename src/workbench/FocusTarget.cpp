#include "workbench/FocusTarget.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTimer>

namespace sarvinel {

namespace {

// Watches the whole application for a focus the user moved: a click that
// gives a control the keyboard outdates every request made before it.
// A window that gets the keyboard back, or a step of our own, moves the
// focus for another reason and cancels nothing.
class UserFocusWatch final : public QObject {
public:
    static void installOnce()
    {
        static UserFocusWatch *watch = nullptr;
        if (watch || !QCoreApplication::instance())
            return;
        watch = new UserFocusWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // Only a click: a focus moved "by Tab" also comes from Qt itself,
        // when a hidden control hands the keyboard on, and from our own
        // keyboard walks.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            FocusTarget::cancelAll();
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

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
    UserFocusWatch::installOnce();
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

void FocusTarget::cancelAll()
{
    search().cancel();
    resultList().cancel();
    resultKeyboard().cancel();
}

} // namespace sarvinel
