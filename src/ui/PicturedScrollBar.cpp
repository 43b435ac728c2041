#include "ui/PicturedScrollBar.h"

#include <QAbstractScrollArea>
#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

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

} // namespace

PicturedScrollBar::PicturedScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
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
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        m_pictureKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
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
