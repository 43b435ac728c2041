/*
 * Watches the events of the whole application and keeps one ring widget around the control that
 * took the focus by keyboard. A FocusIn event leads to showAround, which picks the target and the
 * window and then calls place; later moves and resizes call place again. The ring is a child of
 * the target's window, so it is made anew when the focus goes to another window.
 */
#include "ui/FocusRingOverlay.h"

#include "ui/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace sarvinel {

namespace {

constexpr int ringOutset = 2;

FocusRingOverlay *&theOverlay()
{
    static FocusRingOverlay *overlay = nullptr;
    return overlay;
}

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

// Drawn over the window's other children and never in the pointer's way.
class FocusRingOverlay::Ring final : public QWidget {
public:
    explicit Ring(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusRing"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), palette(), 5);
    }
};

FocusRingOverlay::FocusRingOverlay(QObject *parent)
    : QObject(parent)
{
}

void FocusRingOverlay::install()
{
    if (theOverlay())
        return;
    theOverlay() = new FocusRingOverlay(qApp);
    qApp->installEventFilter(theOverlay());
}

QWidget *FocusRingOverlay::ringedWidget()
{
    FocusRingOverlay *overlay = theOverlay();
    return overlay && overlay->m_ring && overlay->m_ring->isVisible() ? overlay->m_target.data() : nullptr;
}

bool FocusRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            const auto *focus = static_cast<QFocusEvent *>(event);
            // A widget that is itself a window gets no ring, which would lie outside the window's
            // edges and be clipped. The else belongs to this test, so focus taken by a click hides
            // the ring.
            if (isKeyboardReason(focus->reason()) && !widget->property("drawsOwnFocusRing").toBool()
                && widget->window() != widget)
                showAround(widget);
            else
                hide();
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_target)
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // An ancestor that moves or resizes shifts the target or what shows of it. The ring's own
        // events match neither test, so placing it does not call place again.
        if (m_target && m_ring && m_ring->isVisible()
            && (watched == m_target || (watched->isWidgetType() && static_cast<QWidget *>(watched)->isAncestorOf(m_target))))
            place();
        break;
    default:
        break;
    }
    // Events are watched and not consumed: returning true would keep them from the controls.
    return false;
}

void FocusRingOverlay::showAround(QWidget *widget)
{
    m_target = widget;
    QWidget *window = widget->window();
    if (!m_ring || m_ring->parentWidget() != window) {
        delete m_ring;
        m_ring = new Ring(window);
    }
    place();
}

void FocusRingOverlay::hide()
{
    m_target = nullptr;
    if (m_ring)
        m_ring->hide();
}

void FocusRingOverlay::place()
{
    if (!m_ring || !m_target)
        return;
    if (!m_target->isVisible()) {
        m_ring->hide();
        return;
    }
    QWidget *window = m_ring->parentWidget();
    // Only the part of the control its scroll areas and panes show.
    QRect shown = m_target->visibleRegion().boundingRect();
    if (shown.isEmpty())
        shown = m_target->rect();
    // A control of 80 by 24 at (10, 10) gets a ring of 84 by 28 at (8, 8).
    const QRect area(m_target->mapTo(window, shown.topLeft()), shown.size());
    m_ring->setGeometry(area.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset));
    m_ring->raise();
    m_ring->show();
}

} // namespace sarvinel
