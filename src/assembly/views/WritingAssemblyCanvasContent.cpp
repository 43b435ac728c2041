#include "assembly/views/WritingAssemblyCanvasContent.h"

#include "assembly/BoardForest.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasCardView.h"
#include "assembly/views/WritingAssemblyGridBackground.h"
#include "ui/ViewPalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sarvinel {

namespace {

// Under the grid: a light grey-blue in a light palette, the window colour
// darkened in a dark one.
QColor canvasBackground(const QPalette &palette)
{
    if (ViewPalette::isDark(palette))
        return palette.color(QPalette::Window).darker(125);
    return QColor::fromRgbF(0.925f, 0.932f, 0.942f);
}

} // namespace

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

QList<int> writingAssemblyTileZOrders(const WritingAssemblyBoard &board, const QSet<QString> &draggedIDs)
{
    const BoardForest forest(board.items);
    const QList<qsizetype> siblingPositions = forest.siblingPositions();
    QList<int> orders;
    orders.reserve(board.items.size());
    for (qsizetype index = 0; index < board.items.size(); ++index) {
        const QString &id = board.items.at(index).id;
        const int depth = forest.ancestry(id).steps;
        orders.append(draggedIDs.contains(id) ? depth + 1100
                                              : depth * 100 + 10 + int(siblingPositions.at(index)));
    }
    return orders;
}

WritingAssemblyCanvasContent::WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                                           WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_canvasSize(canvasSize)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("writingAssembly.canvas.content"));
    setAccessibleName(tr("Canvas"));
    refresh();
}

double WritingAssemblyCanvasContent::zoom() const
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    return board ? board->zoomScale : 1.0;
}

QRectF WritingAssemblyCanvasContent::cardRect(const WritingAssemblyItem &item) const
{
    const double z = zoom();
    const QSizeF size = WritingAssemblyCanvasCardView::tileSize(z);
    return QRectF(QPointF(z * item.position.x() - size.width() / 2, z * item.position.y() - size.height() / 2), size);
}

std::optional<QString> WritingAssemblyCanvasContent::itemAt(QPointF point) const
{
    for (auto tile = m_stack.crbegin(); tile != m_stack.crend(); ++tile) {
        if ((*tile)->geometry().contains(point.toPoint()))
            return (*tile)->content().item.id;
    }
    return std::nullopt;
}

void WritingAssemblyCanvasContent::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    // The canvas shows only which items are dragged: a pointer move of the
    // same drag changes nothing here.
    const auto source = [](const std::optional<WritingAssemblyWorkspaceDragSession> &session) {
        return session ? std::optional(session->source) : std::nullopt;
    };
    const bool sameSource = source(drag) == source(m_dragSession);
    m_dragSession = drag;
    if (!sameSource)
        refresh();
}

void WritingAssemblyCanvasContent::setAttachPreviewTargetID(const std::optional<QString> &itemID)
{
    if (m_attachPreviewTargetID == itemID)
        return;
    m_attachPreviewTargetID = itemID;
    refresh();
}

void WritingAssemblyCanvasContent::setSelectedItemID(const std::optional<QString> &itemID)
{
    if (m_selectedItemID == itemID)
        return;
    m_selectedItemID = itemID;
    refresh();
}

void WritingAssemblyCanvasContent::refresh()
{
    const double z = std::max(zoom(), 0.01);
    const QSize size(static_cast<int>(std::ceil(m_canvasSize.width() * z)),
                     static_cast<int>(std::ceil(m_canvasSize.height() * z)));
    if (size != this->size())
        setFixedSize(size);

    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    const QList<WritingAssemblyItem> items = board ? board->items : QList<WritingAssemblyItem>();
    const QSet<QString> dragged = board ? writingAssemblyDraggedItemIDs(*board, m_dragSession) : QSet<QString>();
    const QList<int> zOrders = board ? writingAssemblyTileZOrders(*board, dragged) : QList<int>();
    QHash<QString, int> childCounts;
    for (const WritingAssemblyItem &item : items) {
        if (item.parentItemID)
            ++childCounts[*item.parentItemID];
    }

    QHash<QString, WritingAssemblyCanvasCardView *> kept;
    QList<std::pair<int, WritingAssemblyCanvasCardView *>> stack;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const WritingAssemblyItem &item = items.at(index);
        if (kept.contains(item.id))
            continue;
        WritingAssemblyCanvasCardView *tile = m_tiles.take(item.id);
        if (!tile) {
            const QString id = item.id;
            WritingAssemblyCanvasCardActions actions;
            actions.select = [this, id] { setSelectedItemID(id); };
            actions.openSource = [this, id] { openSource(id); };
            actions.remove = [this, id] { removeItem(id); };
            actions.drag = m_callbacks;
            tile = new WritingAssemblyCanvasCardView(WritingAssemblyCanvasCardView::Style::canvas, std::move(actions),
                                                     this);
        }
        WritingAssemblyCanvasCardView::Content content;
        content.item = item;
        content.card = cardForAssemblyReference(item.cardReference, m_session.vaultIndex());
        content.zoomScale = z;
        content.childCount = childCounts.value(item.id);
        content.isSelected = m_selectedItemID == item.id;
        content.isAttachPreviewTarget = m_attachPreviewTargetID == item.id;
        content.isHiddenForDrag = dragged.contains(item.id);
        tile->setContent(content);
        tile->setGeometry(cardRect(item).toRect());
        tile->show();
        kept.insert(item.id, tile);
        stack.append({zOrders.at(index), tile});
    }
    // Tiles of items that left the board go; one still holding the mouse
    // (its drag ends in this change) is deleted once the event is over.
    for (WritingAssemblyCanvasCardView *gone : std::as_const(m_tiles)) {
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = kept;
    std::stable_sort(stack.begin(), stack.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<WritingAssemblyCanvasCardView *> ordered;
    ordered.reserve(stack.size());
    for (const auto &[order, tile] : stack)
        ordered.append(tile);
    // Raising a tile moves it in the list of children: only a changed order
    // is stacked again, from the first tile out of place.
    qsizetype firstMoved = 0;
    while (firstMoved < ordered.size() && firstMoved < m_stack.size() && ordered.at(firstMoved) == m_stack.at(firstMoved))
        ++firstMoved;
    for (qsizetype index = firstMoved; index < ordered.size(); ++index)
        ordered.at(index)->raise();
    m_stack = std::move(ordered);
    update();
}

void WritingAssemblyCanvasContent::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), canvasBackground(palette()));
    WritingAssemblyGridBackground::paint(painter, palette(), QSizeF(size()), zoom());
    // Only the tile's background casts a shadow, so it is drawn here, under
    // the tiles; only the shadows that reach the area being painted.
    constexpr double blur = 4, offsetY = 2;
    const QRectF exposed = QRectF(event->rect()).adjusted(-blur, -blur - offsetY, blur, blur);
    for (const WritingAssemblyCanvasCardView *tile : std::as_const(m_stack)) {
        const QRectF frame(tile->geometry());
        if (!tile->content().isHiddenForDrag && frame.intersects(exposed))
            WritingAssemblyCanvasCardView::paintShadow(painter, frame, tile->shadowOpacity(), blur, offsetY);
    }
}

void WritingAssemblyCanvasContent::mousePressEvent(QMouseEvent *event)
{
    // Tiles take their own clicks: this one fell on the grid.
    setSelectedItemID(std::nullopt);
    QWidget::mousePressEvent(event);
}

void WritingAssemblyCanvasContent::openSource(const QString &itemID)
{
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
    if (!m_session.state().activeBoardIndex())
        return;
    if (m_selectedItemID == itemID)
        m_selectedItemID.reset();
    m_session.updateState([&](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            state.boards[*index].removeItem(itemID);
    });
    m_session.saveState();
}

} // namespace sarvinel
