/*
 * Turns card and clipboard text into titles, link titles and snippets of one line each. The titles
 * share one pass that collapses white space, while a snippet is cut from a single body line and
 * keeps its inner blanks. A pinned card's reference joins the link title and the snippet.
 */
#include "search/ReferenceText.h"

#include "model/CardKinds.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

constexpr qsizetype snippetCharacterLimit = 180;

// Splits at white space and line breaks, drops the empty pieces and joins
// the rest with one blank each. Both sets lie in the Basic Multilingual
// Plane, so code units can be tested one by one.
QString collapsedWhiteSpace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isBlankOrLineEnd(c.unicode())) {
            // A blank is only noted here and written before the next character, so none leads or
            // trails: " a \n b " becomes "a b".
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result += u' ';
        pendingBlank = false;
        result += c;
    }
    return result;
}

bool endsSentence(QStringView character)
{
    return character == u"." || character == u"!" || character == u"?";
}

} // namespace

QString cleanedTitleLine(const QString &line)
{
    // Only the first run of marks goes: "## A  b" becomes "A b", but "# # A" becomes "# A". A
    // blank before the marks would keep them, so newInboxCardTitle trims the line first.
    qsizetype marks = 0;
    while (marks < line.size() && line.at(marks) == u'#')
        ++marks;
    return collapsedWhiteSpace(trimBlanksAndLineEnds(QStringView(line).mid(marks)));
}

std::optional<NewInboxCardText> newInboxCardTitle(const QString &text)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    QString title;
    for (const QString &line : splitLines(trimmed)) {
        const QString trimmedLine = trimBlanksAndLineEnds(line);
        if (!trimmedLine.isEmpty()) {
            title = cleanedTitleLine(trimmedLine);
            // The search stops at the first non-empty line even when cleaning leaves nothing of
            // it, so "##\nText" is titled "Untitled card".
            break;
        }
    }
    if (title.isEmpty())
        title = QStringLiteral("Untitled card");
    return NewInboxCardText{title, trimmed};
}

QString sanitizedLinkTitle(const QString &title)
{
    QString replaced = title;
    // Inside "[[address | title]]" these two characters are the link's own marks: "a]b|c" becomes
    // "a)b/c".
    replaced.replace(u']', u')').replace(u'|', u'/');
    return collapsedWhiteSpace(replaced);
}

std::optional<QString> referenceSnippet(const QString &body)
{
    for (const QString &rawLine : splitLines(body)) {
        const QString line = trimBlanksAndLineEnds(rawLine);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'!') || line.startsWith(u'['))
            continue;
        // Sentence ends are found by user-perceived character, so a full
        // stop that carries a combining mark does not end the sentence.
        const QList<qsizetype> boundaries = graphemeBoundaries(line);
        // The whole line is searched, so a first sentence longer than the limit is still returned
        // in full.
        for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
            const QStringView character = QStringView(line).mid(boundaries[i], boundaries[i + 1] - boundaries[i]);
            if (endsSentence(character))
                return trimBlanksAndLineEnds(QStringView(line).left(boundaries[i + 1]));
        }
        // There is one boundary more than there are characters. A line of 180 characters is
        // returned whole; one of 181 is cut after its 180th, trimmed and given the dots.
        if (boundaries.size() - 1 <= snippetCharacterLimit)
            return line;
        return trimBlanksAndLineEnds(QStringView(line).left(boundaries[snippetCharacterLimit]))
            + QStringLiteral("...");
    }
    return std::nullopt;
}

QString pinnedCardReferenceText(const ZettelCard &card)
{
    QString text = QStringLiteral("- [[") + card.zettelID + QStringLiteral(" | ")
        + sanitizedLinkTitle(card.title) + QStringLiteral("]]");
    // The snippet comes from one body line, so it adds just one line to the reference.
    if (const std::optional<QString> snippet = referenceSnippet(card.body))
        text += QStringLiteral("\n  ") + *snippet;
    return text;
}

} // namespace sarvinel
