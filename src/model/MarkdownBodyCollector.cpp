#include "model/MarkdownBodyCollector.h"

#include "model/MarkdownSegments.h"

#include <QRegularExpression>

#include <algorithm>

namespace sarvinel {

namespace {

// The line that holds `location`, with its terminator (a line feed, a
// carriage return, both in that order, U+0085, U+2028 or U+2029).
TextRange lineRange(QStringView text, qsizetype location)
{
    const auto isTerminator = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    qsizetype start = location;
    // The line feed of a CR LF pair belongs to the line its CR ends.
    if (start > 0 && start < text.size() && text.at(start) == u'\n' && text.at(start - 1) == u'\r')
        --start;
    while (start > 0 && !isTerminator(text.at(start - 1)))
        --start;
    qsizetype end = location;
    while (end < text.size() && !isTerminator(text.at(end)))
        ++end;
    if (end < text.size()) {
        if (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            ++end;
        ++end;
    }
    return TextRange{start, end - start};
}

} // namespace

QString substringForRange(const TextRange &range, const QString &text)
{
    if (!range.isValidIn(text.size()))
        return QString();
    return text.mid(range.location, range.length);
}

MarkdownBodyCollector::MarkdownBodyCollector(const QString &source, Scope scope, QByteArrayView sourceUTF8)
    : source(source), rangeMapper(source, sourceUTF8), m_subject(source), m_scope(scope)
{
}

MarkdownBodyCollector::MarkdownBodyCollector(const QString &source, Scope scope)
    : source(source), rangeMapper(source), m_subject(source), m_scope(scope)
{
    if (rangeMapper.hasLoneSurrogate()) {
        for (qsizetype i = 0; i < m_subject.size(); ++i) {
            const QChar c = m_subject.at(i);
            if (c.isHighSurrogate() && i + 1 < m_subject.size() && m_subject.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                m_subject[i] = QChar::ReplacementCharacter;
        }
    }
}

void MarkdownBodyCollector::walkTree()
{
    walkMarkdownInSegments(rangeMapper.utf8(), [this](const MarkdownTree::Node &node) { visit(node); });
}

QRegularExpressionMatchIterator MarkdownBodyCollector::scan(const QRegularExpression &expression) const
{
    // Unless told otherwise every match first checks the whole subject for
    // valid UTF-16, which made the passes slower than the Markdown parse
    // itself. The subject is valid UTF-16 by construction.
    return expression.globalMatch(m_subject, 0, QRegularExpression::NormalMatch,
                                  QRegularExpression::DontCheckSubjectStringMatchOption);
}

QRegularExpressionMatch MarkdownBodyCollector::matchIn(const QRegularExpression &expression,
                                                       const TextRange &range) const
{
    return expression.match(QStringView(m_subject).mid(range.location, range.length), 0,
                            QRegularExpression::NormalMatch,
                            QRegularExpression::DontCheckSubjectStringMatchOption);
}

QStringView MarkdownBodyCollector::capturedSource(const QRegularExpressionMatch &match, int group) const
{
    return QStringView(source).mid(match.capturedStart(group), match.capturedLength(group));
}

void MarkdownBodyCollector::visit(const MarkdownTree::Node &node)
{
    if (m_scope != Scope::everything && node.kind() != MarkdownTree::NodeKind::inlineCode)
        return;
    // Children are always visited afterwards by the walk, so nested strong
    // and emphasis are recorded outer before inner.
    switch (node.kind()) {
    case MarkdownTree::NodeKind::heading:
        visitHeading(node);
        break;
    case MarkdownTree::NodeKind::strong:
        if (const auto span = literalSpan(node, node.plainText()))
            strongSpans.append(*span);
        break;
    case MarkdownTree::NodeKind::emphasis:
        if (const auto span = literalSpan(node, node.plainText()))
            emphasisSpans.append(*span);
        break;
    case MarkdownTree::NodeKind::inlineCode:
        if (const auto span = literalSpan(node, node.codeText()))
            codeSpans.append(*span);
        break;
    case MarkdownTree::NodeKind::listItem:
        visitListItem(node);
        break;
    case MarkdownTree::NodeKind::other:
        break;
    }
}

void MarkdownBodyCollector::visitHeading(const MarkdownTree::Node &node)
{
    const std::optional<MarkdownSourceRange> sourceRange = node.sourceRange();
    if (!sourceRange)
        return;
    const std::optional<TextRange> range = rangeMapper.map(*sourceRange);
    if (!range)
        return;
    const int level = node.headingLevel();
    // The same rule for every heading: for a setext heading the "marker" is
    // the first characters of its text.
    const TextRange marker{range->location, std::min<qint64>(range->length, level)};
    const qint64 markerEnd = marker.end();
    const QString afterMarker =
        substringForRange(TextRange{markerEnd, range->end() - markerEnd}, source);
    qint64 blanks = 0;
    while (blanks < afterMarker.size()
           && (afterMarker.at(blanks) == u' ' || afterMarker.at(blanks) == u'\t'))
        ++blanks;
    const qint64 textStart = markerEnd + blanks;
    headings.append(ZettelMarkdownProfile::Heading{
        level, *range, marker, TextRange{textStart, std::max<qint64>(range->end() - textStart, 0)}});
}

std::optional<MarkdownBodyCollector::InlineSpan>
MarkdownBodyCollector::literalSpan(const MarkdownTree::Node &node, const QString &literal) const
{
    if (literal.isEmpty())
        return std::nullopt;
    const std::optional<MarkdownSourceRange> sourceRange = node.sourceRange();
    if (!sourceRange)
        return std::nullopt;
    const std::optional<TextRange> range = rangeMapper.map(*sourceRange);
    if (!range)
        return std::nullopt;
    // The literal differs from the source where markup is nested inside or
    // characters are escaped; then the node's whole range stands in.
    const qsizetype found = QStringView(source).mid(range->location, range->length).indexOf(literal);
    if (found < 0)
        return InlineSpan{*range};
    return InlineSpan{TextRange{range->location + found, literal.size()}};
}

void MarkdownBodyCollector::visitListItem(const MarkdownTree::Node &node)
{
    static const QRegularExpression marker = [] {
        QRegularExpression expression(QStringLiteral(R"(^[ \t]*(?:[-*+]|\d+[.)])[ \t]+)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        expression.optimize();
        return expression;
    }();

    const std::optional<MarkdownSourceRange> sourceRange = node.sourceRange();
    if (!sourceRange)
        return;
    const std::optional<TextRange> range = rangeMapper.map(*sourceRange);
    if (!range)
        return;
    const qsizetype location = std::clamp<qsizetype>(range->location, 0, source.size());
    const TextRange line = lineRange(source, location);
    // Matched against the line alone, so "^" is the line's start. An item
    // inside a block quote starts with the quote sign and gets no marker.
    const QRegularExpressionMatch match = matchIn(marker, line);
    if (match.hasMatch())
        listMarkers.append(InlineSpan{TextRange{line.location + match.capturedStart(0), match.capturedLength(0)}});
}

} // namespace sarvinel
