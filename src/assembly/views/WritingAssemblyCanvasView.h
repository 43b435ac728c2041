#pragma once

#include "assembly/views/WritingAssemblyDragGesture.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QSizeF>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace sarvinel {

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

// The canvas column: a toolbar (zoom, fit, arrange) over the scrolled
// canvas of the active board.
class WritingAssemblyCanvasView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 3.0;

    WritingAssemblyCanvasView(WritingAssemblySession &session, QSizeF canvasSize,
                              WritingAssemblyWorkspaceFrameRegistry &registry, WritingAssemblyDragCallbacks callbacks,
                              QWidget *parent = nullptr);

    WritingAssemblyCanvasContent *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QSizeF viewportSize() const { return m_viewportSize; }

    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // Zooms so that every card fits the visible region, and shows them.
    void zoomToFit();
    // Puts the top-level trees in one column at the top left.
    void arrange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *addToolButton(const QString &symbol, const QString &help, const QString &identifier);
    void refresh();
    void updateSymbols();
    void scrollToItems();

    WritingAssemblySession &m_session;
    QScrollArea *m_scroll = nullptr;
    WritingAssemblyCanvasContent *m_content = nullptr;
    QWidget *m_toolbar = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QList<QToolButton *> m_toolButtons;
    QSizeF m_viewportSize{540, 640};
};

} // namespace sarvinel
