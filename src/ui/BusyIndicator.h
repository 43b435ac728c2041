#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace sarvinel {

// A small indeterminate progress indicator: a turning arc, 16 by 16 pixels.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_animation;
};

} // namespace sarvinel
