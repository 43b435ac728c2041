/*
 * Shows the picture that follows a workspace drag: a pool card, or a tile together with its
 * subtree. `setDragSession` is given each state of the drag and moves the widget; `renderPicture`
 * draws into a pixmap only when the source, the frame size, the board or the cards change.
 * `paintEvent` then lays that pixmap over shadows drawn from `m_shapes`, which are recorded along
 * with the picture and share its coordinates.
 */
#include "assembly/views/WritingAssemblyDragAvatarView.h"

#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasTile.h"
#include "assembly/views/WritingAssemblyPoolCardView.h"
#include "assembly/views/WritingAssemblyWorkspaceDrag.h"

#include <QLayout>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr double avatarOpacity = 0.94;

// Draws a widget that is never shown into the painter at `target`.
void renderInto(QPainter &painter, QWidget &widget, const QRectF &target)
{
    // A widget that is never shown gets no polish or layout pass of its own, so both are done by
    // hand before rendering.
    widget.ensurePolished();
    widget.resize(target.size().toSize());
    if (widget.layout())
        widget.layout()->activate();
    // Only `DrawChildren` is passed, so the window background is not filled in and the picture
    // stays transparent around the card.
    widget.render(&painter, target.topLeft().toPoint(), QRegion(), QWidget::DrawChildren);
}

} // namespace

// Gives the dragged item and its descendants as rectangles relative to the top left corner of
// their common bounds. With a zoom of 0.5 and a tile of 80 x 40, an item at (200, 100) is centred
// on (100, 50) and its rectangle starts at (60, 30); if it is alone, it is then moved to (0, 0).
// An id that the board does not hold gives an empty list.
QList<WritingAssemblyDragAvatarView::TilePlacement>
WritingAssemblyDragAvatarView::subtreePlacements(const WritingAssemblyBoard &board, const QString &itemID,
                                                 double zoomScale)
{
    QSet<QString> ids{itemID};
    for (const QString &id : board.descendantIDs(itemID))
        ids.insert(id);
    const QSizeF size = WritingAssemblyCanvasTile::tileSize(zoomScale);
    QList<TilePlacement> placements;
    QRectF bounds;
    for (const WritingAssemblyOutlineRow &row : board.outlineRows()) {
        if (!ids.contains(row.item.id))
            continue;
        const QPointF center = row.item.position * zoomScale;
        const QRectF rect(center - QPointF(size.width() / 2, size.height() / 2), size);
        // Must come before the append: the empty list marks the first rectangle.
        bounds = placements.isEmpty() ? rect : bounds.united(rect);
        placements.append({row.item.id, rect, row.depth});
    }
    for (TilePlacement &placement : placements)
        placement.rect.translate(-bounds.topLeft());
    // Later tiles are painted over earlier ones, so deeper items lie on top; the stable sort keeps
    // the outline order within one depth.
    std::stable_sort(placements.begin(), placements.end(),
                     [](const TilePlacement &a, const TilePlacement &b) { return a.depth < b.depth; });
    return placements;
}

WritingAssemblyDragAvatarView::WritingAssemblyDragAvatarView(WritingAssemblySession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("writingAssembly.dragAvatar"));
    // The widget lies under the pointer during a drag, so mouse events must pass through to what
    // is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // The picture follows the board and the cards while the drag lasts.
    const auto rerender = [this] {
        if (m_drag) {
            renderPicture();
            update();
        }
    };
    connect(&m_session, &WritingAssemblySession::stateChanged, this, rerender);
    connect(&m_session, &WritingAssemblySession::vaultIndexChanged, this, rerender);
}

void WritingAssemblyDragAvatarView::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    // Compared before `m_drag` is overwritten. A mere move keeps source and size, so the existing
    // picture is reused and only the geometry changes.
    const bool sameSource = m_drag && drag && m_drag->source == drag->source
                            && m_drag->avatarFrame.size() == drag->avatarFrame.size();
    m_drag = drag;
    if (!drag) {
        m_picture = QPixmap();
        m_shapes.clear();
        hide();
        return;
    }
    // `renderPicture` reads `m_drag`, so this has to follow the assignment.
    if (!sameSource)
        renderPicture();
    const QPointF center = dragAvatarCenter(*drag);
    const QSizeF size = drag->avatarFrame.size();
    const QRect frame = QRectF(center - QPointF(size.width() / 2, size.height() / 2), size).toAlignedRect();
    // The widget is larger than the frame by the shadow margin on each side, for shadows would be
    // cut at its edge; `paintEvent` shifts by the same margin. A frame of 160 x 100 centred on
    // (300, 200) starts at (220, 150) before the margin is added.
    setGeometry(frame.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    show();
    raise();
    update();
}

void WritingAssemblyDragAvatarView::renderPicture()
{
    // Cleared first, so that each early return below leaves a null picture, for which `paintEvent`
    // draws nothing.
    m_picture = QPixmap();
    m_shapes.clear();
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (!m_drag || !board)
        return;
    const QSize frame = m_drag->avatarFrame.size().toSize();
    if (frame.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The pixmap has device pixels but is painted in logical units: a frame of 160 x 100 at a
    // ratio of 2 gets 320 x 200 pixels.
    QPixmap picture(frame * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    if (m_drag->source.kind == WritingAssemblyWorkspaceDragSource::Kind::poolReference) {
        const auto reference = std::find_if(board->pool.cbegin(), board->pool.cend(), [this](const auto &candidate) {
            return candidate.id() == m_drag->source.key;
        });
        if (reference == board->pool.cend())
            return;
        // The chip has no parent to inherit from, so it is given this widget's palette.
        WritingAssemblyPoolCardView chip(*reference);
        chip.setPalette(palette());
        renderInto(painter, chip, QRectF(QPointF(0, 0), QSizeF(frame)));
        m_shapes.append(QRectF(QPointF(0, 0), QSizeF(frame)));
    } else {
        const double zoom = board->zoomScale;
        const QList<TilePlacement> placements = subtreePlacements(*board, m_drag->source.key, zoom);
        if (placements.isEmpty())
            return;
        QRectF bounds;
        for (const TilePlacement &placement : placements)
            bounds = bounds.isNull() ? placement.rect : bounds.united(placement.rect);
        // The subtree is centred in the frame.
        const QPointF offset((frame.width() - bounds.width()) / 2, (frame.height() - bounds.height()) / 2);
        // Children are counted over the whole board in one pass. The pointers in `byID` refer to
        // the local copy `board`, which must stay unchanged while they are in use. The lookup
        // below is not checked for null, as the placements come from the same board.
        QHash<QString, int> childCounts;
        QHash<QString, const WritingAssemblyItem *> byID;
        for (const WritingAssemblyItem &item : board->items) {
            byID.insert(item.id, &item);
            if (item.parentItemID)
                ++childCounts[*item.parentItemID];
        }
        const WritingAssemblyCanvasTilePainter tiles(font(), palette(), ratio);
        for (const TilePlacement &placement : placements) {
            const WritingAssemblyItem &item = *byID.value(placement.itemID);
            WritingAssemblyCanvasTile tile;
            tile.item = item;
            // Looked up at each drawing, so a card changed during the drag shows its new content.
            tile.card = placedCardForAssemblyReference(item.cardReference, m_session.vaultIndex());
            tile.zoomScale = zoom;
            tile.childCount = childCounts.value(item.id);
            const QRectF target = placement.rect.translated(offset);
            // The tile is painted on whole pixels, while its shadow shape keeps the exact
            // rectangle.
            tile.frame = target.toRect();
            painter.save();
            painter.translate(tile.frame.topLeft());
            tiles.paint(painter, tile, WritingAssemblyCanvasTile::Style::dragTile);
            painter.restore();
            m_shapes.append(target);
        }
    }
    // Painting has to end before the pixmap is shared with `m_picture`.
    painter.end();
    m_picture = picture;
}

void WritingAssemblyDragAvatarView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(shadowMargin, shadowMargin);
    for (const QRectF &shape : std::as_const(m_shapes))
        WritingAssemblyCanvasTile::paintShadow(painter, shape, 0.18, 10, 4);
    // Set after the shadows, so the opacity applies to the picture alone.
    painter.setOpacity(avatarOpacity);
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace sarvinel
