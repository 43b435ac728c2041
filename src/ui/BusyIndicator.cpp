/*
 * Draws a ring with an arc whose angle comes from a looping animation; each new value asks for a
 * repaint, and show and hide events start and stop the loop.
 */
#include "ui/BusyIndicator.h"

#include "ui/ViewPalette.h"

#include <QPainter>

namespace sarvinel {

BusyIndicator::BusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(16, 16);
    m_animation.setStartValue(0);
    m_animation.setEndValue(360);
    m_animation.setDuration(900);
    // A count of -1 loops until stopped; 360 and 0 are the same angle, so the restart does not
    // jump.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

// Also sent when an ancestor is hidden, a page of a stack left or the
// window minimised.
void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(ViewPalette::separator(palette()), 2.0));
    painter.drawEllipse(bounds);
    painter.setPen(QPen(ViewPalette::secondaryText(palette()), 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the arc clockwise.
    painter.drawArc(bounds, -m_animation.currentValue().toInt() * 16, 100 * 16);
}

} // namespace sarvinel
