#include "platform/OneLineText.h"

#include "platform/TextTrimming.h"

#include <algorithm>

namespace sarvinel {

QString oneLineText(const QString &text)
{
    // All of these lie in the Basic Multilingual Plane: no surrogate pair
    // is split.
    const auto drawnAsBlank = [](QChar c) { return c == QLatin1Char('\t') || isLineEnd(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), drawnAsBlank))
        return text;
    QString line = text;
    std::replace_if(line.begin(), line.end(), drawnAsBlank, QLatin1Char(' '));
    return line;
}

} // namespace sarvinel
