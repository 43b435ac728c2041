#pragma once

#include <QtGlobal>

class QPlainTextEdit;

namespace sarvinel {

// The height a plain-text view's text takes when laid out `width` pixels
// wide, document margins included, with the formats its blocks carry.
qreal fittedTextHeight(const QPlainTextEdit &view, qreal width);

} // namespace sarvinel
