#pragma once

#include <QPixmap>
#include <QScrollBar>

class QAbstractScrollArea;
class QStyleOptionSlider;

namespace sarvinel {

// A scroll bar that keeps the picture of how it looked last and shows it
// again while nothing about it changed. The style draws a bar with large
// fills that the raster engine hands to worker threads and waits for, so a
// window that repaints around an unchanged bar (a board opened beside it,
// a whole window painted again) pays for every bar it shows; kept, the
// picture is one copy. A bar that did change (a list that grew as the user
// typed) is drawn in bands that the engine fills on this thread. A bar
// under the pointer or held down is drawn as usual, since its hovered and
// pressed parts are known to the bar alone.
class PicturedScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    explicit PicturedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Gives the area pictured scroll bars in place of its own. Not for
    // item views: they listen to the bars they were made with, and a new
    // bar must be wired to their scroll bar slots as the old one was.
    static void install(QAbstractScrollArea &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Draws the bar in horizontal bands: the style's fills stay on this
    // thread (see the source).
    void drawInBands(QPainter &painter, const QStyleOptionSlider &option) const;

    bool m_pressed = false;
    // What the picture shows, as the style was asked to draw it.
    QByteArray m_pictureKey;
    QPixmap m_picture;
};

} // namespace sarvinel
