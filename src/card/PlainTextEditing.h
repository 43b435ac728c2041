#pragma once

#include "platform/TextRange.h"

#include <QString>

class QTextDocument;

namespace sarvinel {

// The text of a plain-text document as a card body holds it: blocks joined
// by line feeds, every other character as stored. (`toPlainText` would also
// turn no-break spaces into plain blanks and line separators into line
// feeds, which a later save would write into the card.)
QString documentText(const QTextDocument &document);

// Whether a plain-text document given this text holds it as written, so that
// `documentText` would give it back unchanged: true unless it has a
// character the document takes for a block break of its own (a carriage
// return, a paragraph separator, a frame mark).
bool isKeptAsWritten(QStringView text);

// Where the two texts differ: the length of their common start, and the
// lengths of the differing middle in each. The common end is what follows.
struct TextDifference {
    qsizetype prefixLength = 0;
    qsizetype removedLength = 0;
    qsizetype insertedLength = 0;
};
TextDifference textDifference(const QString &before, const QString &after);

// Makes the document hold `after` (it holds `before` now) by replacing only
// the range in which the two differ, as one undoable step. Formats and the
// rest of the undo history stay.
void replaceDocumentText(QTextDocument &document, const QString &before, const QString &after);
// The same for a difference already found between the document's text and
// `after`.
void replaceDocumentText(QTextDocument &document, const TextDifference &difference, const QString &after);

// Where a caret in `before` stands in `after`: in the common start it keeps
// its offset, in the common end its distance to the end of the text, and
// inside the changed middle it keeps its offset, clamped to the new length.
qsizetype caretThroughChange(const QString &before, const QString &after, qsizetype caret);

} // namespace sarvinel
