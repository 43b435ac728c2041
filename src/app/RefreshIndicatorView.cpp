/*
 * Draws a capsule with a busy indicator and a label over its parent's content. The constructor
 * sizes it and starts watching the parent's events; each resize of the parent then leads to
 * `placeInParent`. Until the first such resize or a direct call, the capsule has no computed
 * position.
 */
#include "app/RefreshIndicatorView.h"

#include "ui/BusyIndicator.h"
#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace sarvinel {

RefreshIndicatorView::RefreshIndicatorView(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QLatin1String(identifier), tr("Refreshing vault…"));
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new BusyIndicator(this), 0, Qt::AlignVCenter);
    auto *label = new QLabel(tr("Refreshing vault…"), this);
    label->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    row->addWidget(label, 0, Qt::AlignVCenter);

    if (parent)
        parent->installEventFilter(this);
    adjustSize();
}

void RefreshIndicatorView::placeInParent()
{
    if (!parentWidget())
        return;
    // The size must be settled first, since the move uses it: in a parent 600 pixels high, a
    // capsule 36 high gets its top at 600 - 12 - 36 = 552.
    adjustSize();
    const QRect area = parentWidget()->rect();
    move(area.center().x() - width() / 2, area.height() - 12 - height());
    raise();
}

void RefreshIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half a pixel inwards, the one-pixel outline stays inside the widget instead of being cut at
    // its edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = ViewPalette::barBackground(palette());
    fill.setAlphaF(0.92);
    painter.fillPath(capsule, fill);
    painter.setPen(ViewPalette::separator(palette()));
    painter.drawPath(capsule);
}

bool RefreshIndicatorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInParent();
    return QWidget::eventFilter(watched, event);
}

} // namespace sarvinel
