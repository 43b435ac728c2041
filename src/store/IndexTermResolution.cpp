/*
 * Reduces a typed term to the forms it is compared under. Guessing a singular or plural builds on
 * the other two steps: white space is collapsed first, then the result is folded, so the endings
 * are tested without regard to case.
 */
#include "store/IndexTermResolution.h"

#include "platform/Folding.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

QString foldedIndexTerm(QStringView term)
{
    return fold(trimBlanksAndLineEnds(term));
}

QString collapsedIndexTerm(QStringView term)
{
    QStringList pieces;
    QString piece;
    // White space here is Unicode White_Space, line breaks included; all of
    // it lies in the Basic Multilingual Plane.
    for (const QChar c : term) {
        if (c.isSpace()) {
            // The exchange empties the piece for the next word; a second blank in a row then finds
            // it empty and adds nothing.
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return trimBlanksAndLineEnds(pieces.join(u' '));
}

QList<QString> termNumberVariants(QStringView term)
{
    const QString collapsed = collapsedIndexTerm(term);
    if (collapsed.isEmpty())
        return {};
    const QString f = foldedIndexTerm(collapsed);
    const qsizetype length = graphemeCount(f);
    // This must precede the plain "s" rule, which would turn "cities" into "citie".
    if (f.endsWith(QLatin1String("ies")) && length >= 4)
        return {f.chopped(3) + u'y'};
    // "bus" has only three graphemes, so it falls through and gives "buss".
    if (f.endsWith(u's') && !f.endsWith(QLatin1String("ss")) && length >= 4)
        return {f.chopped(1)};
    QList<QString> variants{f + u's'};
    if (f.endsWith(u'y') && length >= 2)
        variants.append(f.chopped(1) + QStringLiteral("ies"));
    return variants;
}

} // namespace sarvinel
