/*
 * Filters text down to what XML 1.0 allows, going through its UTF-16 units and dropping the rest
 * without a substitute.
 */
#include "export/XmlText.h"

namespace sarvinel {

namespace {

bool isAllowedBMPCharacter(char16_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QString xmlAllowedText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            // Taking both halves moves the index past the low one, so the check further down meets
            // only low surrogates without a partner.
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                result.append(c);
                result.append(text[++i]);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (isAllowedBMPCharacter(c.unicode()))
            result.append(c);
    }
    return result;
}

} // namespace sarvinel
