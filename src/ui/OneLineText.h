#pragma once

#include <QFontMetrics>
#include <QString>

namespace sarvinel {

// A vault text as a one-line row draws it, and as a row that wraps it at
// its own width lays it out: every line end (U+000A to U+000D, U+0085,
// U+2028, U+2029) and every tab becomes one blank. Qt draws a line or
// paragraph separator as a break even in a single line, clipping both
// halves, draws NEL and VT as boxes, and measures a tab as a tab stop but
// draws it as a blank. A blank in their place keeps every word of the text
// in the row, at the width it is measured by. A text with none of them is
// returned itself.
QString oneLineText(const QString &text);

// oneLineText(text), ending in "…" where it is wider than `width` in the
// font of `metrics`: measured as it is drawn, so that a tab does not cut a
// long title several words early.
QString elidedOneLine(const QFontMetrics &metrics, const QString &text, int width);

} // namespace sarvinel
