#pragma once

#include "model/ZettelMarkdownProfile.h"
#include "platform/TextRange.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <cstddef>

namespace sarvinel {

// How a card body's Markdown looks in the text views that show it: the
// source stays as typed, and only fonts, colours, underline and strike-out
// of character ranges come from the body parser's elements.
namespace CardMarkdownPresentation {

// The looks an element can have; a heading's is that of its level.
enum class Look : quint8 {
    bold,
    italic,
    strikethrough,
    code,
    listMarker,
    link,
    missingLink,
    heading1,
    heading6 = heading1 + 5,
};
inline constexpr std::size_t lookCount = std::size_t(Look::heading6) + 1;

// One assignment of a look to a range of the body: a long body has hundreds
// of thousands, so it takes twelve bytes, not a format of its own.
struct Span {
    qint32 location = 0;
    qint32 length = 0;
    Look look = Look::bold;

    qint64 end() const { return qint64(location) + length; }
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

// The properties of every look under one style. A look that sets a font
// sets its family, size, weight and slant all four, so that a later font
// replaces an earlier one whole (strong text that is also emphasised is
// italic, never bold-italic); colours, underline and strike-out are
// separate properties that no font look touches. Made on the main thread
// (it asks the platform for its fixed-pitch font); a copy may then be used
// on any thread.
struct Looks {
    std::array<QTextCharFormat, lookCount> formats;

    const QTextCharFormat &of(Look look) const { return formats[std::size_t(look)]; }
};
Looks looks(const Style &style);

// The spans of a body, one per element of its parse that is presented, in
// the parser's element order. A card link is shown as a link when the
// lower-cased target is one of `cardKeys` (the lower-cased addresses of the
// vault's placed cards), otherwise as a missing target.
QList<Span> spans(const QString &body, const QSet<QString> &cardKeys);

// The point size of a heading of the given level.
qreal headingPointSize(int level);

} // namespace CardMarkdownPresentation

} // namespace sarvinel
