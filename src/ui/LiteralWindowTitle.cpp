/*
 * Doubles "[*]" wherever it occurs: "a[*]b" becomes "a[*][*]b".
 */
#include "ui/LiteralWindowTitle.h"

namespace sarvinel {

QString literalWindowTitle(const QString &text)
{
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace sarvinel
