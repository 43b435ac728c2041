// The pattern passes of MarkdownBodyCollector: what the Markdown tree does
// not give in the form cards need, found in the raw body text.

#include "model/MarkdownBodyCollector.h"

#include "model/ArtifactLinkScan.h"

#include "platform/TextTrimming.h"

#include <QRegularExpression>

#include <algorithm>

namespace sarvinel {

namespace {

// Compiled once per process: the parser runs on every card of a vault.
// Unicode properties make \s and \d match beyond ASCII.
QRegularExpression compiled(QLatin1String pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

// Only a real overlap counts: ranges that merely touch do not.
bool overlapsAny(const QRegularExpressionMatch &match, const ExcludedTextRanges &exclusions)
{
    return exclusions.overlaps(match.capturedStart(0), match.capturedEnd(0));
}

TextRange capturedRange(const QRegularExpressionMatch &match, int group)
{
    return TextRange{match.capturedStart(group), match.capturedLength(group)};
}

} // namespace

void MarkdownBodyCollector::collectPatternMatches()
{
    QList<TextRange> excluded = codeSpanRanges();
    const ExcludedTextRanges codeOnly(excluded);
    if (m_scope == Scope::everything)
        collectStrikethrough(codeOnly);
    const QList<ArtifactLinkShape> shapes = artifactShapes(codeOnly);
    artifacts.reserve(shapes.size());
    for (const ArtifactLinkShape &shape : shapes)
        artifacts.append(artifactMatch(shape));
    if (m_scope == Scope::artifacts)
        return;
    // Links and images shield their text from card links and citations;
    // card links do not shield citations.
    for (const ArtifactMatch &artifact : std::as_const(artifacts))
        excluded.append(artifact.range);
    const ExcludedTextRanges codeAndArtifacts(std::move(excluded));
    forEachCardLink(codeAndArtifacts, [this](CardLinkMatch &&link) { cardLinks.append(std::move(link)); });
    forEachCitation(codeAndArtifacts, [this](CitationMatch &&citation) { citations.append(std::move(citation)); });
}

QList<TextRange> MarkdownBodyCollector::codeSpanRanges() const
{
    QList<TextRange> ranges;
    ranges.reserve(codeSpans.size());
    for (const InlineSpan &span : codeSpans)
        ranges.append(span.range);
    return ranges;
}

void MarkdownBodyCollector::collectStrikethrough(const ExcludedTextRanges &exclusions)
{
    static const QRegularExpression strikethrough = compiled(QLatin1String(R"(~~((?:(?!~~)[\s\S])+?)~~)"));
    static const QRegularExpression blankLine = compiled(QLatin1String(R"(\r?\n[ \t]*\r?\n)"));

    QRegularExpressionMatchIterator matches = scan(strikethrough);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (overlapsAny(match, exclusions) || !match.hasCaptured(1))
            continue;
        const TextRange struck = capturedRange(match, 1);
        // A struck span may cross a line break but not a paragraph break.
        if (matchIn(blankLine, struck).hasMatch())
            continue;
        strikethroughSpans.append(InlineSpan{struck});
    }
}

QList<ArtifactLinkShape> MarkdownBodyCollector::artifactShapes(const ExcludedTextRanges &exclusions) const
{
    // Neither the label nor the destination may hold a line end; the
    // destination ends at the first closing parenthesis, so a title written
    // after it becomes part of it. A scan of our own instead of an
    // expression: the expression took quadratic time on a long line of "![".
    QList<ArtifactLinkShape> shapes = scanArtifactLinks(m_subject);
    const QStringView text(source);
    shapes.removeIf([&](const ArtifactLinkShape &link) {
        return exclusions.overlaps(link.start, link.end)
            || trimBlanksAndLineEndsView(text.mid(link.destinationStart, link.destinationEnd - link.destinationStart))
                   .isEmpty();
    });
    return shapes;
}

MarkdownBodyCollector::ArtifactMatch MarkdownBodyCollector::artifactMatch(const ArtifactLinkShape &link) const
{
    const QStringView text(source);
    const auto kind = link.image ? ArtifactReference::Kind::image : ArtifactReference::Kind::link;
    return ArtifactMatch{kind,
        m_matchTexts.shared(text.mid(link.labelStart, link.labelEnd - link.labelStart).toString()),
        m_matchTexts.shared(
            trimBlanksAndLineEnds(text.mid(link.destinationStart, link.destinationEnd - link.destinationStart))),
        m_matchTexts.shared(text.mid(link.start, link.end - link.start).toString()), 0,
        TextRange{link.start, link.end - link.start}};
}

std::optional<MarkdownBodyCollector::CardLinkMatch>
MarkdownBodyCollector::cardLinkMatch(const QRegularExpressionMatch &match,
                                     const ExcludedTextRanges &exclusions) const
{
    if (overlapsAny(match, exclusions))
        return std::nullopt;
    const QString target = trimBlanksAndLineEnds(capturedSource(match, 1));
    if (target.isEmpty())
        return std::nullopt;
    // "[[bib:…]]" is neither a card link nor a citation.
    if (target.startsWith(QLatin1String("bib:"), Qt::CaseInsensitive))
        return std::nullopt;
    CardLinkMatch link;
    link.target = m_matchTexts.shared(target);
    // A bar part that took part in the match gives a label, an empty one
    // when it holds only blanks.
    if (match.hasCaptured(2)) {
        link.label = m_matchTexts.shared(trimBlanksAndLineEnds(capturedSource(match, 2)));
        link.labelRange = capturedRange(match, 2);
    }
    link.rawText = m_matchTexts.shared(capturedSource(match, 0).toString());
    link.range = capturedRange(match, 0);
    link.targetRange = capturedRange(match, 1);
    return link;
}

void MarkdownBodyCollector::forEachCardLink(const ExcludedTextRanges &exclusions,
                                          const std::function<void(CardLinkMatch &&)> &take) const
{
    // "[^\S\x{180E}]" is "\s" without U+180E, which PCRE2 counts as white
    // space and ICU, whose semantics the pattern follows, does not.
    static const QRegularExpression cardLink = compiled(QLatin1String(
        R"(\[\[[^\S\x{180E}]*([^\]|\r\n]+?)[^\S\x{180E}]*(?:\|[^\S\x{180E}]*([^\]\r\n]+?)[^\S\x{180E}]*)?\]\])"));

    QRegularExpressionMatchIterator matches = scan(cardLink);
    while (matches.hasNext()) {
        if (std::optional<CardLinkMatch> link = cardLinkMatch(matches.next(), exclusions))
            take(std::move(*link));
    }
}

void MarkdownBodyCollector::forEachCitation(const ExcludedTextRanges &exclusions,
                                          const std::function<void(CitationMatch &&)> &take) const
{
    static const QRegularExpression citation =
        compiled(QLatin1String(R"(\[@([A-Za-z0-9_:#.-]+)([^\]\r\n]*)\])"));

    QRegularExpressionMatchIterator matches = scan(citation);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (overlapsAny(match, exclusions))
            continue;
        const QString key = trimBlanksAndLineEnds(capturedSource(match, 1));
        if (key.isEmpty())
            continue;
        QString locator = trimBlanksAndLineEnds(capturedSource(match, 2));
        if (locator.startsWith(u','))
            locator = trimBlanksAndLineEnds(QStringView(locator).mid(1));
        CitationMatch found;
        found.key = m_matchTexts.shared(key);
        if (!locator.isEmpty())
            found.locator = m_matchTexts.shared(locator);
        found.rawText = m_matchTexts.shared(capturedSource(match, 0).toString());
        found.range = capturedRange(match, 0);
        found.keyRange = capturedRange(match, 1);
        take(std::move(found));
    }
}

} // namespace sarvinel
