#pragma once

// The key presses that reach a widget, and what became of each: kept by the
// widget, or ignored and passed on to its parent. A check that a key changed
// nothing passes as well when the key never got there; read together with
// these arrivals it fails then.

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace sarvinel::testing {

class KeyArrivals : public QObject {
public:
    // Watches `widget` and, to see what it passes on, its parent.
    explicit KeyArrivals(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
        if (!widget->isWindow() && widget->parentWidget())
            widget->parentWidget()->installEventFilter(this);
    }

    // The presses since the last call, oldest first, each as "Down kept"
    // or "Ctrl+Return passed on".
    QStringList take()
    {
        m_inFlight = nullptr;
        return std::exchange(m_arrivals, {});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == m_widget && !isModifier(event)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            m_arrivals.append(QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText)
                              + QStringLiteral(" kept"));
            m_inFlight = event;
        } else if (event->type() == QEvent::KeyPress && event == m_inFlight) {
            // The same press, ignored by the widget, on its way up.
            m_arrivals.last().replace(QStringLiteral(" kept"), QStringLiteral(" passed on"));
            m_inFlight = nullptr;
        } else if (event->type() == QEvent::KeyRelease && watched == m_widget) {
            m_inFlight = nullptr;
        }
        return false;
    }

private:
    // QTest presses Ctrl and the like on their own before a key with them.
    static bool isModifier(const QEvent *event)
    {
        switch (static_cast<const QKeyEvent *>(event)->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr: return true;
        default: return false;
        }
    }

    QWidget *m_widget;
    // The press being delivered now; only compared, never read.
    const QEvent *m_inFlight = nullptr;
    QStringList m_arrivals;
};

} // namespace sarvinel::testing
