#include "platform/Folding.h"

#include "platform/CodePoints.h"
#include "platform/UnicodeNormalization.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>
#include <array>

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

// Below U+0300 no character is a combining mark, and each folds on its
// own: its folded form holds no mark and starts with nothing that composes
// with what precedes it. Such runs, most of the non-ASCII text of European
// languages, are folded through a table made once by the whole rule.
constexpr char16_t firstUnitWithoutTable = 0x300;

struct FoldedUnits {
    QString text;
    // Where each unit's folded form starts in `text`, plus the end.
    std::array<qsizetype, firstUnitWithoutTable - 0x80 + 1> starts{};

    FoldedUnits()
    {
        for (char16_t unit = 0x80; unit < firstUnitWithoutTable; ++unit) {
            starts[unit - 0x80] = text.size();
            text.append(foldWithNormalization(QStringView(&unit, 1)));
        }
        starts.back() = text.size();
    }

    QStringView of(char16_t unit) const
    {
        const qsizetype start = starts[unit - 0x80];
        return QStringView(text).sliced(start, starts[unit - 0x80 + 1] - start);
    }
};

const FoldedUnits &foldedUnits()
{
    static const FoldedUnits table;
    return table;
}

bool foldsThroughTable(QStringView run)
{
    return std::all_of(run.begin(), run.end(), [](QChar c) { return c.unicode() < firstUnitWithoutTable; });
}

void appendASCIILowered(QString &result, QStringView text)
{
    for (const QChar c : text)
        result.append(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c);
}

} // namespace

QString foldByWholeRule(QStringView text)
{
    return foldWithNormalization(text);
}

std::optional<QByteArray> foldedLatin1(QStringView text)
{
    // Room for one byte per unit of the text not yet read is kept at every
    // step: an ASCII unit takes one, a unit that folds longer grows it.
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            out[used++] = char(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit);
            continue;
        }
        if (unit >= firstUnitWithoutTable)
            return std::nullopt;
        const QStringView folded = foldedUnits().of(unit);
        if (const qsizetype needed = used + folded.size() + (text.size() - i - 1); needed > result.size()) {
            result.resize(std::max(needed, 2 * result.size()));
            out = result.data();
        }
        for (const QChar c : folded) {
            if (c.unicode() >= 0x100)
                return std::nullopt;
            out[used++] = char(c.unicode());
        }
    }
    if (used < result.size()) {
        result.resize(used);
        result.squeeze();
    }
    return result;
}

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
        qsizetype end = other;
        while (end < text.size() && !isASCII(text.at(end)))
            ++end;
        const QStringView run = text.sliced(other, end - other);
        if (foldsThroughTable(run)) {
            appendASCIILowered(result, text.sliced(position, other - position));
            const FoldedUnits &table = foldedUnits();
            for (const QChar c : run)
                result.append(table.of(c.unicode()));
            position = end;
            continue;
        }
        const qsizetype start = std::max(position, other - 1);
        appendASCIILowered(result, text.mid(position, start - position));
        result.append(foldWithNormalization(text.mid(start, end - start)));
        position = end;
    }
    return result;
}

} // namespace sarvinel
