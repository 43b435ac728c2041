#include "ui/RoundedPanel.h"

#include "ui/ViewPalette.h"

#include <QPainter>

namespace sarvinel {

RoundedPanel::RoundedPanel(QWidget *parent, qreal radius)
    : QWidget(parent)
    , m_radius(radius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the same rounded rectangle as the fill.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ViewPalette::separator(palette()), 1.0));
    painter.setBrush(ViewPalette::controlBackground(palette()));
    painter.drawRoundedRect(bounds, m_radius, m_radius);
}

} // namespace sarvinel
