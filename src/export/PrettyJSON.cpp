/*
 * Writes JSON text from the inside out: strings are quoted and escaped first, then passed as
 * finished text into objects and arrays, which only add layout. Nothing checks that a passed value
 * is valid JSON, so the caller must write plain strings with the string function first.
 */
#include "export/PrettyJSON.h"

#include <QStringList>

#include <algorithm>

namespace sarvinel {

namespace {

QString indentation(int level)
{
    return QString(2 * level, QLatin1Char(' '));
}

// Expects lines that are already indented and indents only the closing bracket. The opening one
// gets no indentation, since it follows a key or the indentation set by the enclosing array.
QString enclosed(const QChar open, const QStringList &lines, const QChar close, int level)
{
    if (lines.isEmpty())
        return QString(open) + QStringLiteral("\n\n") + indentation(level) + close;
    return QString(open) + QLatin1Char('\n') + lines.join(QStringLiteral(",\n")) + QLatin1Char('\n')
        + indentation(level) + close;
}

} // namespace

QString prettyJSONString(const QString &text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'/':
            result += QStringLiteral("\\/");
            break;
        case u'\b':
            result += QStringLiteral("\\b");
            break;
        case u'\f':
            result += QStringLiteral("\\f");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result + QLatin1Char('"');
}

QString prettyJSONObject(QList<std::pair<QString, QString>> members, int level)
{
    // Comparing QStrings would order by UTF-16 units, which puts U+1F600 before U+FF01; in UTF-8
    // bytes it comes after.
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QStringList lines;
    for (const auto &[key, value] : members)
        lines.append(indentation(level + 1) + prettyJSONString(key) + QStringLiteral(" : ") + value);
    return enclosed(QLatin1Char('{'), lines, QLatin1Char('}'), level);
}

// Elements keep the given order, unlike the members of an object.
QString prettyJSONArray(const QList<QString> &elements, int level)
{
    QStringList lines;
    for (const QString &element : elements)
        lines.append(indentation(level + 1) + element);
    return enclosed(QLatin1Char('['), lines, QLatin1Char(']'), level);
}

} // namespace sarvinel
