#include "platform/Folding.h"

#include "platform/CodePoints.h"

#include <QChar>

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

} // namespace

QString fold(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    const QString caseFolded = fullCaseFold(decomposed);
    // Case folding can produce new combining marks ("İ" gives "i" plus a dot),
    // so decompose again before dropping the marks.
    const QString stripped = withoutNonSpacingMarks(caseFolded.normalized(QString::NormalizationForm_D));
    return stripped.normalized(QString::NormalizationForm_C);
}

} // namespace sarvinel
