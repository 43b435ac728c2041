#pragma once

#include <QWidget>

namespace sarvinel {

// A one-pixel line between sections in the palette's separator colour. It
// reads the colour when it paints, so it follows a change between light and
// dark; a sunken frame line would take the palette's bright "light" role,
// which glares on a dark window.
class SeparatorLine final : public QWidget {
public:
    explicit SeparatorLine(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sarvinel
