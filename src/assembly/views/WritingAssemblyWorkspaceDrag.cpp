/*
 * Works out a drag between the card pool and the canvas, from the avatar's first frame to the
 * change the drop makes. beginWorkspaceDrag measures the source once and keeps the result in the
 * session; later steps derive the moved position from that start frame and the pointer. Pointer,
 * avatar and measured frames share the workspace root's coordinates, and canvasDropPoint turns
 * them into canvas units by taking off the content's origin and dividing by the zoom. The attach
 * preview and the real drop use that same conversion with the same card size and overlap, so both
 * judge a given pointer position alike.
 */
#include "assembly/views/WritingAssemblyWorkspaceDrag.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "model/CardKinds.h"

#include <QSet>

#include <algorithm>

namespace sarvinel {

namespace {

using Element = WritingAssemblyWorkspaceMeasuredElement;

// The pointer leads into the board passed in, so it holds only while that board lives and its
// items are not changed. The callers here keep their board in a local for that reason.
const WritingAssemblyItem *findItem(const WritingAssemblyBoard &board, const QString &itemID)
{
    const auto found = std::find_if(board.items.cbegin(), board.items.cend(),
                                    [&](const WritingAssemblyItem &item) { return item.id == itemID; });
    return found == board.items.cend() ? nullptr : &*found;
}

QSizeF halfSize(const QRectF &rect)
{
    return QSizeF(rect.width() / 2, rect.height() / 2);
}

// An item's position is its card's centre in canvas units, so the centre on screen is content
// origin + zoom * position. With the content at x 300, zoom 0.5 and the item at 400 the centre is
// at 500; an avatar starting at 440 gives an offset of 60. The centre need not be the avatar's
// middle, since the avatar of a canvas item also spans its subtree.
QSizeF dragSourceCenterOffset(const WritingAssemblyWorkspaceDragSource &source, const QRectF &avatarFrame,
                              const WritingAssemblyState &state,
                              const WritingAssemblyWorkspaceFrameRegistry &registry)
{
    // A pool avatar is a single card, so its middle is the card's centre.
    if (source.kind == WritingAssemblyWorkspaceDragSource::Kind::poolReference)
        return halfSize(avatarFrame);
    const std::optional<WritingAssemblyBoard> board = state.activeBoard();
    const std::optional<QRectF> content = registry.frame(Element::canvasContent());
    const WritingAssemblyItem *item = board ? findItem(*board, source.key) : nullptr;
    if (!content || !item)
        return halfSize(avatarFrame);
    const double zoom = board->zoomScale;
    return QSizeF(content->x() + zoom * item->position.x() - avatarFrame.x(),
                  content->y() + zoom * item->position.y() - avatarFrame.y());
}

} // namespace

std::optional<WritingAssemblyCardReference> activePoolReference(const WritingAssemblyState &state,
                                                                const QString &key)
{
    const std::optional<WritingAssemblyBoard> board = state.activeBoard();
    if (!board)
        return std::nullopt;
    const auto found = std::find_if(board->pool.cbegin(), board->pool.cend(),
                                    [&](const WritingAssemblyCardReference &pooled) { return pooled.id() == key; });
    return found == board->pool.cend() ? std::nullopt : std::optional<WritingAssemblyCardReference>(*found);
}

std::optional<WritingAssemblyCardReference> draggedPoolReferenceNow(const WritingAssemblyCardReference &dragged,
                                                                    const WritingAssemblyState &state,
                                                                    const VaultIndex &index)
{
    // The unchanged key is tried first, so the index is consulted only when the pool has lost that
    // key.
    if (std::optional<WritingAssemblyCardReference> same = activePoolReference(state, dragged.id()))
        return same;
    const ZettelCard *card = placedCardForAssemblyReference(dragged, index);
    return card ? activePoolReference(state, WritingAssemblyCardReference::make(*card).id()) : std::nullopt;
}

std::optional<QRectF> canvasItemDragFrame(const WritingAssemblyState &state, const QString &itemID,
                                          const WritingAssemblyWorkspaceFrameRegistry &registry)
{
    const std::optional<WritingAssemblyBoard> board = state.activeBoard();
    const std::optional<QRectF> content = registry.frame(Element::canvasContent());
    if (!board || !content || !findItem(*board, itemID))
        return std::nullopt;
    // The item itself goes in first, because the frame has to cover it even when it has no
    // descendants.
    QSet<QString> subtree{itemID};
    for (const QString &id : board->descendantIDs(itemID))
        subtree.insert(id);
    QList<WritingAssemblyItem> dragged;
    for (const WritingAssemblyItem &item : board->items) {
        if (subtree.contains(item.id))
            dragged.append(item);
    }
    return itemsFrameInWorkspace(dragged, *content, board->zoomScale, writingAssemblyCardSize);
}

std::optional<WritingAssemblyWorkspaceDragSession>
beginWorkspaceDrag(const WritingAssemblyWorkspaceDragSource &source, QPointF location,
                   const WritingAssemblyState &state, const WritingAssemblyWorkspaceFrameRegistry &registry)
{
    // A pool card is measured from its live widget, a canvas item from the board's data. Either
    // way a missing frame means that no drag begins.
    const std::optional<QRectF> avatarFrame = source.kind == WritingAssemblyWorkspaceDragSource::Kind::poolReference
        ? registry.frame(Element::poolCard(source.key))
        : canvasItemDragFrame(state, source.key, registry);
    if (!avatarFrame)
        return std::nullopt;
    // Start and current location begin equal, so the avatar first stands exactly on its source.
    return WritingAssemblyWorkspaceDragSession{
        source, *avatarFrame, dragSourceCenterOffset(source, *avatarFrame, state, registry), location, location};
}

// For a canvas item the pointer's grip on the avatar is taken off and the centre offset added.
// Going on with avatar x 440, offset 60, content x 300 and zoom 0.5: a grab at 450 moved to 550
// gives 550 - 10 + 60 = 600, and (600 - 300) / 0.5 = 600 canvas units. That is the old 400 plus
// 100 pixels at half zoom.
QPointF canvasDropPoint(const WritingAssemblyWorkspaceDragSession &drag, QPointF location, const QRectF &contentFrame,
                        const std::optional<WritingAssemblyBoard> &activeBoard)
{
    // The floor of 0.01 keeps the division below from meeting a zero or negative zoom.
    const double zoom = activeBoard ? std::max(activeBoard->zoomScale, 0.01) : 1.0;
    QPointF reference = location;
    if (drag.source.kind == WritingAssemblyWorkspaceDragSource::Kind::canvasItem) {
        const QPointF start = drag.startLocation;
        const QRectF avatar = drag.avatarFrame;
        reference = QPointF(location.x() - (start.x() - avatar.x()) + drag.sourceItemCenterOffset.width(),
                            location.y() - (start.y() - avatar.y()) + drag.sourceItemCenterOffset.height());
    }
    return QPointF((reference.x() - contentFrame.x()) / zoom, (reference.y() - contentFrame.y()) / zoom);
}

// The result says that a zone took the drop, not that a board changed: it is true even when there
// is no active board or the pool key is no longer found. It is false outside both zones, for a
// pool card let go over the pool, and for the canvas without a measured content frame.
bool applyWorkspaceDrop(WritingAssemblyState &state, const WritingAssemblyWorkspaceDragSession &drag,
                        QPointF location, const WritingAssemblyWorkspaceFrameRegistry &registry)
{
    const WritingAssemblyDropZone zone =
        workspaceDropZone(location, registry.frame(Element::poolPane()), registry.frame(Element::canvasPane()));
    const std::optional<qsizetype> boardIndex = state.activeBoardIndex();
    const bool isCanvasItem = drag.source.kind == WritingAssemblyWorkspaceDragSource::Kind::canvasItem;
    if (zone == WritingAssemblyDropZone::canvas) {
        const std::optional<QRectF> content = registry.frame(Element::canvasContent());
        if (!content)
            return false;
        const QPointF point = canvasDropPoint(drag, location, *content, state.activeBoard());
        if (boardIndex) {
            WritingAssemblyBoard &board = state.boards[*boardIndex];
            if (isCanvasItem) {
                // The move comes before settling, because settling is given no point and starts
                // from where the item stands.
                board.moveItem(drag.source.key, point);
                board.settleDroppedItem(drag.source.key, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
            } else if (const auto placed = board.placePoolReference(drag.source.key, point, std::nullopt)) {
                // Settling needs the id of the new item, not the pool key that the drag carries.
                board.settleDroppedItem(placed->id, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
            }
        }
        return true;
    }
    if (zone == WritingAssemblyDropZone::pool && isCanvasItem) {
        if (boardIndex)
            state.boards[*boardIndex].returnItemToPool(drag.source.key);
        return true;
    }
    return false;
}

std::optional<QString> attachPreviewTargetID(const std::optional<WritingAssemblyWorkspaceDragSession> &drag,
                                             const WritingAssemblyState &state,
                                             const WritingAssemblyWorkspaceFrameRegistry &registry)
{
    if (!drag)
        return std::nullopt;
    const std::optional<QRectF> content = registry.frame(Element::canvasContent());
    if (!content)
        return std::nullopt;
    const WritingAssemblyDropZone zone = workspaceDropZone(drag->currentLocation, registry.frame(Element::poolPane()),
                                                           registry.frame(Element::canvasPane()));
    if (zone != WritingAssemblyDropZone::canvas)
        return std::nullopt;
    // A local copy, so the trial changes below never reach the state.
    std::optional<WritingAssemblyBoard> board = state.activeBoard();
    if (!board)
        return std::nullopt;
    const QPointF point = canvasDropPoint(*drag, drag->currentLocation, *content, board);
    if (drag->source.kind == WritingAssemblyWorkspaceDragSource::Kind::canvasItem) {
        board->moveItem(drag->source.key, point);
        return board->attachTargetID(drag->source.key, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
    }
    const std::optional<WritingAssemblyCardReference> reference = activePoolReference(state, drag->source.key);
    if (!reference)
        return std::nullopt;
    const QString previewID = QStringLiteral("preview-") + drag->source.key;
    board->items.append(WritingAssemblyItem{previewID, *reference, point, std::nullopt, 0});
    return board->attachTargetID(previewID, writingAssemblyCardSize, writingAssemblyMinimumOverlap);
}

// With an avatar at x 440 and 120 wide, grabbed at 450 and now at 550, the centre is 550 - 10 + 60
// = 600.
QPointF dragAvatarCenter(const WritingAssemblyWorkspaceDragSession &drag)
{
    const QRectF &avatar = drag.avatarFrame;
    return QPointF(drag.currentLocation.x() - (drag.startLocation.x() - avatar.x()) + avatar.width() / 2,
                   drag.currentLocation.y() - (drag.startLocation.y() - avatar.y()) + avatar.height() / 2);
}

} // namespace sarvinel
