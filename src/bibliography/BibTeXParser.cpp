#include "bibliography/BibTeXParser.h"

#include "bibliography/BibTeXText.h"
#include "platform/UnicodeNormalization.h"

#include <QHash>

#include <vector>

namespace sarvinel {

namespace {

// A command replaced by one character; what follows it is left alone.
const QHash<QString, QString> &letterCommands()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("aa"), QStringLiteral("\u00E5")}, {QStringLiteral("AA"), QStringLiteral("\u00C5")},
        {QStringLiteral("ae"), QStringLiteral("\u00E6")}, {QStringLiteral("AE"), QStringLiteral("\u00C6")},
        {QStringLiteral("i"), QStringLiteral("\u0131")},  {QStringLiteral("j"), QStringLiteral("\u0237")},
        {QStringLiteral("l"), QStringLiteral("\u0142")},  {QStringLiteral("L"), QStringLiteral("\u0141")},
        {QStringLiteral("o"), QStringLiteral("\u00F8")},  {QStringLiteral("O"), QStringLiteral("\u00D8")},
        {QStringLiteral("oe"), QStringLiteral("\u0153")}, {QStringLiteral("OE"), QStringLiteral("\u0152")},
        {QStringLiteral("ss"), QStringLiteral("\u00DF")},
    };
    return table;
}

// A command that puts a combining mark on its argument.
const QHash<QString, QChar> &accentCommands()
{
    static const QHash<QString, QChar> table = {
        {QStringLiteral("'"), QChar(0x0301)}, {QStringLiteral("`"), QChar(0x0300)},
        {QStringLiteral("^"), QChar(0x0302)}, {QStringLiteral("\""), QChar(0x0308)},
        {QStringLiteral("~"), QChar(0x0303)}, {QStringLiteral("="), QChar(0x0304)},
        {QStringLiteral("."), QChar(0x0307)}, {QStringLiteral("u"), QChar(0x0306)},
        {QStringLiteral("v"), QChar(0x030C)}, {QStringLiteral("H"), QChar(0x030B)},
        {QStringLiteral("r"), QChar(0x030A)}, {QStringLiteral("c"), QChar(0x0327)},
        {QStringLiteral("k"), QChar(0x0328)}, {QStringLiteral("b"), QChar(0x0331)},
        {QStringLiteral("d"), QChar(0x0323)},
    };
    return table;
}

// The position of the delimiter that brings the depth opened at `open` back
// to zero, or `end`. Quotes and backslashes play no part.
qsizetype matchingCloseIndex(const BibTeXText &text, qsizetype open, qsizetype end, char16_t openChar,
                             char16_t closeChar)
{
    int depth = 0;
    for (qsizetype p = open; p < end; p = text.next(p)) {
        if (text.is(p, openChar)) {
            ++depth;
        } else if (text.is(p, closeChar)) {
            if (--depth == 0)
                return p;
        }
    }
    return end;
}

qsizetype matchingBraceIndex(const BibTeXText &text, qsizetype open, qsizetype end)
{
    return matchingCloseIndex(text, open, end, u'{', u'}');
}

// For each "{" of the range, the "}" that brings the depth counted from it
// back to zero (or -1): the same pairs as counting from every brace, found in
// one pass.
std::vector<qsizetype> bracePartners(const BibTeXText &text, qsizetype begin, qsizetype end)
{
    std::vector<qsizetype> partners(size_t(end - begin), -1);
    std::vector<qsizetype> open;
    for (qsizetype p = begin; p < end; p = text.next(p)) {
        if (text.is(p, u'{')) {
            open.push_back(p);
        } else if (text.is(p, u'}') && !open.empty()) {
            partners[size_t(open.back() - begin)] = p;
            open.pop_back();
        }
    }
    return partners;
}

// Cleans a value: a braced group is cleaned in turn and appended without its
// braces, commands are replaced or kept. Groups are tracked on explicit
// stacks rather than by recursion, so deeply nested braces in a malformed
// file can neither exhaust the stack nor be rescanned once per level.
void cleanRange(const BibTeXText &text, qsizetype begin, qsizetype end, QString &out)
{
    const QStringView range = text.slice(begin, end);
    if (!range.contains(QLatin1Char('{')) && !range.contains(QLatin1Char('\\'))) {
        out.append(range); // most values: nothing to clean
        return;
    }
    const std::vector<qsizetype> partners = bracePartners(text, begin, end);
    const auto partner = [&](qsizetype open) { return partners[size_t(open - begin)]; };

    struct Group {
        qsizetype close;
        bool accent; // the argument of an accent command: composed on closing
    };
    // An accent's argument is written straight into `out`; closing the group
    // appends the mark. Only the outermost accent normalises its text: an
    // inner normalisation changes nothing the outer one would not, and
    // normalising (and copying) once per level took quadratic time.
    struct Accent {
        qsizetype start; // where the argument's text begins in `out`
        QChar mark;
    };
    std::vector<Group> groups;
    std::vector<Accent> accents;

    qsizetype p = begin;
    while (p < end) {
        if (!groups.empty() && p == groups.back().close) {
            const bool accent = groups.back().accent;
            groups.pop_back();
            if (accent) {
                const Accent closed = accents.back();
                accents.pop_back();
                out.append(closed.mark);
                if (accents.empty()) {
                    const QString composed = composedNormalForm(out.sliced(closed.start));
                    out.truncate(closed.start);
                    out.append(composed);
                }
            }
            p = text.next(p);
            continue;
        }
        const qsizetype limit = groups.empty() ? end : groups.back().close;
        const qsizetype after = text.next(p);
        if (text.is(p, u'{')) {
            if (partner(p) < 0)
                out.append(QLatin1Char('{'));
            else
                groups.push_back({partner(p), false});
            p = after;
            continue;
        }
        if (!text.is(p, u'\\') || after >= limit) {
            // Plain characters, and a backslash that ends the text.
            out.append(text.slice(p, after));
            p = after;
            continue;
        }

        qsizetype nameEnd = after;
        while (nameEnd < limit && text.isLetter(nameEnd))
            nameEnd = text.next(nameEnd);
        if (nameEnd == after)
            nameEnd = text.next(after);
        const QString name = text.slice(after, nameEnd).toString();

        if (const auto letter = letterCommands().constFind(name); letter != letterCommands().cend()) {
            out.append(*letter);
            p = nameEnd;
            continue;
        }
        const auto accent = accentCommands().constFind(name);
        if (accent == accentCommands().cend()) {
            // Unknown commands stay as typed; a braced argument is then
            // cleaned like any group.
            out.append(text.slice(p, nameEnd));
            p = nameEnd;
            continue;
        }
        const qsizetype argument = text.skipWhitespace(nameEnd, limit);
        if (argument == limit) {
            out.append(text.slice(p, limit));
            p = limit;
            continue;
        }
        const qsizetype resume = text.next(argument);
        if (text.is(argument, u'{') && partner(argument) >= 0) {
            groups.push_back({partner(argument), true});
            accents.push_back({out.size(), *accent});
            p = resume;
            continue;
        }
        // Else the argument is the single next character.
        QString composed = text.slice(argument, resume).toString();
        composed.append(*accent);
        out.append(composedNormalForm(composed));
        p = resume;
    }
}

struct ValueSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype resume = 0; // where reading the fields goes on
};

// A quoted value runs to the next double quote that no backslash escapes.
// Backslashes stay in the value, so an escaped quote reaches the cleaner as
// the diaeresis command.
ValueSpan parseQuotedBibTeXValue(const BibTeXText &text, qsizetype quote, qsizetype end)
{
    const qsizetype begin = text.next(quote);
    bool escaped = false;
    for (qsizetype p = begin; p < end; p = text.next(p)) {
        if (text.is(p, u'\\')) {
            escaped = !escaped;
        } else {
            if (text.is(p, u'"') && !escaped)
                return {begin, p, text.next(p)};
            escaped = false;
        }
    }
    return {begin, end, end};
}

ValueSpan parseBibTeXValue(const BibTeXText &text, qsizetype start, qsizetype end)
{
    if (start >= end)
        return {end, end, end};
    if (text.is(start, u'{')) {
        const qsizetype begin = text.next(start);
        const qsizetype close = matchingBraceIndex(text, start, end);
        if (close == end)
            return {begin, end, end};
        return {begin, close, text.next(close)};
    }
    if (text.is(start, u'"'))
        return parseQuotedBibTeXValue(text, start, end);
    // A bare value (a number, a month or macro name) ends only at a comma,
    // which is left for the field loop.
    const qsizetype comma = text.find(start, end, u',');
    return {start, comma, comma};
}

QString finishedValue(const BibTeXText &text, const ValueSpan &span)
{
    QString cleaned;
    cleaned.reserve(span.end - span.begin);
    cleanRange(text, span.begin, span.end, cleaned);
    if (cleaned.contains(QLatin1Char('\\'))) {
        cleaned.replace(QStringLiteral("\\&"), QStringLiteral("&"));
        cleaned.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    }
    return cleaned.trimmed();
}

QMap<QString, QString> parseBibTeXFields(const BibTeXText &text, qsizetype begin, qsizetype end)
{
    QMap<QString, QString> fields;
    qsizetype p = begin;
    while (true) {
        while (p < end && (text.isWhitespace(p) || text.is(p, u',')))
            p = text.next(p);
        if (p >= end)
            break;
        const qsizetype nameBegin = p;
        while (p < end && (text.isLetter(p) || text.isNumber(p) || text.is(p, u'-')))
            p = text.next(p);
        const QString name = text.slice(nameBegin, p).toString().toLower();
        p = text.skipWhitespace(p, end);
        if (p >= end)
            break;
        if (!text.is(p, u'=')) {
            // Not a field: drop the name and step over one character, so
            // "date_added = {x}" is read as the field "added".
            p = text.next(p);
            continue;
        }
        p = text.skipWhitespace(text.next(p), end);
        const ValueSpan span = parseBibTeXValue(text, p, end);
        if (!name.isEmpty())
            fields.insert(name, finishedValue(text, span));
        p = span.resume;
    }
    return fields;
}

// The entry types that are written without a key and a comma.
bool isCommalessEntryType(const QString &type)
{
    return type == u"string" || type == u"preamble" || type == u"comment";
}

// Where entries start from `from` on, for the part of a file that reading
// never reached: an "@" followed by a word and an opening brace or
// parenthesis, so that an "@" inside a value (an address) does not count.
QList<qsizetype> entryStartsAfter(const BibTeXText &text, qsizetype from)
{
    QList<qsizetype> starts;
    const qsizetype end = text.size();
    for (qsizetype at = text.find(from, end, u'@'); at < end; at = text.find(text.next(at), end, u'@')) {
        const qsizetype typeBegin = text.next(at);
        qsizetype typeEnd = typeBegin;
        while (typeEnd < end && text.isLetter(typeEnd))
            typeEnd = text.next(typeEnd);
        const qsizetype open = text.skipWhitespace(typeEnd, end);
        if (typeEnd == typeBegin || open == end || !(text.is(open, u'{') || text.is(open, u'(')))
            continue;
        if (!isCommalessEntryType(text.slice(typeBegin, typeEnd).toString().toLower()))
            starts.append(at);
    }
    return starts;
}

// The line (from 1) of each offset; the offsets rise. A line ends with a
// line feed, a carriage return, or both together.
QList<qsizetype> lineNumbers(QStringView text, const QList<qsizetype> &offsets)
{
    QList<qsizetype> lines;
    lines.reserve(offsets.size());
    qsizetype line = 1;
    qsizetype p = 0;
    for (const qsizetype offset : offsets) {
        for (; p < offset; ++p) {
            const char16_t c = text[p].unicode();
            if (c == u'\n' || (c == u'\r' && (p + 1 >= text.size() || text[p + 1] != u'\n')))
                ++line;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

QString cleanBibTeXValue(QStringView value)
{
    const BibTeXText text(value);
    QString cleaned;
    cleaned.reserve(value.size());
    cleanRange(text, 0, text.size(), cleaned);
    return cleaned;
}

QList<BibTeXEntry> parseBibTeX(QStringView source, const QString &fileURL)
{
    return parseBibTeXFile(source, fileURL).entries;
}

ParsedBibTeX parseBibTeXFile(QStringView source, const QString &fileURL)
{
    const BibTeXText text(source);
    const qsizetype end = text.size();
    ParsedBibTeX parsed;
    QList<qsizetype> unreadableStarts;
    qsizetype position = 0;
    qsizetype nextComma = -1;
    while (true) {
        const qsizetype at = text.find(position, end, u'@');
        if (at == end)
            break;
        qsizetype open = text.next(at);
        while (open < end && !text.is(open, u'{') && !text.is(open, u'('))
            open = text.next(open);
        if (open == end)
            break;
        const bool parenthesised = text.is(open, u'(');
        const QString type = text.slice(text.next(at), open).toString().trimmed().toLower();
        const qsizetype afterOpen = text.next(open);

        // The key's comma is looked for up to the end of the text; an entry
        // without one (a string definition, a preamble) ends before it.
        // Entries start further on each time, so a comma found before that
        // still lies ahead is the first one again (and none stays none).
        if (nextComma != end && nextComma < afterOpen)
            nextComma = text.find(afterOpen, end, u',');
        const qsizetype comma = nextComma;
        if (comma == end) {
            if (!isCommalessEntryType(type))
                unreadableStarts.append(at);
            position = afterOpen;
            continue;
        }
        const qsizetype close = parenthesised ? matchingCloseIndex(text, open, end, u'(', u')')
                                              : matchingCloseIndex(text, open, end, u'{', u'}');
        if (close == end) {
            unreadableStarts.append(at);
            unreadableStarts.append(entryStartsAfter(text, afterOpen));
            break;
        }
        if (close < comma) {
            if (!isCommalessEntryType(type))
                unreadableStarts.append(at);
            position = afterOpen;
            continue;
        }
        const QString key = text.slice(afterOpen, comma).toString().trimmed();
        if (!type.isEmpty() && !key.isEmpty())
            parsed.entries.append(BibTeXEntry{type, key, parseBibTeXFields(text, text.next(comma), close), fileURL});
        else
            unreadableStarts.append(at);
        position = text.next(close);
    }
    parsed.unreadableEntryLines = lineNumbers(source, unreadableStarts);
    return parsed;
}

} // namespace sarvinel
