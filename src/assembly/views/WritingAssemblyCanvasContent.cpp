/*
 * Shows the active board as a single widget that paints all its cards and handles pointer and
 * keyboard for them. refresh() is the hub: it builds a list of tiles in stacking order from the
 * session's board and the view state, compares it with the shown list and repaints what differs.
 * Painting walks that list from the bottom up and hit-testing from the top down, with one tile
 * painter for both. Selection, details and drag state live in the view state, while edits go to
 * the session, which is then saved. Pointers and references into the tile list last only until the
 * next refresh().
 */
#include "assembly/views/WritingAssemblyCanvasContent.h"

#include "assembly/BoardForest.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/views/WritingAssemblyCanvasAccessible.h"
#include "ui/FocusRing.h"
#include "ui/ViewPalette.h"

#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

using Part = WritingAssemblyCanvasTile::Part;
constexpr auto canvasStyle = WritingAssemblyCanvasTile::Style::canvas;

// The tile's shadow: a blur of 4 points moved 2 down.
constexpr double shadowBlur = 4;
constexpr double shadowOffsetY = 2;

// An arrow key moves the selected card this far in canvas units; with
// Shift five times as far.
constexpr double keyboardStep = 10;
constexpr double keyboardLongStep = 50;
// The focus ring stands this far outside the tile.
constexpr int focusRingOutset = 3;

// Everything a tile draws, its shadow included.
QRect paintedArea(const QRect &frame)
{
    // With a blur of 4 this adds 5 on the left, top and right and 7 below, so a 340 x 42 tile
    // covers 350 x 54. The shadow pixmap's size, its place on the canvas and the repainted areas
    // all come from here; anything drawn outside would leave traces when the tile moves.
    const int blur = int(std::ceil(shadowBlur)) + 1;
    return frame.adjusted(-blur, -blur, blur, blur + int(shadowOffsetY));
}

// The other parts, the missing mark among them, count as the tile's body: a press there selects or
// drags.
bool isButton(Part part)
{
    return part == Part::details || part == Part::open || part == Part::remove;
}

} // namespace

// A dragged card takes its whole subtree along: dragging A with B under it and C under B gives A,
// B and C. A drag that did not start from a card on the canvas gives an empty set.
QSet<QString> writingAssemblyDraggedItemIDs(const WritingAssemblyBoard &board,
                                            const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    QSet<QString> dragged;
    if (!drag || drag->source.kind != WritingAssemblyWorkspaceDragSource::Kind::canvasItem)
        return dragged;
    dragged.insert(drag->source.key);
    for (const QString &id : board.descendantIDs(drag->source.key))
        dragged.insert(id);
    return dragged;
}

namespace {

// The depth of every item as BoardForest::ancestry counts it (the parent
// links followed up to the top, a missing parent counting as one), worked
// out once per id and handed down rather than walked up from every item.
// A walk that meets a cycle is counted the long way, item by item.
QList<int> itemDepths(const BoardForest &forest, const QList<WritingAssemblyItem> &items)
{
    // Each slot of depthByFirst holds unknown, onWalk while its item is on the current climb, or
    // from 0 up its final depth. Slots belong to the first item with an id.
    constexpr int unknown = -1;
    constexpr int onWalk = -2;
    std::vector<int> depthByFirst(size_t(items.size()), unknown);
    std::vector<bool> nearCycle(size_t(items.size()), false);
    std::vector<qsizetype> walk;
    // Climbs from the item until it meets a known depth, a top, a missing parent or a cycle, then
    // fills in the climbed items on the way back. For A at the top, B under A and C under B,
    // starting at C: A gets 0, then B 1 and C 2, and later questions about A or B cost nothing.
    const auto depthOf = [&](qsizetype first) {
        walk.clear();
        qsizetype current = first;
        int above = 0;
        bool exact = true;
        while (true) {
            if (depthByFirst[size_t(current)] >= 0) {
                above = depthByFirst[size_t(current)] + 1;
                // A depth counted near a cycle is no base for its children's depths, so those are
                // counted the long way as well.
                exact = !nearCycle[size_t(current)];
                break;
            }
            // Meeting an item of this same climb means that the parent links run in a circle.
            // Without this test the loop would not end.
            if (depthByFirst[size_t(current)] == onWalk) {
                exact = false;
                break;
            }
            depthByFirst[size_t(current)] = onWalk;
            walk.push_back(current);
            const std::optional<QString> &parent = items.at(current).parentItemID;
            const std::optional<qsizetype> parentIndex = parent ? forest.find(*parent) : std::nullopt;
            if (!parentIndex) {
                above = parent ? 1 : 0;
                // The end of the chain gets its depth at once and leaves the walk, so that the
                // loop below does not number it again.
                walk.pop_back();
                depthByFirst[size_t(current)] = above;
                ++above;
                break;
            }
            current = *parentIndex;
        }
        // Backwards, from the item nearest the top down to the one asked for, with above as the
        // depth of the next one.
        for (auto step = walk.rbegin(); step != walk.rend(); ++step) {
            if (exact) {
                depthByFirst[size_t(*step)] = above++;
            } else {
                depthByFirst[size_t(*step)] = forest.ancestry(items.at(*step).id).steps;
                nearCycle[size_t(*step)] = true;
            }
        }
        return depthByFirst[size_t(first)];
    };
    QList<int> depths;
    depths.reserve(items.size());
    for (const WritingAssemblyItem &item : items) {
        // The forest is built from these same items, so each id is found. A repeated id gets the
        // depth of its first item, which keeps the result in line with items position by position.
        const qsizetype first = *forest.find(item.id);
        const int known = depthByFirst[size_t(first)];
        depths.append(known >= 0 ? known : depthOf(first));
    }
    return depths;
}

// Deeper cards lie above shallower ones, and siblings stack by their position. Depth 2 and sibling
// position 3 give 2 * 100 + 10 + 3 = 213, while the same card when dragged gets 2 + 1100 = 1102.
// The result is indexed like the items, not like the sorted tiles.
QList<int> tileZOrders(const SharedBoardForest &shared, const QSet<QString> &draggedIDs)
{
    const BoardForest &forest = shared.forest();
    const QList<WritingAssemblyItem> &items = shared.items();
    const QList<qsizetype> &siblingPositions = shared.siblingPositions();
    const QList<int> depths = itemDepths(forest, items);
    QList<int> orders;
    orders.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        const int depth = depths.at(index);
        orders.append(draggedIDs.contains(items.at(index).id) ? depth + 1100
                                                                : depth * 100 + 10 + int(siblingPositions.at(index)));
    }
    return orders;
}

} // namespace

QList<int> writingAssemblyTileZOrders(const WritingAssemblyBoard &board, const QSet<QString> &draggedIDs)
{
    // The shared forest is held by a temporary that lives until the call returns, which is enough
    // as only numbers come out of it.
    return tileZOrders(*SharedBoardForest::of(board.items), draggedIDs);
}

namespace {

// An item's position is the centre of its card in canvas units. At zoom 1 a card at (400, 200)
// gets a frame from (230, 179) of 340 x 42. Whole pixels let painting, hit-testing and the shadow
// cache share one rectangle.
QRect tileFrame(const WritingAssemblyItem &item, double zoom)
{
    const QSizeF size = WritingAssemblyCanvasTile::tileSize(zoom);
    return QRectF(QPointF(zoom * item.position.x() - size.width() / 2, zoom * item.position.y() - size.height() / 2),
                  size)
        .toRect();
}

} // namespace

QList<WritingAssemblyCanvasTile> writingAssemblyCanvasTiles(const WritingAssemblyBoard &board,
                                                            const VaultIndex &vaultIndex,
                                                            const WritingAssemblyCanvasViewState &view)
{
    // The result runs from the lowest tile to the topmost; hit() and paintEvent() depend on that
    // order.
    const double zoom = board.zoomScale;
    const std::shared_ptr<const SharedBoardForest> shared = SharedBoardForest::of(board.items);
    const BoardForest &forest = shared->forest();
    const QList<int> zOrders = tileZOrders(*shared, view.draggedItemIDs);
    // One tile per item, should a board hold an item twice: its first.
    // They are put in stacking order by their positions, not moved as the
    // large values they are.
    QList<qsizetype> order;
    order.reserve(board.items.size());
    for (qsizetype index = 0; index < board.items.size(); ++index) {
        // find() gives the position of the first item with the id, so a later copy does not match
        // its own position and is left out.
        if (forest.find(board.items.at(index).id) == index)
            order.append(index);
    }
    // Stable, so that tiles with equal orders keep the board's order and do not swap places from
    // one refresh to the next.
    std::stable_sort(order.begin(), order.end(),
                     [&zOrders](qsizetype a, qsizetype b) { return zOrders.at(a) < zOrders.at(b); });
    QList<WritingAssemblyCanvasTile> tiles;
    tiles.reserve(order.size());
    for (const qsizetype index : std::as_const(order)) {
        const WritingAssemblyItem &item = board.items.at(index);
        WritingAssemblyCanvasTile &tile = tiles.emplace_back();
        tile.item = item;
        tile.card = placedCardForAssemblyReference(item.cardReference, vaultIndex);
        // The same lower bound as in refresh(), which compares this value with its own zoom to
        // tell whether cached tiles need new frames.
        tile.zoomScale = std::max(zoom, 0.01);
        tile.childCount = int(forest.childIndexes(item.id).size());
        tile.isSelected = view.selectedItemID == item.id;
        tile.isAttachPreviewTarget = view.attachPreviewTargetID == item.id;
        tile.isHiddenForDrag = view.draggedItemIDs.contains(item.id);
        tile.isShowingDetails = view.detailsItemID == item.id;
        tile.frame = tileFrame(item, zoom);
        // Looked up by the item's position on the board, as the orders were not sorted along with
        // the tiles.
        tile.zOrder = zOrders.at(index);
    }
    return tiles;
}

WritingAssemblyCanvasContent::WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                                           WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_canvasSize(canvasSize)
    , m_callbacks(std::move(callbacks))
{
    // Before anything tells assistive tools about the canvas: the first
    // question makes its interface, which is kept.
    WritingAssemblyCanvasAccessible::install();
    setObjectName(QStringLiteral("writingAssembly.canvas.content"));
    setAccessibleName(tr("Canvas"));
    // The canvas is one stop for the Tab key; moving between cards is done by handleKey().
    setFocusPolicy(Qt::StrongFocus);
    // The ring goes around the selected tile, not around the whole canvas.
    setProperty("drawsOwnFocusRing", true);
    // Gives the widget its size and first tiles before it is shown.
    refresh();
}

WritingAssemblyCanvasContent::~WritingAssemblyCanvasContent() = default;

// Read from the session each time, so there is no copy to go stale. Without an active board it is
// 1.
double WritingAssemblyCanvasContent::zoom() const
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    return board ? board->zoomScale : 1.0;
}

// The returned reference points into the cache and holds only until the next call, which may add
// to or clear it. The caller draws it at once.
const QPixmap &WritingAssemblyCanvasContent::shadowOf(QSize tileSize, double opacity)
{
    // Drawn once for each tile size and opacity: every tile of a zoom has
    // one of a few sizes, and a tile's shadow one of two opacities.
    const bool strongest = opacity >= WritingAssemblyCanvasTile::strongestShadowOpacity;
    // Packs width, height and one bit for the opacity into a single number. All opacities below
    // the strongest share that bit's 0, so a size can have only one fainter shadow.
    const quint64 key = (quint64(quint32(tileSize.width())) << 33) | (quint64(quint32(tileSize.height())) << 1)
                        | (strongest ? 1 : 0);
    auto found = m_shadows.find(key);
    if (found != m_shadows.end())
        return *found;
    // Zooming leaves sizes behind that may not come back, so the cache is emptied rather than left
    // to grow.
    if (m_shadows.size() > 16)
        m_shadows.clear();
    if (!strongest) {
        // A fainter shadow is the strongest one with its alpha scaled: its
        // soft fills are drawn once a size, and it is copied onto the
        // canvas as plainly as the other.
        QImage faint = shadowOf(tileSize, WritingAssemblyCanvasTile::strongestShadowOpacity)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The shadow is black, so its colour channels are 0 and scaling the alpha is enough, even
        // in the premultiplied format. At a scale of 0.75 an alpha of 40 becomes 30.
        const double scale = opacity / WritingAssemblyCanvasTile::strongestShadowOpacity;
        for (int y = 0; y < faint.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(faint.scanLine(y));
            for (int x = 0; x < faint.width(); ++x)
                line[x] = qRgba(0, 0, 0, int(std::lround(qAlpha(line[x]) * scale)));
        }
        return *m_shadows.insert(key, QPixmap::fromImage(std::move(faint)));
    }
    // For a tile at (0, 0) the area starts at (-5, -5), so the tile's shape is drawn at (5, 5) in
    // the pixmap. Painted at the top left of paintedArea() of the real frame, the shadow then
    // lands exactly under its tile.
    const QRect area = paintedArea(QRect(QPoint(0, 0), tileSize));
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels, so that it stays sharp on dense screens: at ratio 2 an area of
    // 350 x 54 takes 700 x 108.
    QPixmap shadow(area.size() * ratio);
    shadow.setDevicePixelRatio(ratio);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    WritingAssemblyCanvasTile::paintShadow(painter, QRectF(QPointF(-area.left(), -area.top()), QSizeF(tileSize)),
                                           WritingAssemblyCanvasTile::strongestShadowOpacity, shadowBlur,
                                           shadowOffsetY);
    painter.end();
    return *m_shadows.insert(key, shadow);
}

// Made on first use and kept until changeEvent() drops it. Hit-testing and tooltips use it as well
// as painting, so the buttons react where they are drawn.
const WritingAssemblyCanvasTilePainter &WritingAssemblyCanvasContent::tilePainter() const
{
    if (!m_tilePainter)
        m_tilePainter = std::make_unique<WritingAssemblyCanvasTilePainter>(font(), palette(), devicePixelRatioF());
    return *m_tilePainter;
}

// The pointer goes into m_tiles and must not be kept across a refresh(). An item that is not shown
// gives nullptr.
const WritingAssemblyCanvasTile *WritingAssemblyCanvasContent::tile(const QString &itemID) const
{
    const auto found = m_tileIndex.constFind(itemID);
    return found == m_tileIndex.cend() ? nullptr : &m_tiles.at(*found);
}

// Worked out from the item handed in, not from a shown tile, and left unrounded, unlike
// tileFrame().
QRectF WritingAssemblyCanvasContent::cardRect(const WritingAssemblyItem &item) const
{
    const double z = zoom();
    const QSizeF size = WritingAssemblyCanvasTile::tileSize(z);
    return QRectF(QPointF(z * item.position.x() - size.width() / 2, z * item.position.y() - size.height() / 2), size);
}

// No value means that no tile is there; a value with an empty part means a tile was met, but none
// of its parts. Walking from the end finds the topmost tile first, and tiles under it are not
// asked.
std::optional<std::pair<qsizetype, std::optional<Part>>> WritingAssemblyCanvasContent::hit(QPointF point) const
{
    // Frames are in whole pixels, so the point is rounded for them, while the part is looked up
    // with the exact point relative to the tile.
    const QPoint at = point.toPoint();
    for (qsizetype index = m_tiles.size() - 1; index >= 0; --index) {
        const WritingAssemblyCanvasTile &tile = m_tiles.at(index);
        if (!tile.frame.contains(at))
            continue;
        // A dragged tile is invisible, yet still in its place.
        if (tile.isHiddenForDrag)
            return std::pair(index, std::optional<Part>());
        return std::pair(index, tilePainter().partAt(tile, canvasStyle, point - QPointF(tile.frame.topLeft())));
    }
    return std::nullopt;
}

std::optional<QString> WritingAssemblyCanvasContent::itemAt(QPointF point) const
{
    if (const auto found = hit(point))
        return m_tiles.at(found->first).item.id;
    return std::nullopt;
}

// In canvas coordinates. Empty when the item is not shown or when its tile does not have that part
// at present.
std::optional<QRectF> WritingAssemblyCanvasContent::partRect(const QString &itemID, Part part) const
{
    const WritingAssemblyCanvasTile *shown = tile(itemID);
    if (!shown)
        return std::nullopt;
    const std::optional<QRectF> rect =
        WritingAssemblyCanvasTilePainter::partRect(tilePainter().parts(*shown, canvasStyle), part);
    return rect ? std::optional(rect->translated(shown->frame.topLeft())) : std::nullopt;
}

void WritingAssemblyCanvasContent::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    // The canvas shows only which items are dragged: a pointer move of the
    // same drag changes nothing here.
    const auto source = [](const std::optional<WritingAssemblyWorkspaceDragSession> &session) {
        return session ? std::optional(session->source) : std::nullopt;
    };
    // Compared before the stored session is overwritten. The new session is kept in either case,
    // but only a different source, a start or an end leads to a refresh.
    const bool sameSource = source(drag) == source(m_dragSession);
    m_dragSession = drag;
    if (!sameSource)
        refresh();
}

void WritingAssemblyCanvasContent::setAttachPreviewTargetID(const std::optional<QString> &itemID)
{
    if (m_view.attachPreviewTargetID == itemID)
        return;
    m_view.attachPreviewTargetID = itemID;
    refresh();
}

void WritingAssemblyCanvasContent::setSelectedItemID(const std::optional<QString> &itemID)
{
    // The early return matters: a refresh rebuilds the tiles, as the selection is part of what
    // they are built from.
    if (m_view.selectedItemID == itemID)
        return;
    m_view.selectedItemID = itemID;
    // An id without a tile does not survive this, as refresh() clears a selection that is not on
    // the board.
    refresh();
}

void WritingAssemblyCanvasContent::refresh()
{
    // The lower bound keeps the canvas from shrinking to nothing at a zoom of 0.
    const double z = std::max(zoom(), 0.01);
    const QSize size(static_cast<int>(std::ceil(m_canvasSize.width() * z)),
                     static_cast<int>(std::ceil(m_canvasSize.height() * z)));
    const bool resized = size != this->size();
    bool redrawAll = z != m_paintedZoom || resized;
    m_paintedZoom = z;

    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    // Worked out before the cache is asked, because the dragged ids are part of the view state
    // that cached tiles are matched by.
    m_view.draggedItemIDs = board ? writingAssemblyDraggedItemIDs(*board, m_dragSession) : QSet<QString>();
    QList<WritingAssemblyCanvasTile> tiles;
    VaultIndex tilesIndex = VaultIndex::empty();
    if (board) {
        const auto built = m_builtTiles.find(board->id);
        // Items kept as they were compare at once: they share their storage.
        if (built != m_builtTiles.end() && built->items == board->items && built->view == m_view) {
            // Same items and view at another zoom: only the scale and the frames depend on it, so
            // they are rewritten in place and the sorting and card lookup are spared. Going from 1
            // to 0.5 turns a 340 x 42 frame into 170 x 21.
            if (!built->tiles.isEmpty() && built->tiles.first().zoomScale != z) {
                // The shown tiles may share these; all are drawn again at
                // the new zoom, so they go first rather than be copied.
                if (redrawAll)
                    m_tiles.clear();
                for (WritingAssemblyCanvasTile &tile : built->tiles) {
                    tile.zoomScale = z;
                    tile.frame = tileFrame(tile.item, board->zoomScale);
                }
            }
            tiles = built->tiles;
            tilesIndex = built->index;
        } else {
            tiles = writingAssemblyCanvasTiles(*board, m_session.vaultIndex(), m_view);
            tilesIndex = m_session.vaultIndex();
            // Boards are few; a vault with very many keeps only the latest.
            if (m_builtTiles.size() >= 8)
                m_builtTiles.clear();
            m_builtTiles.insert(board->id, BuiltTiles{board->items, m_view, tiles, tilesIndex});
        }
    }
    QHash<QString, qsizetype> index;
    index.reserve(tiles.size());
    for (qsizetype position = 0; position < tiles.size(); ++position)
        index.insert(tiles.at(position).item.id, position);

    // Only what changed is drawn again: a tile that came, went, moved or
    // changed its look, or every tile when the stacking order changed or
    // so many changed that adding up their areas costs more than it saves.
    constexpr qsizetype mostAreasDrawnAlone = 32;
    QList<QRect> changed;
    // The old position of the last tile that was there before. As long as these positions rise,
    // the tiles kept have the same order among themselves.
    qsizetype lastKept = -1;
    for (qsizetype position = 0; position < tiles.size() && !redrawAll; ++position) {
        // A changed tile adds two areas, its old and its new one, so 16 changed tiles make 32 and
        // are still drawn alone, while the 17th makes 34 and leads to a full repaint.
        if (changed.size() > mostAreasDrawnAlone) {
            redrawAll = true;
            break;
        }
        const WritingAssemblyCanvasTile &tile = tiles.at(position);
        const auto before = m_tileIndex.constFind(tile.item.id);
        if (before == m_tileIndex.cend()) {
            changed += paintedArea(tile.frame);
            continue;
        }
        // An order of A, B, C that becomes A, C, B gives the old positions 0, 2, 1. The drop from
        // 2 to 1 shows that tiles changed places, which can alter any overlap.
        if (*before < lastKept)
            redrawAll = true;
        lastKept = *before;
        const WritingAssemblyCanvasTile &old = m_tiles.at(*before);
        if (!(old == tile)) {
            // The old area has to be cleared and the new one drawn. For a tile that only changed
            // its look they are the same.
            changed += paintedArea(old.frame);
            changed += paintedArea(tile.frame);
        }
    }
    for (qsizetype position = 0; position < m_tiles.size() && !redrawAll; ++position) {
        if (!index.contains(m_tiles.at(position).item.id))
            changed += paintedArea(m_tiles.at(position).frame);
    }
    const bool sameCards = m_tileIndex.size() == index.size()
        && std::all_of(m_tiles.cbegin(), m_tiles.cend(),
                       [&index](const WritingAssemblyCanvasTile &tile) { return index.contains(tile.item.id); });
    // The old list was needed for the comparison up to here. List and index are replaced together,
    // as the index holds positions in the list.
    m_tiles = std::move(tiles);
    m_tilesIndex = std::move(tilesIndex);
    m_tileIndex = std::move(index);
    // Worked out again when next asked for, as the outline may have changed with the tiles.
    m_readingOrder.reset();
    // Sized only now: a scroll area moves a canvas that shrank, and open
    // details follow that move to where their tile is at the new zoom.
    if (resized)
        setFixedSize(size);
    if (!sameCards)
        WritingAssemblyCanvasAccessible::tilesChanged(this);
    // A selection whose card left the board goes with it.
    if (m_view.selectedItemID && !m_tileIndex.contains(*m_view.selectedItemID))
        m_view.selectedItemID.reset();

    // The details of a card that left the board close; those of a card
    // still on it show the card as it is now, or say it is missing.
    if (m_view.detailsItemID && m_popover) {
        if (const WritingAssemblyCanvasTile *shown = tile(*m_view.detailsItemID)) {
            m_popover->showTile(*shown);
            followDetailsTile();
        } else {
            // The close handler set in setShowingDetails() runs refresh() itself, so the new tiles
            // and index have to be in place by now.
            m_popover->close();
        }
    }

    // The count is tested again because the last tiles and the removed ones can pass the limit
    // after the check in the loop.
    if (redrawAll || changed.size() > mostAreasDrawnAlone) {
        update();
    } else {
        for (const QRect &area : std::as_const(changed))
            update(area);
    }
}

bool WritingAssemblyCanvasContent::event(QEvent *event)
{
    // The canvas's keys act on the selected card before any shortcut of
    // the window's menus sees them.
    if (event->type() == QEvent::ShortcutOverride && !m_tiles.isEmpty()
        && isCanvasKey(*static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which then
        // reaches keyPressEvent().
        event->accept();
        return true;
    }
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // Tiles are painted and not widgets, so the part under the pointer has to be found here to
    // choose the text.
    const auto found = hit(help->pos());
    QString text;
    if (found && found->second) {
        switch (*found->second) {
        case Part::details: text = tr("Show Card Details"); break;
        case Part::open: text = tr("Open Source Card"); break;
        case Part::remove: text = tr("Remove from Board"); break;
        case Part::missingMark: text = tr("Missing source card"); break;
        default: break;
        }
    }
    // Over the grid, a hidden tile or a part without a hint, any tooltip still open is taken away.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Both optionals hold a value, since a text was chosen only for a part that hit() found on
    // this tile. Qt hides the tooltip when the pointer leaves the area.
    const QRect area = partRect(m_tiles.at(found->first).item.id, *found->second)->toAlignedRect();
    QToolTip::showText(help->globalPos(), text, this, area);
    return true;
}

void WritingAssemblyCanvasContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tiles' fonts are made ready with the canvas, not with the first
    // board it shows.
    tilePainter();
}

void WritingAssemblyCanvasContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The painter was made for the old font and palette. Both caches fill again on the next
        // paint, and the tile list can stay as it is.
        m_tilePainter.reset();
        m_shadows.clear();
        update();
    }
}

void WritingAssemblyCanvasContent::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    // Only the part of the grid under the painted area is made and drawn.
    painter.drawImage(area.topLeft(), m_grid.image(WritingAssemblyCanvasTile::canvasBackground(palette()),
                                                   WritingAssemblyGridBackground::lineColor(palette()),
                                                   QSizeF(size()), zoom(), area, devicePixelRatioF()));

    // Only the tiles that reach the area being painted; every shadow lies
    // under every tile.
    QList<const WritingAssemblyCanvasTile *> shown;
    // Tests the exact region and not just its bounding rectangle, so two small changes far apart
    // do not draw the tiles between them. The painted area is used because a neighbour's shadow
    // may reach in where its frame does not.
    for (const WritingAssemblyCanvasTile &tile : std::as_const(m_tiles)) {
        if (!tile.isHiddenForDrag && event->region().intersects(paintedArea(tile.frame)))
            shown.append(&tile);
    }
    for (const WritingAssemblyCanvasTile *tile : std::as_const(shown))
        painter.drawPixmap(paintedArea(tile->frame).topLeft(), shadowOf(tile->frame.size(), tile->shadowOpacity()));
    const WritingAssemblyCanvasTilePainter &tiles = tilePainter();
    for (const WritingAssemblyCanvasTile *tile : std::as_const(shown)) {
        // The tile painter draws with the tile's corner as origin; restoring undoes the shift and
        // any pen or brush it leaves.
        painter.save();
        painter.translate(tile->frame.topLeft());
        tiles.paint(painter, *tile, canvasStyle);
        painter.restore();
    }
    // Drawn last, so that no neighbouring tile covers the ring. Its corner radius grows by the
    // same 3 points as its outline, which keeps it parallel to the tile's edge.
    if (hasFocus() && m_view.selectedItemID) {
        const WritingAssemblyCanvasTile *selected = tile(*m_view.selectedItemID);
        if (selected && !selected->isHiddenForDrag)
            FocusRing::paint(painter, focusRingArea(*selected), palette(),
                             WritingAssemblyCanvasTile::cornerRadius + focusRingOutset);
    }
}

// A 340 x 42 tile gives 346 x 48. The focus events repaint this area and revealSelection() scrolls
// by it.
QRect WritingAssemblyCanvasContent::focusRingArea(const WritingAssemblyCanvasTile &tile) const
{
    return tile.frame.adjusted(-focusRingOutset, -focusRingOutset, focusRingOutset, focusRingOutset);
}

// Only records what was pressed; selecting and the buttons' actions wait for the release. Both
// fields are cleared first, so that an earlier press whose release never came cannot act now.
void WritingAssemblyCanvasContent::mousePressEvent(QMouseEvent *event)
{
    m_pressedItemID.reset();
    m_pressedButton.reset();
    const auto found = hit(event->position());
    // A press on the grid, or with another button, clears the selection.
    if (!found || event->button() != Qt::LeftButton) {
        setSelectedItemID(std::nullopt);
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedItemID = m_tiles.at(found->first).item.id;
    // A press on a button does not start the gesture, so it cannot turn into a drag however far
    // the pointer moves.
    if (found->second && isButton(*found->second))
        m_pressedButton = found->second;
    else
        m_gesture.press(event);
}

void WritingAssemblyCanvasContent::mouseMoveEvent(QMouseEvent *event)
{
    // Only a left press on a tile's body leads to the gesture. The source names the item pressed,
    // even when the pointer is over another tile by now.
    if (!m_pressedItemID || m_pressedButton
        || !m_gesture.move(event, WritingAssemblyWorkspaceDragSource::canvasItem(*m_pressedItemID), m_callbacks))
        QWidget::mouseMoveEvent(event);
}

void WritingAssemblyCanvasContent::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressedItemID) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The fields are emptied before anything acts, because the action may remove the tile or
    // refresh the canvas.
    const QString itemID = *std::exchange(m_pressedItemID, std::nullopt);
    if (const std::optional<Part> button = std::exchange(m_pressedButton, std::nullopt)) {
        // A button acts when released over itself.
        const auto found = hit(event->position());
        // Both tile and part must be the ones pressed, so sliding off a button before letting go
        // cancels it.
        if (found && m_tiles.at(found->first).item.id == itemID && found->second == button)
            pressPart(itemID, *button);
        return;
    }
    // A press that never travelled 3 points is a click.
    if (!m_gesture.release(event, m_callbacks))
        setSelectedItemID(itemID);
}

void WritingAssemblyCanvasContent::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto found = hit(event->position());
    // Qt sends this in place of a second press. On a button it is handled as one, so two quick
    // clicks count as two, and on the grid it clears the selection like any press.
    if (event->button() != Qt::LeftButton || !found || (found->second && isButton(*found->second))) {
        mousePressEvent(event);
        return;
    }
    // Recorded for the release that still follows the double click.
    m_pressedItemID = m_tiles.at(found->first).item.id;
    m_pressedButton.reset();
    openSource(*m_pressedItemID);
}

// Does what a button does, for the mouse and for the Space key alike, and does not ask whether the
// tile is selected. Details work as a switch: pressing them on the tile that shows them closes
// them, on another tile moves them there.
void WritingAssemblyCanvasContent::pressPart(const QString &itemID, Part part)
{
    switch (part) {
    case Part::details: setShowingDetails(itemID, m_view.detailsItemID != itemID); break;
    case Part::open: openSource(itemID); break;
    case Part::remove: removeItem(itemID); break;
    default: setSelectedItemID(itemID); break;
    }
}

void WritingAssemblyCanvasContent::setShowingDetails(const QString &itemID, bool showing)
{
    // One popover at a time. Closing runs its handler, which clears m_view.detailsItemID, so
    // hiding needs nothing more than this.
    if (m_popover)
        m_popover->close();
    if (!showing || !tile(itemID))
        return;
    // Set and refreshed first, so that the tile is already drawn as showing its details when it is
    // handed to the popover.
    m_view.detailsItemID = itemID;
    refresh();
    // The handler may run after the canvas is gone, so it holds a guarded pointer and not this.
    QPointer<WritingAssemblyCanvasContent> guard(this);
    m_popover = openWritingAssemblyTileDetails(
        *tile(itemID), font(), detailsTopLeft(itemID), this,
        [guard, itemID] {
            // The id is compared so that a late close of an earlier popover leaves the details of
            // another tile alone.
            if (guard && guard->m_view.detailsItemID == itemID) {
                guard->m_view.detailsItemID.reset();
                guard->refresh();
            }
        });
}

// Needs a tile that is shown and has its details button, as the result is taken without a check.
// The bottom edge is rounded up, so the popover does not cover the button's last pixel row.
QPoint WritingAssemblyCanvasContent::detailsTopLeft(const QString &itemID) const
{
    const QRectF button = *partRect(itemID, Part::details);
    return mapToGlobal(QPoint(int(button.left()), int(std::ceil(button.bottom()))));
}

void WritingAssemblyCanvasContent::followDetailsTile()
{
    // A closed popover lingers until it is deleted; it stays where it is.
    if (!m_view.detailsItemID || !m_popover || !m_popover->isVisible())
        return;
    const WritingAssemblyCanvasTile *shown = tile(*m_view.detailsItemID);
    if (!shown)
        return;
    // The visible region leaves out what the scroll area cuts off. The popover follows while any
    // of the tile can be seen and closes once it is scrolled away.
    if (visibleRegion().intersects(shown->frame))
        m_popover->move(detailsTopLeft(*m_view.detailsItemID));
    else
        m_popover->close();
}

void WritingAssemblyCanvasContent::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The scroll area scrolls the canvas by moving it.
    followDetailsTile();
}

void WritingAssemblyCanvasContent::openSource(const QString &itemID)
{
    // Looked up on the session's board rather than in the tiles. Without a board, or with an id
    // not on it, nothing is opened.
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (!board)
        return;
    for (const WritingAssemblyItem &item : board->items) {
        if (item.id == itemID) {
            m_session.requestOpenCard(item.cardReference.zettelIDSnapshot);
            return;
        }
    }
}

void WritingAssemblyCanvasContent::removeItem(const QString &itemID)
{
    // Without an active board there is nothing to remove, and nothing is saved.
    if (!m_session.state().activeBoardIndex())
        return;
    if (m_view.selectedItemID == itemID)
        m_view.selectedItemID.reset();
    // The board's index is asked for again inside, on the very state that is being changed.
    m_session.updateState([&](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            state.boards[*index].removeItem(itemID);
    });
    m_session.saveState();
}

// The outline's order, limited to shown tiles, then the tiles the outline does not list, in
// stacking order. Each shown item appears exactly once. The reference points to a cache that
// refresh() drops.
const QList<QString> &WritingAssemblyCanvasContent::itemIDsInReadingOrder() const
{
    if (m_readingOrder)
        return *m_readingOrder;
    QList<QString> order;
    order.reserve(m_tiles.size());
    QSet<QString> listed;
    if (const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard()) {
        for (const WritingAssemblyOutlineRow &row : board->outlineRows()) {
            if (m_tileIndex.contains(row.id()) && !listed.contains(row.id())) {
                listed.insert(row.id());
                order.append(row.id());
            }
        }
    }
    for (const WritingAssemblyCanvasTile &tile : m_tiles) {
        if (!listed.contains(tile.item.id)) {
            listed.insert(tile.item.id);
            order.append(tile.item.id);
        }
    }
    return *(m_readingOrder = std::move(order));
}

void WritingAssemblyCanvasContent::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The keyboard always has a card to act on while the board has any; a
    // click decides for itself what it selects.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason;
    // Coming by Tab, shortcut or code selects the first card if none is selected. A mouse click is
    // left out, as its release selects.
    if (byKeyboard && (!m_view.selectedItemID || !tile(*m_view.selectedItemID))) {
        const QList<QString> &order = itemIDsInReadingOrder();
        if (!order.isEmpty())
            setSelectedItemID(order.first());
    }
    // A selection held here has a tile, since refresh() clears one that does not, so tile() can be
    // used without a check.
    if (m_view.selectedItemID) {
        update(focusRingArea(*tile(*m_view.selectedItemID)));
        revealSelection();
        WritingAssemblyCanvasAccessible::tileFocused(this, *m_view.selectedItemID);
    }
}

void WritingAssemblyCanvasContent::focusOutEvent(QFocusEvent *event)
{
    // The ring shows only with focus, so its area is repainted here to take it away.
    QWidget::focusOutEvent(event);
    if (m_view.selectedItemID) {
        if (const WritingAssemblyCanvasTile *selected = tile(*m_view.selectedItemID))
            update(focusRingArea(*selected));
    }
}

bool WritingAssemblyCanvasContent::isCanvasKey(const QKeyEvent &event)
{
    // Qt marks keys of the number pad with a modifier of their own; dropping it lets its arrows
    // and Enter work like the others. Shift and Control together are not accepted, so handleKey()
    // meets at most one of them.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::ControlModifier;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return modifiers == Qt::NoModifier;
    default:
        return false;
    }
}

void WritingAssemblyCanvasContent::keyPressEvent(QKeyEvent *event)
{
    // The same test as for the shortcut override, so that the keys claimed there are the keys
    // acted on here. Anything left goes to the base class.
    if (!isCanvasKey(*event) || !handleKey(*event))
        QWidget::keyPressEvent(event);
}

bool WritingAssemblyCanvasContent::handleKey(const QKeyEvent &event)
{
    if (m_tiles.isEmpty())
        return false;
    if (!m_view.selectedItemID || !tile(*m_view.selectedItemID)) {
        // The canvas got the keyboard some other way (its window came
        // forward, a click on the grid): the first key picks a card.
        selectByKeyboard(itemIDsInReadingOrder().first());
        return true;
    }
    // A copy, because removeItem() and refresh() clear the member it comes from.
    const QString itemID = *m_view.selectedItemID;
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    // In canvas units and so independent of the zoom on the board: 10 units are 5 pixels at zoom
    // 0.5.
    const double step = event.modifiers().testFlag(Qt::ShiftModifier) ? keyboardLongStep : keyboardStep;
    const QList<QString> &order = itemIDsInReadingOrder();
    // Always found, as the reading order holds each shown tile and the selected one was just
    // checked.
    const qsizetype at = order.indexOf(itemID);
    switch (event.key()) {
    case Qt::Key_Up:
        if (control) {
            // At the first or last card Control with an arrow does nothing, yet the key counts as
            // used and does not travel on. The id is copied into the argument before the
            // selection's refresh drops the list it came from.
            if (at > 0)
                selectByKeyboard(order.at(at - 1));
        } else {
            moveSelectedBy(QPointF(0, -step));
        }
        return true;
    case Qt::Key_Down:
        if (control) {
            if (at + 1 < order.size())
                selectByKeyboard(order.at(at + 1));
        } else {
            moveSelectedBy(QPointF(0, step));
        }
        return true;
    case Qt::Key_Left:
        if (control)
            changeActiveBoard([&](WritingAssemblyBoard &board) { return board.liftOut(itemID, writingAssemblyCardSize); });
        else
            moveSelectedBy(QPointF(-step, 0));
        revealSelection();
        return true;
    case Qt::Key_Right:
        if (control)
            changeActiveBoard([&](WritingAssemblyBoard &board) {
                return board.nestUnderPreviousSibling(itemID, writingAssemblyCardSize);
            });
        else
            moveSelectedBy(QPointF(step, 0));
        revealSelection();
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        // The keyboard stays on the board: on the card that came after the
        // removed one, else the one before.
        const std::optional<QString> next = at + 1 < order.size() ? std::optional(order.at(at + 1))
            : at > 0                                              ? std::optional(order.at(at - 1))
                                                                  : std::nullopt;
        // The neighbour was picked and copied before this, because removing may refresh the canvas
        // and end the order it came from. With A, B, C, removing B goes on to C, removing C to B,
        // and removing a lone card leaves no selection.
        removeItem(itemID);
        selectByKeyboard(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: openSource(itemID); return true;
    case Qt::Key_Space: pressPart(itemID, Part::details); return true;
    default: return false;
    }
}

// Selects first, so that scrolling and the focus report work on the refreshed tiles. Without an id
// it only clears the selection.
void WritingAssemblyCanvasContent::selectByKeyboard(const std::optional<QString> &itemID)
{
    setSelectedItemID(itemID);
    if (itemID) {
        revealSelection();
        WritingAssemblyCanvasAccessible::tileFocused(this, *itemID);
    }
}

void WritingAssemblyCanvasContent::moveSelectedBy(QPointF offset)
{
    // The caller must have made sure that a card is selected. The id is copied, as the change may
    // refresh the canvas.
    const QString itemID = *m_view.selectedItemID;
    changeActiveBoard([&](WritingAssemblyBoard &board) {
        const auto item = std::find_if(board.items.cbegin(), board.items.cend(),
                                       [&](const WritingAssemblyItem &candidate) { return candidate.id == itemID; });
        if (item == board.items.cend())
            return false;
        // The card's centre stays on the canvas.
        const QSizeF half = writingAssemblyCardSize / 2;
        const QPointF target = item->position + offset;
        // A card 100 wide on a canvas 500 wide keeps its centre between 50 and 450. The inner
        // maximum is for a canvas narrower than the card: at 60 the upper bound would be 10, below
        // the lower one, which std::clamp does not permit, so both become 50.
        const QPointF kept(std::clamp(target.x(), half.width(), std::max(half.width(), m_canvasSize.width() - half.width())),
                           std::clamp(target.y(), half.height(),
                                      std::max(half.height(), m_canvasSize.height() - half.height())));
        // Already against the edge: reporting no change spares a save.
        if (kept == item->position)
            return false;
        board.moveItem(itemID, kept);
        return true;
    });
}

// The function given returns whether it changed the board, and only then is the state saved.
// Without an active board it is not called at all.
void WritingAssemblyCanvasContent::changeActiveBoard(const std::function<bool(WritingAssemblyBoard &)> &change)
{
    bool changed = false;
    m_session.updateState([&](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            changed = change(state.boards[*index]);
    });
    if (changed)
        m_session.saveState();
}

void WritingAssemblyCanvasContent::revealSelection()
{
    if (!m_view.selectedItemID)
        return;
    const WritingAssemblyCanvasTile *selected = tile(*m_view.selectedItemID);
    // A scroll area's widget is a child of its viewport, so the scroll area is two levels up. A
    // canvas placed anywhere else is simply not scrolled.
    QWidget *viewport = parentWidget();
    auto *scroll = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    if (!selected || !scroll)
        return;
    const QRect area = focusRingArea(*selected);
    // ensureVisible() takes a point and margins around it, so half the ring's size is added to
    // show the whole tile with 8 points to spare. A 346 x 48 ring gives margins of 181 and 32.
    scroll->ensureVisible(area.center().x(), area.center().y(), area.width() / 2 + 8, area.height() / 2 + 8);
}

} // namespace sarvinel
