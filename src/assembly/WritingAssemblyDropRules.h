#pragma once

#include "assembly/WritingAssemblyBoard.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace sarvinel {

// The card size and overlap the workspace passes to every drop rule.
inline constexpr QSizeF writingAssemblyCardSize{340, 42};
inline constexpr double writingAssemblyMinimumOverlap = 0.25;

// The share of the smaller rectangle that the two rectangles have in
// common, from 0 to 1; 0 when they only touch or one has no area.
double overlapRatio(const QRectF &a, const QRectF &b);

// Which pane of the workspace a point falls in. The pool is tested first; a
// frame contains its left and top edges, not its right and bottom ones.
enum class WritingAssemblyDropZone { pool, canvas, none };
WritingAssemblyDropZone workspaceDropZone(QPointF point, const std::optional<QRectF> &poolPaneFrame,
                                          const std::optional<QRectF> &canvasPaneFrame);

// The rectangle that the items' cards cover in the workspace when the
// canvas content lies at `contentFrame` and is drawn at `zoomScale`; none
// for no items.
std::optional<QRectF> itemsFrameInWorkspace(const QList<WritingAssemblyItem> &items, const QRectF &contentFrame,
                                            double zoomScale, QSizeF cardSize);

} // namespace sarvinel
