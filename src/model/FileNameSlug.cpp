#include "model/FileNameSlug.h"

#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"


namespace sarvinel {

namespace {

constexpr qsizetype slugLimit = 60;

QDateTime wholeSecondInUTC(const QDateTime &moment)
{
    // Qt::UTC (not a UTC time zone) makes the ISO form end in "Z".
    return QDateTime::fromSecsSinceEpoch(moment.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QString fileNameSlug(QStringView text)
{
    const QString lower = text.toString().toLower();
    QString replaced;
    replaced.reserve(lower.size());
    qsizetype index = 0;
    while (index < lower.size()) {
        const char32_t scalar = nextCodePoint(lower, index);
        if (isLetterMarkOrNumber(scalar))
            appendCodePoint(replaced, scalar);
        else
            replaced.append(u'-');
    }
    const QString joined = replaced.split(u'-', Qt::SkipEmptyParts).join(u'-');
    if (joined.isEmpty())
        return QStringLiteral("untitled");
    // The cut may end on a hyphen, so the slug can come out shorter than 60.
    QString slug = graphemePrefix(joined, slugLimit);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    return slug;
}

QString compactTimestamp(const QDateTime &moment)
{
    return wholeSecondInUTC(moment).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString internetDateTime(const QDateTime &moment)
{
    return wholeSecondInUTC(moment).toString(Qt::ISODate);
}

QString capitalizingFirstLetter(QStringView text)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    const QList<qsizetype> boundaries = graphemeBoundaries(trimmed);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        qsizetype index = boundaries.at(i);
        if (!isAlphabetic(nextCodePoint(trimmed, index)))
            continue;
        const qsizetype start = boundaries.at(i);
        const qsizetype length = boundaries.at(i + 1) - start;
        // The upper-case form may be longer ("ß" becomes "SS").
        return trimmed.left(start) + trimmed.mid(start, length).toUpper() + trimmed.mid(start + length);
    }
    return trimmed;
}

} // namespace sarvinel
