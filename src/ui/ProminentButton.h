#pragma once

#include <QPushButton>

namespace sarvinel {

// A push button in the prominent style: the accent colour fills it and its
// title and symbol are drawn in the colour that reads on the accent. A
// disabled one fades to a neutral fill. Colours follow the palette. An
// empty symbol name gives a button of its title alone.
class ProminentButton final : public QPushButton {
    Q_OBJECT

public:
    explicit ProminentButton(const QString &systemImage, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSpace() const;

    QString m_systemImage;
};

} // namespace sarvinel
