#pragma once

#include "card/CardMarkdownPresentation.h"

#include <QList>
#include <QString>
#include <QTextLayout>

namespace sarvinel {

// The formats of one line, in line-relative UTF-16 positions, sorted and
// not overlapping.
using LineFormats = QList<QTextLayout::FormatRange>;

// Cuts the spans of a body into the lines that a plain-text document holds
// as blocks (the body split at line feeds) and composes, character by
// character, the spans that overlap in span order: a later span replaces
// the properties it sets and keeps the others. A line without spans has an
// empty list. The result holds one entry per line.
QList<LineFormats> formatsByLine(const QString &text, const QList<CardMarkdownPresentation::Span> &spans);

} // namespace sarvinel
