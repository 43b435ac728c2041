#pragma once

#include <QWidget>

namespace sarvinel {

// A panel filled with the palette's control background inside a rounded
// rectangle and outlined by a one-pixel separator line: the grouped
// surface of tiles and inset lists.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    explicit RoundedPanel(QWidget *parent = nullptr, qreal radius = 8.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

} // namespace sarvinel
