#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace sarvinel {

// Reads the Unicode scalar at `index` and moves `index` past it. A lone
// surrogate is returned as it is.
inline char32_t nextCodePoint(QStringView text, qsizetype &index)
{
    const char16_t unit = text.at(index).unicode();
    ++index;
    if (QChar::isHighSurrogate(unit) && index < text.size()) {
        const char16_t low = text.at(index).unicode();
        if (QChar::isLowSurrogate(low)) {
            ++index;
            return QChar::surrogateToUcs4(unit, low);
        }
    }
    return unit;
}

inline void appendCodePoint(QString &text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(char16_t(c)));
    }
}

} // namespace sarvinel
