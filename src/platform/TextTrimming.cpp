/*
 * Sorts single characters into blanks and line ends, and builds the trims and line splits on those
 * tests. The trims share one template that narrows a view from both ends; the QString forms own
 * their result, while the View forms point into the caller's text, which must outlive them.
 */
#include "platform/TextTrimming.h"

#include <QChar>

namespace sarvinel {

bool isBlank(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isLineEnd(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlankOrLineEnd(char32_t c)
{
    return isBlank(c) || isLineEnd(c);
}

namespace {

// All characters of both sets lie in the Basic Multilingual Plane, so a
// trim can work on UTF-16 code units without splitting a surrogate pair.
template <typename Predicate>
QStringView trimmedBy(QStringView text, Predicate inSet)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && inSet(text.at(begin).unicode()))
        ++begin;
    // Stopping at begin matters for text wholly in the set: two blanks give begin = end = 2, an
    // empty view.
    while (end > begin && inSet(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString trimBlanks(QStringView text)
{
    return trimmedBy(text, isBlank).toString();
}

QString trimBlanksAndLineEnds(QStringView text)
{
    return trimmedBy(text, isBlankOrLineEnd).toString();
}

QString trimBlanksAndLineEnds(const QString &text)
{
    const QStringView trimmed = trimmedBy(text, isBlankOrLineEnd);
    // Equal sizes mean nothing was trimmed, so the implicitly shared text is returned without
    // copying its units.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString trimLineEnds(QStringView text)
{
    return trimmedBy(text, isLineEnd).toString();
}

QStringView trimBlanksView(QStringView text)
{
    return trimmedBy(text, isBlank);
}

QStringView trimBlanksAndLineEndsView(QStringView text)
{
    return trimmedBy(text, isBlankOrLineEnd);
}

QStringView trimLineEndsView(QStringView text)
{
    return trimmedBy(text, isLineEnd);
}

QList<QString> splitLines(QStringView text)
{
    QList<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineEnd(text.at(i).unicode())) {
            lines.append(text.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    // The rest is added even when empty: "a\n" gives "a" and "", and empty text gives one empty
    // line.
    lines.append(text.mid(start).toString());
    return lines;
}

QList<QString> splitLinesJoiningCRLF(QStringView text)
{
    QList<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineEnd(text.at(i).unicode())) {
            lines.append(text.mid(start, i - start).toString());
            // Steps over the "\n" of a pair: "a\r\nb" gives "a" and "b", where splitLines puts an
            // empty line between them.
            if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    lines.append(text.mid(start).toString());
    return lines;
}

} // namespace sarvinel
