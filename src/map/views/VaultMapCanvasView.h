#pragma once

#include "map/VaultMapCanvasScene.h"

#include <QWidget>

namespace sarvinel {

// The drawing surface of the Vault Map: paints one frame from the snapshot
// it was last given, everything afresh on every paint. Keeps no state of
// its own and handles no input; the workspace reads clicks off it.
class VaultMapCanvasView final : public QWidget {
    Q_OBJECT

public:
    explicit VaultMapCanvasView(QWidget *parent = nullptr);

    void setInput(VaultMapCanvasInput input);
    const VaultMapCanvasInput &input() const { return m_input; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaultMapCanvasInput m_input;
};

} // namespace sarvinel
