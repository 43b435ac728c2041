#pragma once

// Rows draw a vault text through oneLineText, and rows that wrap it at
// their own width lay it out so. Qt draws a line or paragraph separator as
// a break even in a single line, clipping both halves, draws NEL and VT as
// boxes, and measures a tab as a tab stop but draws it as a blank: a blank
// in their place keeps every word of the text in the row, at the width it
// is measured by.
#include "platform/OneLineText.h"

#include <QFontMetrics>
#include <QString>

namespace sarvinel {

// oneLineText(text), ending in "…" where it is wider than `width` in the
// font of `metrics`: measured as it is drawn, so that a tab does not cut a
// long title several words early.
QString elidedOneLine(const QFontMetrics &metrics, const QString &text, int width);

} // namespace sarvinel
