#pragma once

#include <QString>

#include <optional>

namespace sarvinel {

struct ZettelCard;

// Text that workbench commands compose from card data: a new inbox card made
// from the clipboard, the title written inside a card link, and the hub
// reference of a pinned card.

struct NewInboxCardText {
    QString title;
    QString body;

    bool operator==(const NewInboxCardText &) const = default;
};

// The title and body of an inbox card made from clipboard text; absent when
// the text is blank. The title is the first non-empty line cleaned of its
// heading marks ("Untitled card" when nothing is left); the body is the whole
// trimmed text, that line included.
std::optional<NewInboxCardText> newInboxCardTitle(const QString &text);

// The line without its leading "#" marks, trimmed, with every run of white
// space made one blank.
QString cleanedTitleLine(const QString &line);

// A card title as written inside a card link: "]" becomes ")", "|" becomes
// "/", and the title is one line with single blanks.
QString sanitizedLinkTitle(const QString &title);

// The first sentence of the body's first text line (headings, images, links
// and citations are passed over), or its first 180 characters and "...".
std::optional<QString> referenceSnippet(const QString &body);

// "- [[address | title]]", followed by a line feed, two blanks and the body's
// snippet when it has one.
QString pinnedCardReferenceText(const ZettelCard &card);

} // namespace sarvinel
