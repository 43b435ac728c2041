#include "platform/Folding.h"

#include "platform/CodePoints.h"
#include "platform/UnicodeNormalization.h"

#include <QChar>

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace sarvinel {

namespace {

// Full case folding, which also maps "ß" to "ss" and ligatures to their
// letters (Qt's own case folding is the simple one).
QString fullCaseFold(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString folded(text.size() * 3 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()),
        reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(length);
    return folded;
}

QString withoutNonSpacingMarks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            appendCodePoint(result, c);
    }
    return result;
}

// The whole rule, for text that is not plain ASCII.
QString foldWithNormalization(QStringView text)
{
    const QString decomposed = decomposedNormalForm(text);
    const QString caseFolded = fullCaseFold(decomposed);
    // Case folding can produce new combining marks ("İ" gives "i" plus a dot),
    // so decompose again before dropping the marks.
    const QString stripped = withoutNonSpacingMarks(decomposedNormalForm(caseFolded));
    return composedNormalForm(stripped);
}

bool isASCII(QChar c)
{
    return c.unicode() < 0x80;
}

void appendASCIILowered(QString &result, QStringView text)
{
    for (const QChar c : text)
        result.append(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c);
}

} // namespace

// Card bodies are mostly ASCII, and folding ASCII is lower-casing it. So only
// the runs that hold other characters go through normalisation, each together
// with the ASCII character before it (a combining mark may follow it). The
// pieces join without changing the result: no ASCII character combines with
// what precedes it, and case folding looks at one character at a time.
QString fold(QStringView text)
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype other = position;
        while (other < text.size() && isASCII(text.at(other)))
            ++other;
        if (other == text.size()) {
            appendASCIILowered(result, text.mid(position));
            break;
        }
        const qsizetype start = std::max(position, other - 1);
        appendASCIILowered(result, text.mid(position, start - position));
        qsizetype end = other;
        while (end < text.size() && !isASCII(text.at(end)))
            ++end;
        result.append(foldWithNormalization(text.mid(start, end - start)));
        position = end;
    }
    return result;
}

} // namespace sarvinel
