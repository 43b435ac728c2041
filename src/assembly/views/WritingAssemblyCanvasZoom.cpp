/*
 * Computes zooms and card positions directly on the state or board it is given; saving is left to
 * the caller. Each zoom set here passes through `clampZoom`, and `organize` ends in `fit`.
 */
#include "assembly/views/WritingAssemblyCanvasZoom.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/WritingAssemblyState.h"

#include <algorithm>

#include <QCoreApplication>

namespace sarvinel::WritingAssemblyCanvasZoom {

namespace {

// Only a starting point for the arrangement: the fit that follows moves the bounds to the margin.
constexpr QPointF organizeOrigin{220, 160};
constexpr double organizeTreeGap = 84;

} // namespace

double clampZoom(double zoom)
{
    return std::min(std::max(zoom, minimumZoom), maximumZoom);
}

double zoomInForce(const WritingAssemblyState &state)
{
    const std::optional<qsizetype> index = state.activeBoardIndex();
    return index ? state.boards[*index].zoomScale : 1.0;
}

void stepZoom(WritingAssemblyState &state, double step)
{
    if (const std::optional<qsizetype> index = state.activeBoardIndex())
        state.boards[*index].zoomScale = clampZoom(state.boards[*index].zoomScale + step);
}

// For a viewport of 540 x 640 and bounds of 904 x 552, the free area is 452 x 552, the ratios are
// 0.5 and 1, and the smaller one wins. When the clamp changes the ratio, the cards may overflow or
// leave space, but still start at the margin.
void fit(WritingAssemblyBoard &board, QSizeF viewport)
{
    const std::optional<QRectF> bounds = board.itemsBoundingRect(writingAssemblyCardSize);
    if (!bounds)
        return;
    // At least 1, so a viewport smaller than the two margins cannot give a negative zoom.
    const double availableWidth = std::max(viewport.width() - 2 * fitMargin, 1.0);
    const double availableHeight = std::max(viewport.height() - 2 * fitMargin, 1.0);
    const double width = bounds->width() <= 1 ? 1 : bounds->width();
    const double height = bounds->height() <= 1 ? 1 : bounds->height();
    const double zoom = clampZoom(std::min(availableWidth / width, availableHeight / height));
    board.zoomScale = zoom;
    // Positions are unscaled, so the margin is divided by the zoom: at 0.5 the bounds start at 88,
    // which is 44 on screen.
    const QPointF shift(fitMargin / zoom - bounds->left(), fitMargin / zoom - bounds->top());
    for (WritingAssemblyItem &item : board.items)
        item.position += shift;
}

void organize(WritingAssemblyBoard &board, QSizeF viewport)
{
    board.arrangeRoots(writingAssemblyCardSize, organizeOrigin, organizeTreeGap);
    fit(board, viewport);
}

QString percentText(double zoom)
{
    return QCoreApplication::translate("WritingAssemblyCanvasToolbar", "%1 percent")
        .arg(QString::number(static_cast<long long>(zoom * 100)));
}

} // namespace sarvinel::WritingAssemblyCanvasZoom
