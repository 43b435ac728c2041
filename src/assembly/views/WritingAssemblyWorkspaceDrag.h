#pragma once

#include "assembly/WritingAssemblyState.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace sarvinel {

class VaultIndex;

// The rules of a drag in the workspace, over the state and the measured
// frames; the workspace view keeps the session and redraws.

// The reference with the identity key in the active board's pool, if any.
std::optional<WritingAssemblyCardReference> activePoolReference(const WritingAssemblyState &state,
                                                                const QString &key);

// The dragged pool card as the active board's pool holds it now, given its
// reference as the pool held it before: the reference with the same key
// while there is one, else the one a refresh of the vault made of it,
// found in the index as the refresh finds it (a card whose file gained a
// UUID changes its key). None when the pool holds neither.
std::optional<WritingAssemblyCardReference> draggedPoolReferenceNow(const WritingAssemblyCardReference &dragged,
                                                                    const WritingAssemblyState &state,
                                                                    const VaultIndex &index);

// The avatar frame of a canvas item: the cards of the item and its subtree
// as the canvas shows them now; none without the board, the canvas content
// frame or the item.
std::optional<QRectF> canvasItemDragFrame(const WritingAssemblyState &state, const QString &itemID,
                                          const WritingAssemblyWorkspaceFrameRegistry &registry);

// The drag that begins with the source at the location, or none when the
// source cannot be measured.
std::optional<WritingAssemblyWorkspaceDragSession>
beginWorkspaceDrag(const WritingAssemblyWorkspaceDragSource &source, QPointF location,
                   const WritingAssemblyState &state, const WritingAssemblyWorkspaceFrameRegistry &registry);

// Where the dragged card's centre lands in canvas units when the pointer is
// at `location` and the canvas content lies at `contentFrame`: under the
// pointer for a pool card, at its own moved centre for a canvas item.
QPointF canvasDropPoint(const WritingAssemblyWorkspaceDragSession &drag, QPointF location, const QRectF &contentFrame,
                        const std::optional<WritingAssemblyBoard> &activeBoard);

// Applies the drop of the drag at the location to the active board: places
// or moves onto the canvas and settles, or returns a canvas item to the
// pool. Returns whether the state is to be saved.
bool applyWorkspaceDrop(WritingAssemblyState &state, const WritingAssemblyWorkspaceDragSession &drag,
                        QPointF location, const WritingAssemblyWorkspaceFrameRegistry &registry);

// The card the dragged card would be attached to if dropped now, worked out
// on a copy of the active board.
std::optional<QString> attachPreviewTargetID(const std::optional<WritingAssemblyWorkspaceDragSession> &drag,
                                             const WritingAssemblyState &state,
                                             const WritingAssemblyWorkspaceFrameRegistry &registry);

// Where the avatar's centre stands: it keeps the offset between pointer and
// avatar that the drag began with.
QPointF dragAvatarCenter(const WritingAssemblyWorkspaceDragSession &drag);

} // namespace sarvinel
