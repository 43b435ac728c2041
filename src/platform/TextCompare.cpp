#include "platform/TextCompare.h"

#include "platform/CodePoints.h"
#include "platform/UnicodeNormalization.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>

namespace sarvinel {

namespace {

struct CollatorCloser {
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using CollatorPointer = std::unique_ptr<UCollator, CollatorCloser>;

// The collator locale follows the default QLocale; C and POSIX fall back to
// the root collation, which still knows numeric order and case levels.
QByteArray collatorLocaleName()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QByteArray();
    return locale.name().toLatin1();
}

struct ThreadCollators {
    // The default locale they were opened for: comparing it is cheap, while
    // its name is built anew on every call.
    QLocale locale;
    QByteArray localeName;
    CollatorPointer secondary; // ignores case
    CollatorPointer tertiary;  // tells case apart ("a" before "A")
    bool initialised = false;
};

CollatorPointer openCollator(const QByteArray &localeName, UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorPointer collator(ucol_open(localeName.isEmpty() ? "" : localeName.constData(), &status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(ucol_open("", &status));
    }
    if (!collator)
        return collator;
    status = U_ZERO_ERROR;
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, strength, &status);
    return collator;
}

// One pair of collators per thread: parsing and loading run on background
// threads, and ICU collators must not be shared between threads.
ThreadCollators &threadCollators()
{
    thread_local ThreadCollators collators;
    const QLocale locale;
    if (collators.initialised && collators.locale == locale)
        return collators;
    collators.locale = locale;
    const QByteArray name = collatorLocaleName();
    if (!collators.initialised || collators.localeName != name) {
        collators.localeName = name;
        collators.secondary = openCollator(name, UCOL_SECONDARY);
        collators.tertiary = openCollator(name, UCOL_TERTIARY);
        collators.initialised = true;
    }
    return collators;
}

int collate(UCollator *collator, QStringView a, QStringView b)
{
    if (!collator)
        return 0;
    const UCollationResult result = ucol_strcoll(collator,
        reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int standardCompare(QStringView a, QStringView b)
{
    ThreadCollators &collators = threadCollators();
    if (const int result = collate(collators.secondary.get(), a, b))
        return result;
    if (const int result = collate(collators.tertiary.get(), a, b))
        return result;
    return codePointCompare(a, b);
}

namespace {

// Text below U+0300 holds no combining mark, so it is already in NFC.
bool isBelowCombiningMarks(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
}

} // namespace

int caseInsensitiveCompare(QStringView a, QStringView b)
{
    if (isBelowCombiningMarks(a) && isBelowCombiningMarks(b))
        return sign(a.compare(b, Qt::CaseInsensitive));
    const QString left = composedNormalForm(a);
    const QString right = composedNormalForm(b);
    return sign(QString::compare(left, right, Qt::CaseInsensitive));
}

bool caseInsensitiveEqual(QStringView a, QStringView b)
{
    return caseInsensitiveCompare(a, b) == 0;
}

int codePointCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t l = nextCodePoint(a, i);
        const char32_t r = nextCodePoint(b, j);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool lowersTo(QStringView text, QStringView lowered)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Beyond ASCII, lowering can change the length or map a letter into
        // ASCII (the Kelvin sign), so the whole text is lowered. The ASCII
        // prefix before it lowers to itself, one code unit each.
        if (c >= 0x80)
            return text.toString().toLower() == lowered;
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (i >= lowered.size() || lowered.at(i).unicode() != lower)
            return false;
    }
    return lowered.size() == text.size();
}

} // namespace sarvinel
