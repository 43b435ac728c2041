/*
 * Flattens text for places that must stay on one line, working run by run so that only white space
 * containing a line end changes.
 */
#include "store/SingleLineText.h"

#include "platform/TextTrimming.h"

namespace sarvinel {

QString singleLineText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // Every character of both sets lies in the Basic Multilingual Plane.
        const QChar c = text.at(i);
        if (!isBlankOrLineEnd(c.unicode())) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype end = i;
        bool hasLineEnd = false;
        while (end < text.size() && isBlankOrLineEnd(text.at(end).unicode())) {
            hasLineEnd = hasLineEnd || isLineEnd(text.at(end).unicode());
            ++end;
        }
        // "a \n b" becomes "a b", while two blanks without a line end between them stay two.
        if (hasLineEnd)
            result.append(u' ');
        else
            result.append(text.mid(i, end - i));
        i = end;
    }
    return result;
}

QString drawerEntryLine(QStringView key, QStringView value)
{
    const QString line = u':' + singleLineText(key) + QStringLiteral(": ") + singleLineText(value);
    // Only a blank value matches: ":END: x" keeps its text after trimming and is written as it is.
    if (trimBlanksView(line) == u":END:")
        return QStringLiteral(": ") + line.mid(1);
    return line;
}

} // namespace sarvinel
