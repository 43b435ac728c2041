#include "assembly/views/WritingAssemblyGridBackground.h"

#include "ui/RailPalette.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace sarvinel::WritingAssemblyGridBackground {

double spacing(double zoomScale)
{
    return std::max(40 * zoomScale, 12.0);
}

QList<double> linePositions(double extent, double spacing)
{
    QList<double> positions;
    for (qint64 k = 0;; ++k) {
        const double position = double(k) * spacing;
        if (position > extent)
            break;
        positions.append(position);
    }
    return positions;
}

QPainterPath path(QSizeF size, double zoomScale)
{
    const double step = spacing(zoomScale);
    QPainterPath lines;
    for (const double x : linePositions(size.width(), step)) {
        lines.moveTo(x, 0);
        lines.lineTo(x, size.height());
    }
    for (const double y : linePositions(size.height(), step)) {
        lines.moveTo(0, y);
        lines.lineTo(size.width(), y);
    }
    return lines;
}

void paint(QPainter &painter, const QPalette &palette, QSizeF size, double zoomScale)
{
    QPen pen(RailPalette::separatorColorWithOpacity(palette, 0.5), 0.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(size, zoomScale));
    painter.restore();
}

} // namespace sarvinel::WritingAssemblyGridBackground
