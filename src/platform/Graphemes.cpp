/*
 * Cuts text only between user-perceived characters. The other functions build on
 * graphemeBoundaries, whose list starts with 0 and holds one entry more than there are graphemes.
 */
#include "platform/Graphemes.h"

#include <QTextBoundaryFinder>

namespace sarvinel {

QList<qsizetype> graphemeBoundaries(QStringView text)
{
    QList<qsizetype> boundaries;
    // Empty text still gives the entry 0, so the count comes to 1 - 1 = 0.
    if (text.isEmpty()) {
        boundaries.append(0);
        return boundaries;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // "e", U+0301, "x" gives 0, 2, 3: two graphemes.
    for (qsizetype position = 0; position != -1; position = finder.toNextBoundary())
        boundaries.append(position);
    return boundaries;
}

qsizetype graphemeCount(QStringView text)
{
    return graphemeBoundaries(text).size() - 1;
}

QString graphemePrefix(QStringView text, qsizetype count)
{
    if (count <= 0)
        return QString();
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    // This also keeps the index below within the list.
    if (count >= boundaries.size() - 1)
        return text.toString();
    return text.left(boundaries.at(count)).toString();
}

QList<QString> graphemes(QStringView text)
{
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    QList<QString> result;
    result.reserve(boundaries.size() - 1);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i)
        result.append(text.mid(boundaries.at(i), boundaries.at(i + 1) - boundaries.at(i)).toString());
    return result;
}

} // namespace sarvinel
