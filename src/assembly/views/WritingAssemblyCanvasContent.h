#pragma once

#include "assembly/views/WritingAssemblyCanvasTile.h"
#include "assembly/views/WritingAssemblyCanvasTileDetails.h"
#include "assembly/views/WritingAssemblyDragGesture.h"
#include "assembly/views/WritingAssemblyGridBackground.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"
#include "index/VaultIndex.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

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

// What the canvas shows besides the board: the selection, the card under a
// drag, the dragged subtree and the open details.
struct WritingAssemblyCanvasViewState {
    std::optional<QString> selectedItemID;
    std::optional<QString> attachPreviewTargetID;
    QSet<QString> draggedItemIDs;
    std::optional<QString> detailsItemID;

    bool operator==(const WritingAssemblyCanvasViewState &) const = default;
};

// Every tile of a board from back to front, at the board's zoom: a tile per
// item, centred on the item's position times the zoom. The tiles refer to
// their cards in `vaultIndex`, which must outlive them.
QList<WritingAssemblyCanvasTile> writingAssemblyCanvasTiles(const WritingAssemblyBoard &board,
                                                            const VaultIndex &vaultIndex,
                                                            const WritingAssemblyCanvasViewState &view);

// The scrolled content of the canvas: the grid at the board's zoom and the
// tiles of the active board, drawn by this one widget from a list of tile
// values; only the tiles that changed are drawn again. A click on the grid
// clears the selection; a click on a tile selects it, a double click opens
// its source card, a drag of 3 points moves it with its subtree; the
// tile's buttons show its details, open its source card or take it off the
// board. The keyboard reaches every one of these on the selected tile,
// which wears the focus ring while the canvas has the keyboard (see
// keyPressEvent); assistive tools see each tile and its buttons
// (WritingAssemblyCanvasAccessible).
class WritingAssemblyCanvasContent final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                 WritingAssemblyDragCallbacks callbacks, QWidget *parent = nullptr);
    ~WritingAssemblyCanvasContent() override;

    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    void setAttachPreviewTargetID(const std::optional<QString> &itemID);
    const std::optional<QString> &attachPreviewTargetID() const { return m_view.attachPreviewTargetID; }
    const std::optional<QString> &selectedItemID() const { return m_view.selectedItemID; }
    void setSelectedItemID(const std::optional<QString> &itemID);
    // The tile of an item of the active board, or nullptr.
    const WritingAssemblyCanvasTile *tile(const QString &itemID) const;
    // The tiles from back to front.
    const QList<WritingAssemblyCanvasTile> &tiles() const { return m_tiles; }
    // The item's tile rectangle in this widget's coordinates.
    QRectF cardRect(const WritingAssemblyItem &item) const;
    // The item whose tile is frontmost at the point, if any.
    std::optional<QString> itemAt(QPointF point) const;
    // Where a part of an item's tile lies in this widget, if the tile shows it.
    std::optional<QRectF> partRect(const QString &itemID, WritingAssemblyCanvasTile::Part part) const;
    // Sizes the content to the canvas at the zoom and draws the tiles that
    // changed.
    void refresh();
    // The vault's cards changed: the tiles look their cards up again on
    // the next refresh.
    void forgetCards() { m_builtTiles.clear(); }

    // The tiles' item ids as the outline reads them, then any tile the
    // outline leaves out (an orphan, a cycle): the order the keyboard and
    // assistive tools go through the board in.
    const QList<QString> &itemIDsInReadingOrder() const;

    void openSource(const QString &itemID);
    void removeItem(const QString &itemID);
    // What a click on the part of the item's tile does: its buttons, or
    // selecting it elsewhere.
    void pressPart(const QString &itemID, WritingAssemblyCanvasTile::Part part);
    void setShowingDetails(const QString &itemID, bool showing);
    // The open details popover, or nullptr.
    QWidget *detailsPopover() const { return m_popover; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    double zoom() const;
    const WritingAssemblyCanvasTilePainter &tilePainter() const;
    // The shadow of a tile of the size at the opacity, over the area
    // paintedArea gives for its frame.
    const QPixmap &shadowOf(QSize tileSize, double opacity);
    // The frontmost tile at a point and the part of it there.
    std::optional<std::pair<qsizetype, std::optional<WritingAssemblyCanvasTile::Part>>> hit(QPointF point) const;
    // The keys of the canvas, by what they do to the selected tile.
    static bool isCanvasKey(const QKeyEvent &event);
    bool handleKey(const QKeyEvent &event);
    void selectByKeyboard(const std::optional<QString> &itemID);
    void moveSelectedBy(QPointF offset);
    void changeActiveBoard(const std::function<bool(WritingAssemblyBoard &)> &change);
    // Scrolls the selected tile into view.
    void revealSelection();
    // Where the focus ring of the selected tile is drawn.
    QRect focusRingArea(const WritingAssemblyCanvasTile &tile) const;
    // Where the details of an item's tile have their top left corner on
    // the screen: under the tile's details button.
    QPoint detailsTopLeft(const QString &itemID) const;
    // The board moved under the open details (a scroll, a zoom, a card
    // moved): they go beside their tile again, or close as a click outside
    // closes them once the tile has left the visible canvas.
    void followDetailsTile();

    WritingAssemblySession &m_session;
    QSizeF m_canvasSize;
    WritingAssemblyDragCallbacks m_callbacks;
    WritingAssemblyCanvasViewState m_view;
    std::optional<WritingAssemblyWorkspaceDragSession> m_dragSession;
    QList<WritingAssemblyCanvasTile> m_tiles;
    // The vault index the shown tiles' cards live in, kept while they do.
    VaultIndex m_tilesIndex = VaultIndex::empty();
    QHash<QString, qsizetype> m_tileIndex;
    double m_paintedZoom = 0;
    // The tiles of the boards shown before, by board, with what they were
    // built from: a return to a board, or a change of the zoom alone, only
    // moves and sizes them. Dropped when the vault's cards change.
    struct BuiltTiles {
        QList<WritingAssemblyItem> items;
        WritingAssemblyCanvasViewState view;
        QList<WritingAssemblyCanvasTile> tiles;
        VaultIndex index;
    };
    QHash<QString, BuiltTiles> m_builtTiles;
    mutable std::unique_ptr<WritingAssemblyCanvasTilePainter> m_tilePainter;
    QHash<quint64, QPixmap> m_shadows;
    WritingAssemblyGridBackground::ImageCache m_grid;

    // The mouse: the item pressed and the button of it pressed, if any.
    std::optional<QString> m_pressedItemID;
    std::optional<WritingAssemblyCanvasTile::Part> m_pressedButton;
    mutable std::optional<QList<QString>> m_readingOrder;
    WritingAssemblyDragGesture m_gesture;
    QPointer<WritingAssemblyTileDetailsPopover> m_popover;
};

} // namespace sarvinel
