#pragma once

#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace sarvinel {

class WritingAssemblyCanvasCardView;
class WritingAssemblySession;
struct WritingAssemblyBoard;
struct WritingAssemblyItem;

// The items hidden while a canvas item is dragged: the item and everything
// below it; none while a pool card or nothing is dragged.
QSet<QString> writingAssemblyDraggedItemIDs(const WritingAssemblyBoard &board,
                                            const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
// The stacking order of every item, in items order (higher is in front):
// depth × 100 + 10 + sibling index, so deeper cards lie above shallower ones
// and later siblings above earlier ones; a dragged item depth + 1100.
QList<int> writingAssemblyTileZOrders(const WritingAssemblyBoard &board, const QSet<QString> &draggedIDs);

// The scrolled content of the canvas: the grid at the board's zoom and one
// tile per item of the active board, centred on the item's position times
// the zoom and stacked in their z-order. A click on the grid clears the
// selection; a tile selects itself, opens its source card or takes itself
// off the board.
class WritingAssemblyCanvasContent final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                 WritingAssemblyDragCallbacks callbacks, QWidget *parent = nullptr);

    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    void setAttachPreviewTargetID(const std::optional<QString> &itemID);
    const std::optional<QString> &attachPreviewTargetID() const { return m_attachPreviewTargetID; }
    const std::optional<QString> &selectedItemID() const { return m_selectedItemID; }
    void setSelectedItemID(const std::optional<QString> &itemID);
    // The tile of an item of the active board, or nullptr.
    WritingAssemblyCanvasCardView *tile(const QString &itemID) const { return m_tiles.value(itemID); }
    // The item's tile rectangle in this widget's coordinates.
    QRectF cardRect(const WritingAssemblyItem &item) const;
    // The item whose tile is frontmost at the point, if any.
    std::optional<QString> itemAt(QPointF point) const;
    // Sizes the content to the canvas at the zoom and rebuilds the tiles.
    void refresh();

    void openSource(const QString &itemID);
    void removeItem(const QString &itemID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double zoom() const;

    WritingAssemblySession &m_session;
    QSizeF m_canvasSize;
    WritingAssemblyDragCallbacks m_callbacks;
    std::optional<QString> m_selectedItemID;
    std::optional<QString> m_attachPreviewTargetID;
    std::optional<WritingAssemblyWorkspaceDragSession> m_dragSession;
    QHash<QString, WritingAssemblyCanvasCardView *> m_tiles;
    // The tiles from back to front.
    QList<WritingAssemblyCanvasCardView *> m_stack;
};

} // namespace sarvinel
