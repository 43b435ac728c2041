#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace sarvinel {

// Runs a function at most once per turn of the event loop, however often
// it is asked for during that turn: a view renders once after a burst of
// state changes, a file is written once and never shows a state half-way
// through an update. The request dies with `context`.
class OncePerTurn final {
public:
    OncePerTurn(QObject *context, std::function<void()> function)
        : m_context(context)
        , m_function(std::move(function))
    {
    }

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_context, [this] { runNowIfRequested(); });
    }

    // Runs a requested function now rather than on its turn, which then
    // does nothing.
    void runNowIfRequested()
    {
        if (!m_pending)
            return;
        m_pending = false;
        m_function();
    }

private:
    QObject *m_context;
    std::function<void()> m_function;
    bool m_pending = false;
};

} // namespace sarvinel
