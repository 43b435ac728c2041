#pragma once

#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapDotStamps.h"

#include <QImage>
#include <QWidget>

namespace sarvinel {

// The drawing surface of the Vault Map: paints one frame from the snapshot
// it was last given, everything afresh on every paint. Keeps no state of
// its own beyond what speeds its painting up (the image a frame is drawn
// into, the dot stamps) and handles no input; the workspace reads clicks
// and keys off it. Assistive tools see the cards around the focus
// (VaultMapCanvasAccessible).
class VaultMapCanvasView final : public QWidget {
    Q_OBJECT

public:
    explicit VaultMapCanvasView(QWidget *parent = nullptr);

    void setInput(VaultMapCanvasInput input);
    const VaultMapCanvasInput &input() const { return m_input; }

signals:
    // An assistive tool pressed a card, as a click on it would.
    void nodePressed(const sarvinel::VaultMapDisplayNodeID &nodeID);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaultMapCanvasInput m_input;
    QImage m_frame;
    VaultMapDotStamps m_dotStamps;
};

} // namespace sarvinel
