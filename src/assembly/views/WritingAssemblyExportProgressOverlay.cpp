/*
 * Builds a plate with a busy indicator beside a label and paints its rounded background itself.
 * The layout supplies the size that place() works from. Nothing here follows the parent's size, so
 * place() has to be called again after the parent is resized.
 */
#include "assembly/views/WritingAssemblyExportProgressOverlay.h"

#include "ui/BusyIndicator.h"
#include "ui/ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace sarvinel {

WritingAssemblyExportProgressOverlay::WritingAssemblyExportProgressOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("writingAssembly.exportProgress"));
    setAccessibleName(tr("Exporting Writing Assembly"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(8);
    auto *indicator = new BusyIndicator(this);
    layout->addWidget(indicator, 0, Qt::AlignVCenter);
    auto *label = new QLabel(tr("Exporting Writing Assembly\u2026"), this);
    label->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    layout->addWidget(label, 0, Qt::AlignVCenter);
}

void WritingAssemblyExportProgressOverlay::place()
{
    if (!parentWidget())
        return;
    // The size is set first because the position is counted back from it: a plate 200 wide in a
    // parent 800 wide goes to x = 800 - 200 - 16 = 584.
    resize(sizeHint());
    move(parentWidget()->width() - width() - margin, parentWidget()->height() - height() - margin);
    raise();
}

void WritingAssemblyExportProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The half-point inset keeps the outline, 1 wide and centred on the path, inside the widget.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    painter.fillPath(plate, fill);
    painter.setPen(QPen(ViewPalette::separator(palette()), 1));
    painter.drawPath(plate);
}

} // namespace sarvinel
