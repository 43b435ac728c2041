#pragma once

#include <QSizeF>
#include <QString>

namespace sarvinel {

struct WritingAssemblyBoard;
struct WritingAssemblyState;

// What the canvas toolbar does to the active board's zoom and layout. Every
// zoom it sets lies in [minimumZoom, maximumZoom].
namespace WritingAssemblyCanvasZoom {

inline constexpr double minimumZoom = 0.28;
inline constexpr double maximumZoom = 1.15;
inline constexpr double zoomStep = 0.12;
// Points kept free on each side of the visible area by a fit.
inline constexpr double fitMargin = 44;

double clampZoom(double zoom);
// The zoom in force: the active board's, 1 without one.
double zoomInForce(const WritingAssemblyState &state);
// Adds `step` to the active board's zoom, clamped; nothing without a board.
void stepZoom(WritingAssemblyState &state, double step);
// Zooms the board so that all its cards fill `viewport` less the margin on
// each side, and moves them so that their bounds start `fitMargin` points
// from the canvas's top-left corner on screen. Nothing for an empty board.
void fit(WritingAssemblyBoard &board, QSizeF viewport);
// Lays every tree out afresh in one column, then fits.
void organize(WritingAssemblyBoard &board, QSizeF viewport);
// "88 percent": the zoom as a whole percentage, truncated.
QString percentText(double zoom);

} // namespace WritingAssemblyCanvasZoom
} // namespace sarvinel
