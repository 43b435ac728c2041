#pragma once

#include "assembly/views/WritingAssemblyDragGesture.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QSizeF>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace sarvinel {

class WritingAssemblyCanvasToolbar;
class WritingAssemblySession;
struct WritingAssemblyBoard;
struct WritingAssemblyItem;

// The scrolled content of the canvas: the active board's cards drawn at
// the board's zoom, the lines from each card to its children, the card an
// item would attach to, and the drag gesture of each card.
class WritingAssemblyCanvasContent final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                 WritingAssemblyDragCallbacks callbacks, QWidget *parent = nullptr);

    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    void setAttachPreviewTargetID(const std::optional<QString> &itemID);
    const std::optional<QString> &attachPreviewTargetID() const { return m_attachPreviewTargetID; }
    const std::optional<QString> &selectedItemID() const { return m_selectedItemID; }
    // The workspace rectangle of an item's card in this widget's coordinates.
    QRectF cardRect(const WritingAssemblyItem &item) const;
    // The topmost item whose card holds the point, if any.
    std::optional<QString> itemAt(QPointF point) const;
    void updateSize();

    // Per-card actions: open its source card, take it off the board.
    void openSource(const QString &itemID);
    void removeItem(const QString &itemID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    double zoom() const;
    void paintCard(QPainter &painter, const WritingAssemblyItem &item, bool isDragged);

    WritingAssemblySession &m_session;
    QSizeF m_canvasSize;
    WritingAssemblyDragCallbacks m_callbacks;
    WritingAssemblyDragGesture m_gesture;
    std::optional<QString> m_pressedItemID;
    std::optional<QString> m_selectedItemID;
    std::optional<QString> m_attachPreviewTargetID;
    std::optional<WritingAssemblyWorkspaceDragSession> m_dragSession;
};

// The canvas column: the toolbar (title, fit, organize, zoom) over the
// scrolled canvas of the active board.
class WritingAssemblyCanvasView final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyCanvasView(WritingAssemblySession &session, QSizeF canvasSize,
                              WritingAssemblyWorkspaceFrameRegistry &registry, WritingAssemblyDragCallbacks callbacks,
                              QWidget *parent = nullptr);

    WritingAssemblyCanvasToolbar *toolbar() const { return m_toolbar; }
    WritingAssemblyCanvasContent *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The visible canvas area; 540 x 640 until the canvas is first laid out.
    QSizeF viewportSize() const { return m_viewportSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    WritingAssemblySession &m_session;
    WritingAssemblyCanvasToolbar *m_toolbar = nullptr;
    QScrollArea *m_scroll = nullptr;
    WritingAssemblyCanvasContent *m_content = nullptr;
    QSizeF m_viewportSize{540, 640};
    double m_zoomInForce = 1.0;
};

} // namespace sarvinel
