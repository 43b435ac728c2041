#pragma once

#include "store/IndexEntry.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// How a typed term relates to the Index for one placed Zettel.
struct IndexTermResolution {
    enum class Kind {
        // An entry's title matches and the Zettel is filed under it.
        alreadyIndexed,
        // An entry's title matches and the Zettel is not filed under it.
        existing,
        // No title matches, but a singular or plural form of the term does.
        numberVariant,
        // Nothing matches: the term would make a new entry.
        newTerm,
    };

    Kind kind = Kind::newTerm;
    // alreadyIndexed, existing: the matching entry; numberVariant: the
    // preferred entry. Empty for newTerm.
    IndexEntry entry;
    // numberVariant: the proposed term; newTerm: the term. Both as typed,
    // white space collapsed. Empty otherwise.
    QString term;
    // numberVariant: whether the Zettel is filed under the preferred entry.
    bool isAlreadyIndexed = false;

    static IndexTermResolution alreadyIndexed(const IndexEntry &entry) { return {Kind::alreadyIndexed, entry, {}, false}; }
    static IndexTermResolution existing(const IndexEntry &entry) { return {Kind::existing, entry, {}, false}; }
    static IndexTermResolution numberVariant(const QString &proposedTerm, const IndexEntry &preferredEntry,
                                             bool isAlreadyIndexed)
    {
        return {Kind::numberVariant, preferredEntry, proposedTerm, isAlreadyIndexed};
    }
    static IndexTermResolution newTerm(const QString &term) { return {Kind::newTerm, {}, term, false}; }

    const QString &proposedTerm() const { return term; }
    const IndexEntry &preferredEntry() const { return entry; }

    bool operator==(const IndexTermResolution &) const = default;
};

// The folded key under which Index terms are matched: trimmed of white
// space and line breaks, then folded for case and diacritics.
QString foldedIndexTerm(QStringView term);

// The term with every run of white space (line breaks included) collapsed
// to one blank and trimmed: the term as typed.
QString collapsedIndexTerm(QStringView term);

// The folded singular or plural forms of a term that the term resolution
// tries, in order: "cities" gives "city", "city" gives "citys" and
// "cities", "glass" gives "glasss". Empty for a blank term.
QList<QString> termNumberVariants(QStringView term);

} // namespace sarvinel
