#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The order of text shown in lists: numeric ("2" before "10"), case- and
// width-insensitive first, locale-aware, and a total order (it returns 0
// only for identical text). Never depends on the C locale: under C or POSIX
// the root collation is used. Negative, zero or positive like strcmp.
int standardCompare(QStringView a, QStringView b);

inline bool standardLess(QStringView a, QStringView b)
{
    return standardCompare(a, b) < 0;
}

// Unicode case-insensitive comparison of canonically equivalent text.
int caseInsensitiveCompare(QStringView a, QStringView b);
bool caseInsensitiveEqual(QStringView a, QStringView b);

// Whether `text.toLower()` equals `lowered`; ASCII text is compared code
// unit by code unit, without making the lowered copy.
bool lowersTo(QStringView text, QStringView lowered);

// Plain text order: by Unicode scalar values, not by UTF-16 code units
// (which put U+FFFF after U+10000).
int codePointCompare(QStringView a, QStringView b);

} // namespace sarvinel
