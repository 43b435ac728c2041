#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace sarvinel {

// A small indeterminate progress indicator: a turning arc, 16 by 16 pixels.
// It turns only while it is shown: an indicator left in a hidden page or
// window would otherwise wake the program sixty times a second for nothing.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    bool isTurning() const { return m_animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_animation;
};

} // namespace sarvinel
