/*
 * Turns a list of index entries into lookup tables in one pass, then answers queries from those
 * tables without touching the entries again. Titles are folded on the way in, and typed text is
 * folded again at query time, so the two sides meet in the same form. The tables hold copies of
 * the entries, so a change to one entry calls for a new projection. The exception is a changed
 * card id, which is patched into a copy.
 */
#include "index/VaultIndexEntryProjection.h"

#include "platform/CodePoints.h"
#include "platform/Folding.h"
#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

const QString &digitKey()
{
    static const QString key = QStringLiteral("0");
    return key;
}

bool linksZettel(const IndexEntry &entry, const QString &zettelID)
{
    // Ignoring case here matches the lower-cased keys of the link table: a link "12A" counts for
    // card "12a".
    for (const IndexEntryLink &link : entry.links) {
        if (caseInsensitiveEqual(link.zettelID, zettelID))
            return true;
    }
    return false;
}

} // namespace

QString indexLetterKey(QStringView title)
{
    const QString trimmed = trimBlanksAndLineEnds(title);
    if (trimmed.isEmpty())
        return digitKey();
    // A whole grapheme is taken so that a letter and its combining mark fold together: "e" plus a
    // combining acute passes the letter test on "e" and is keyed "E".
    const QString first = graphemePrefix(trimmed, 1);
    qsizetype position = 0;
    // Letters only (the L* categories): digits, punctuation and symbols all
    // share the key "0".
    if (!QChar::isLetter(nextCodePoint(first, position)))
        return digitKey();
    const QString folded = fold(first);
    if (folded.isEmpty())
        return digitKey();
    // Folding may turn one character into several ("ß" → "ss"); the key is
    // the first of them.
    return graphemePrefix(folded, 1).toUpper();
}

VaultIndexEntryProjection makeIndexEntryProjection(
    const QList<IndexEntry> &entries, const PlacedCardLookup &cardsByZettelID)
{
    VaultIndexEntryProjection projection;
    projection.records.reserve(entries.size());
    projection.entriesByNormalizedTitle.reserve(entries.size());
    for (const IndexEntry &entry : entries) {
        VaultIndexEntryProjection::Record record{entry, foldedIndexTerm(entry.title), indexLetterKey(entry.title)};
        // The record's keys are read here and below before the record is moved into the list at
        // the end of the loop body.
        projection.entriesByLetter[record.letterKey].append(entry);
        projection.entriesByNormalizedTitle.insert(record.normalizedTitle, entry);
        for (const IndexEntryLink &link : entry.links) {
            const QString key = link.zettelID.toLower();
            projection.entriesByZettelID[key].append(entry);
            // A link to an ID without a placed card stays in the table above but adds no
            // membership title.
            if (const ZettelCard *card = cardsByZettelID.find(key))
                projection.membershipTitlesByItemID[CardFieldItem::ID::placed(card->id)].append(entry.title);
        }
        projection.records.append(std::move(record));
    }
    for (auto it = projection.entriesByLetter.cbegin(); it != projection.entriesByLetter.cend(); ++it)
        projection.letterKeysWithEntries.insert(it.key());
    return projection;
}

QList<IndexEntry> VaultIndexEntryProjection::entries(QStringView filter, const QString &letterKey) const
{
    const QString trimmed = trimBlanksAndLineEnds(filter);
    // An unknown letter key gives an empty list and adds nothing to the table.
    if (trimmed.isEmpty())
        return entriesByLetter.value(letterKey);
    const QString folded = fold(trimmed);
    QList<IndexEntry> matches;
    for (const Record &record : records) {
        if (record.normalizedTitle.contains(folded))
            matches.append(record.entry);
    }
    return matches;
}

std::optional<IndexTermResolution> VaultIndexEntryProjection::resolveTerm(
    QStringView term, const ZettelCard &card) const
{
    const QString collapsed = collapsedIndexTerm(term);
    if (collapsed.isEmpty())
        return std::nullopt;
    // The exact title is tried before the number variants, so an entry that already exists under
    // the typed form wins over its singular or plural neighbour.
    if (const auto found = entriesByNormalizedTitle.constFind(foldedIndexTerm(collapsed));
        found != entriesByNormalizedTitle.cend()) {
        return linksZettel(*found, card.zettelID) ? IndexTermResolution::alreadyIndexed(*found)
                                                  : IndexTermResolution::existing(*found);
    }
    // Variants are looked up as they come, without folding here, and the first one found decides.
    for (const QString &variant : termNumberVariants(collapsed)) {
        if (const auto found = entriesByNormalizedTitle.constFind(variant); found != entriesByNormalizedTitle.cend())
            return IndexTermResolution::numberVariant(collapsed, *found, linksZettel(*found, card.zettelID));
    }
    return IndexTermResolution::newTerm(collapsed);
}

VaultIndexEntryProjection VaultIndexEntryProjection::replacingCardID(const QString &oldID, const QString &newID) const
{
    const CardFieldItem::ID oldKey = CardFieldItem::ID::placed(oldID);
    if (oldID == newID || !membershipTitlesByItemID.contains(oldKey))
        return *this;
    VaultIndexEntryProjection patched = *this;
    // Taking the list removes the old key; a list already under the new id would be replaced, not
    // merged.
    patched.membershipTitlesByItemID.insert(
        CardFieldItem::ID::placed(newID), patched.membershipTitlesByItemID.take(oldKey));
    return patched;
}

} // namespace sarvinel
