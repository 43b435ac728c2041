#pragma once

#include <QWidget>

namespace sarvinel {

// A line one point high across the width in the rail's separator colour.
class RailSeparatorLine final : public QWidget {
    Q_OBJECT

public:
    explicit RailSeparatorLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sarvinel
