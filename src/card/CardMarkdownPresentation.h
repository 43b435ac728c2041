#pragma once

#include "model/ZettelMarkdownProfile.h"
#include "platform/TextRange.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QTextCharFormat>

namespace sarvinel {

// How a card body's Markdown looks in the text views that show it: the
// source stays as typed, and only fonts, colours, underline and strike-out
// of character ranges come from the body parser's elements.
namespace CardMarkdownPresentation {

// One assignment of text properties to a range of the body. A span that
// sets a font sets its family, size, weight and slant all four, so that a
// later font span replaces an earlier one whole (strong text that is also
// emphasised is italic, never bold-italic); colours, underline and
// strike-out are separate properties that no font span touches.
struct Span {
    TextRange range;
    QTextCharFormat format;

    bool operator==(const Span &) const = default;
};

// What the spans are measured against: the body font of the text view and
// the palette its colours come from.
struct Style {
    QFont bodyFont;
    QPalette palette;
};

// The properties every character starts from: the body font in the
// palette's text colour. The text views carry them as their own font and
// palette; spans are laid over them.
QTextCharFormat baseFormat(const Style &style);

// The look of every kind of element under one style. Made on the main
// thread (it asks the platform for its fixed-pitch font); a copy may then be
// used on any thread.
struct Looks {
    QTextCharFormat bold;
    QTextCharFormat italic;
    QTextCharFormat strikethrough;
    QTextCharFormat code;
    QTextCharFormat listMarker;
    QTextCharFormat link;
    QTextCharFormat missingLink;
    // Indexed by heading level, 1 to 6.
    QList<QTextCharFormat> headings;
};
Looks looks(const Style &style);

// The spans of a body, one per element of its parse that is presented, in
// the parser's element order. A card link is shown as a link when the
// lower-cased target is one of `cardKeys` (the lower-cased addresses of the
// vault's placed cards), otherwise as a missing target.
QList<Span> spans(const QString &body, const QSet<QString> &cardKeys, const Looks &looks);

// The point size of a heading of the given level.
qreal headingPointSize(int level);

} // namespace CardMarkdownPresentation

} // namespace sarvinel
