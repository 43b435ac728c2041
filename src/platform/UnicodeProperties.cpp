/*
 * Answers per-character questions from two sources: ICU for numeric type and the Alphabetic
 * property, Qt's category tables for the letter, mark and number test.
 */
#include "platform/UnicodeProperties.h"

#include <QChar>

#include <unicode/uchar.h>

namespace sarvinel {

// U+4E00 has numeric type Numeric, so it passes here although its category is a letter.
bool hasNumericType(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool isLetterMarkOrNumber(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace sarvinel
