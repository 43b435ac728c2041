#pragma once

#include <QWidget>

namespace sarvinel {

// The "Refreshing vault…" capsule shown over the bottom edge of the
// workbench's content while a slow load or refresh runs.
class RefreshIndicatorView final : public QWidget {
    Q_OBJECT

public:
    static constexpr char identifier[] = "mainBox.vault.refreshing";

    explicit RefreshIndicatorView(QWidget *parent = nullptr);

    // Keeps the capsule centred 12 pixels above the parent's bottom edge.
    void placeInParent();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace sarvinel
