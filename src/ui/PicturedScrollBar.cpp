#include "ui/PicturedScrollBar.h"

#include <QAbstractScrollArea>
#include <QDataStream>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace sarvinel {

namespace {

// Everything of the option the style may read to draw a bar, with the
// style, the palette and the pixel ratio it is drawn for.
QByteArray pictureKey(const QStyleOptionSlider &option, const QStyle *style, qreal devicePixelRatio)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << quintptr(style) << option.rect << int(option.state) << int(option.direction)
           << option.palette.cacheKey() << int(option.subControls) << int(option.activeSubControls)
           << int(option.orientation) << option.minimum << option.maximum << option.sliderPosition
           << option.sliderValue << option.singleStep << option.pageStep << option.upsideDown
           << int(option.tickPosition) << option.tickInterval << devicePixelRatio;
    return key;
}

// The raster engine hands a fill of 96 pixel rows or more to worker
// threads and waits for them. For a bar a few pixels wide, waking them
// costs more than the fill, and on a busy machine the wait for a free core
// is longer still; a bar drawn in bands of fewer rows is filled here.
constexpr int bandPixelRows = 64;

} // namespace

PicturedScrollBar::PicturedScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // Tools offer a scroll bar's steps as actions; it is named for them.
    setAccessibleName(orientation == Qt::Vertical ? tr("Vertical scroll bar") : tr("Horizontal scroll bar"));
}

void PicturedScrollBar::install(QAbstractScrollArea &area)
{
    area.setVerticalScrollBar(new PicturedScrollBar(Qt::Vertical, &area));
    area.setHorizontalScrollBar(new PicturedScrollBar(Qt::Horizontal, &area));
}

void PicturedScrollBar::paintEvent(QPaintEvent *event)
{
    if (m_pressed || underMouse() || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        m_pictureKey.clear();
        m_picture = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    // As the bar draws itself with no part hovered or pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    const QByteArray key = pictureKey(option, style(), ratio);
    if (key != m_pictureKey) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        drawInBands(painter, option);
        painter.end();
        m_pictureKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void PicturedScrollBar::drawInBands(QPainter &painter, const QStyleOptionSlider &option) const
{
    // Each band is drawn whole into an image of its own: the style sets
    // clips of its own, so drawing the bar once per band clipped to it
    // would lay its translucent edges over each other.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize pixels(painter.device()->width(), painter.device()->height());
    QImage band(pixels.width(), bandPixelRows, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < pixels.height(); top += bandPixelRows) {
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.translate(0, -top / ratio);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
        bandPainter.end();
        painter.drawImage(QPointF(0, top / ratio), band);
    }
}

void PicturedScrollBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    QScrollBar::mousePressEvent(event);
}

void PicturedScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    m_pressed = event->buttons() != Qt::NoButton;
    update();
}

} // namespace sarvinel
