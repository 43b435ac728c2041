#include "search/CardBodyInsertion.h"

#include "model/ZettelMarkdownProfile.h"
#include "platform/TextTrimming.h"

#include <QRegularExpression>

namespace sarvinel {

namespace {

const QString lineFeed = QStringLiteral("\n");
const QString blankLineSeparator = QStringLiteral("\n\n");

bool isBlankText(QStringView text)
{
    return trimBlanksAndLineEndsView(text).isEmpty();
}

QList<QString> linesOf(const QString &text)
{
    return text.split(u'\n');
}

// Whether the expression's first match covers the whole line. The patterns
// write ICU's \s and \S; PCRE2 counts U+180E as a space where ICU does not,
// so the classes leave it out explicitly.
bool matchesWholeLine(const QRegularExpression &expression, const QString &line)
{
    if (!expression.isValid())
        return false;
    const QRegularExpressionMatch match = expression.match(line);
    return match.hasMatch() && match.capturedStart(0) == 0 && match.capturedEnd(0) == line.size();
}

// The links and images the body parser finds in a trimmed line, when one of
// them is exactly the whole line.
std::optional<ArtifactReference> wholeLineArtifact(const QString &trimmedLine)
{
    const ZettelMarkdownProfile::Document document = ZettelMarkdownProfile::parse(trimmedLine);
    for (const ArtifactReference &artifact : document.references.artifactReferences) {
        if (artifact.rawText == trimmedLine)
            return artifact;
    }
    return std::nullopt;
}

std::optional<qsizetype> lastNonBlankLine(const QList<QString> &lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!isBlankText(lines.at(i)))
            return i;
    }
    return std::nullopt;
}

// The lines before `end`, without the blank lines that close them, joined.
QString headBefore(const QList<QString> &lines, qsizetype end)
{
    while (end > 0 && isBlankText(lines.at(end - 1)))
        --end;
    return lines.mid(0, end).join(lineFeed);
}

} // namespace

bool isAttachmentLine(QStringView line)
{
    const QString trimmed = trimBlanksAndLineEnds(line);
    if (trimmed.isEmpty())
        return false;
    const std::optional<ArtifactReference> artifact = wholeLineArtifact(trimmed);
    return artifact && artifact->isLocalFile();
}

bool isCitationLine(QStringView line)
{
    static const QRegularExpression expression(
        QStringLiteral(R"(^(?:\[@[A-Za-z0-9_:#.-]+[^\]]*\][^\S\x{180E}]*)+$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = trimBlanksAndLineEnds(line);
    return !trimmed.isEmpty() && matchesWholeLine(expression, trimmed);
}

bool isBareURLLine(QStringView line)
{
    static const QRegularExpression expression(
        QStringLiteral(R"(^(?:https?://|file://|www\.|<https?://|<file://)[\S\x{180E}]+>?$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return matchesWholeLine(expression, trimBlanksAndLineEnds(line));
}

bool isTrailingReferenceLine(QStringView line)
{
    const QString trimmed = trimBlanksAndLineEnds(line);
    if (trimmed.isEmpty())
        return false;
    return isCitationLine(trimmed) || isBareURLLine(trimmed) || wholeLineArtifact(trimmed).has_value();
}

bool isIndentedContinuationLine(QStringView line)
{
    return line.startsWith(u"  ") && !isBlankText(line);
}

bool isReferenceListLine(QStringView line)
{
    return trimBlanks(line).startsWith(u"- [[");
}

std::optional<qsizetype> trailingBlockStart(const QList<QString> &lines, const LineClass &lineClass)
{
    const std::optional<qsizetype> last = lastNonBlankLine(lines);
    if (!last || !lineClass(lines.at(*last)))
        return std::nullopt;
    for (qsizetype i = *last - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (!isBlankText(line) && !lineClass(line))
            return i + 1;
    }
    return 0;
}

std::optional<BodyWithCaret> insertAtLastSelection(const QString &text, const QString &body,
                                                   std::optional<TextRange> lastSelection)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    if (trimmed.isEmpty() || !lastSelection || !lastSelection->isValidIn(body.size()))
        return std::nullopt;
    QString result = body;
    result.replace(lastSelection->location, lastSelection->length, trimmed);
    return BodyWithCaret{result, qsizetype(lastSelection->location) + trimmed.size()};
}

std::optional<BodyWithCaret> insertBlockAtLastSelection(const QString &text, const QString &body,
                                                        std::optional<TextRange> lastSelection)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    if (trimmed.isEmpty() || !lastSelection || !lastSelection->isValidIn(body.size()))
        return std::nullopt;
    const qsizetype location = lastSelection->location;
    const bool startsLine = location == 0 || body.at(location - 1) == u'\n';
    const QString inserted = (startsLine ? QString() : lineFeed) + trimmed + lineFeed;
    QString result = body;
    result.replace(location, lastSelection->length, inserted);
    return BodyWithCaret{result, location + inserted.size()};
}

BodyWithCaret appendJoiningCitationLine(const QString &text, const QString &body)
{
    QList<QString> lines = linesOf(body);
    const std::optional<qsizetype> last = lastNonBlankLine(lines);
    if (last && isCitationLine(lines.at(*last))) {
        lines[*last] = trimBlanksAndLineEnds(lines.at(*last)) + u' ' + text;
        const QString result = trimLineEnds(lines.join(lineFeed));
        const qsizetype found = result.lastIndexOf(text);
        return {result, found < 0 ? result.size() : found + text.size()};
    }
    const QString result = trimLineEnds(body) + blankLineSeparator + text;
    return {result, result.size()};
}

BodyWithCaret appendJoiningReferenceList(const QString &text, const QString &body)
{
    const QString stripped = trimLineEnds(body);
    const QList<QString> lines = linesOf(stripped);
    const std::optional<qsizetype> last = lastNonBlankLine(lines);
    const bool continuesList = last
        && (isIndentedContinuationLine(lines.at(*last)) || isReferenceListLine(lines.at(*last)));
    const QString result = stripped + (continuesList ? lineFeed : blankLineSeparator) + text;
    return {result, result.size()};
}

BodyWithCaret insertAboveAttachmentBlock(const QString &text, const QString &body, AppendRule appendRule)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    if (trimmed.isEmpty())
        return {body, body.size()};
    const QString stripped = trimLineEnds(body);
    if (isBlankText(stripped))
        return {trimmed, trimmed.size()};

    const QList<QString> lines = linesOf(stripped);
    const std::optional<qsizetype> start = trailingBlockStart(lines, isAttachmentLine);
    if (!start)
        return appendRule(trimmed, stripped);

    const QString head = headBefore(lines, *start);
    qsizetype tailStart = *start;
    while (tailStart < lines.size() && isBlankText(lines.at(tailStart)))
        ++tailStart;
    // Blank lines inside the block stay; the editor normalizes afterwards.
    const QString tail = lines.mid(tailStart).join(lineFeed);
    const QString afterHead = tail.isEmpty() ? QString() : blankLineSeparator + tail;

    if (head.isEmpty())
        return {trimmed + afterHead, trimmed.size()};
    const BodyWithCaret appended = appendRule(trimmed, head);
    return {appended.body + afterHead, appended.caret};
}

BodyWithCaret insertBeforeTrailingAttachments(const QString &text, const QString &body)
{
    return insertAboveAttachmentBlock(text, body, appendJoiningCitationLine);
}

BodyWithCaret insertHubReferenceBeforeTrailingAttachments(const QString &text, const QString &body)
{
    return insertAboveAttachmentBlock(text, body, appendJoiningReferenceList);
}

QString normalizeTrailingAttachmentBlock(const QString &body)
{
    const QStringView text = trimLineEndsView(body);
    if (isBlankText(text))
        return body;
    // The lines are walked from the end: the editor asks on every
    // keystroke, and a body of tens of thousands of lines is not split
    // whole for the few lines of its trailing block.
    qsizetype lineEnd = text.size();
    qsizetype blockStart = 0;
    bool hasAttachment = false;
    for (;;) {
        const qsizetype lineFeedBefore = lineEnd > 0 ? text.lastIndexOf(u'\n', lineEnd - 1) : -1;
        const QStringView line = text.sliced(lineFeedBefore + 1, lineEnd - lineFeedBefore - 1);
        if (!isBlankText(line)) {
            if (!isAttachmentLine(line)) {
                // The last line that is not blank must be an attachment.
                if (!hasAttachment)
                    return body;
                blockStart = lineEnd + 1;
                break;
            }
            hasAttachment = true;
        }
        if (lineFeedBefore < 0)
            break;
        lineEnd = lineFeedBefore;
    }
    if (!hasAttachment)
        return body;

    QStringList tail;
    for (const QStringView line : text.sliced(blockStart).split(u'\n')) {
        const QString trimmed = trimBlanksAndLineEnds(line);
        if (!trimmed.isEmpty())
            tail.append(trimmed);
    }
    // The line before the block is not blank: the head ends with it.
    const QStringView head = blockStart == 0 ? QStringView() : text.first(blockStart - 1);
    const QString block = (blockStart == 0 ? QString() : blankLineSeparator) + tail.join(lineFeed);
    // Typing mostly leaves a body in canonical form: it comes back as it
    // is, without copying the whole body on every keystroke.
    const QStringView given(body);
    if (given.size() == head.size() + block.size() && given.startsWith(head) && given.endsWith(block))
        return body;
    return head.toString() + block;
}

qsizetype textLengthBeforeTrailingAttachments(const QString &body)
{
    const QString stripped = trimLineEnds(body);
    if (isBlankText(stripped))
        return 0;
    const QList<QString> lines = linesOf(stripped);
    const std::optional<qsizetype> start = trailingBlockStart(lines, isTrailingReferenceLine);
    if (!start)
        return body.size();
    // The length is measured on the body without its leading line breaks,
    // but the editor uses it as a caret in the body as it holds it: count
    // those line breaks so the caret lands at the end of the text.
    qsizetype leadingLineBreaks = 0;
    while (leadingLineBreaks < body.size() && isLineEnd(body.at(leadingLineBreaks).unicode()))
        ++leadingLineBreaks;
    return leadingLineBreaks + headBefore(lines, *start).size();
}

} // namespace sarvinel
