#pragma once

// The mouse presses and releases that reach a widget. A check that a click
// changed nothing passes as well when the click never got there; read
// together with these arrivals it fails then.

#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace sarvinel::testing {

class MouseArrivals : public QObject {
public:
    explicit MouseArrivals(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }

    // The presses and releases since the last call, oldest first, each as
    // "press" or "release".
    QStringList take() { return std::exchange(m_arrivals, {}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            m_arrivals.append(QStringLiteral("press"));
        else if (event->type() == QEvent::MouseButtonRelease)
            m_arrivals.append(QStringLiteral("release"));
        return false;
    }

private:
    QWidget *m_widget;
    QStringList m_arrivals;
};

} // namespace sarvinel::testing
