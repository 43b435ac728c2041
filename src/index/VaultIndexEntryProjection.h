#pragma once

#include "index/PlacedCardTable.h"
#include "model/CardKinds.h"
#include "search/CardFieldItem.h"
#include "store/IndexEntry.h"
#include "store/IndexTermResolution.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// The Index of terms as the Index tab, its Add to Index footer and the Main
// Box rows query it: entries by letter, by a typed filter, by linked Zettel
// ID and by folded title, the terms each placed card is filed under, and the
// resolution of a typed term. Every lookup made while drawing is a table
// lookup; only the filter walks the records.
struct VaultIndexEntryProjection {
    struct Record {
        IndexEntry entry;
        // The title trimmed and folded for case and diacritics.
        QString normalizedTitle;
        QString letterKey;

        bool operator==(const Record &) const = default;
    };

    // One record per entry, in the order of the entries built from.
    QList<Record> records;
    // Letter key → its entries in record order.
    QHash<QString, QList<IndexEntry>> entriesByLetter;
    // Lower-cased (not trimmed) Zettel ID of a link → the linking entries,
    // once per link.
    QHash<QString, QList<IndexEntry>> entriesByZettelID;
    // Normalised title → entry; the last entry in record order wins.
    QHash<QString, IndexEntry> entriesByNormalizedTitle;
    // Placed item → the titles (as written) of the entries linking its card,
    // once per link. Only links whose Zettel ID names a placed card count.
    QHash<CardFieldItem::ID, QList<QString>> membershipTitlesByItemID;
    // The keys of `entriesByLetter`.
    QSet<QString> letterKeysWithEntries;

    // A filter that is not blank lists the entries whose folded title
    // contains the folded filter, whatever the letter; a blank filter lists
    // the entries under the letter key exactly as given.
    QList<IndexEntry> entries(QStringView filter, const QString &letterKey) const;

    // How a typed term relates to the Index for the card to be filed; absent
    // when the term is blank.
    std::optional<IndexTermResolution> resolveTerm(QStringView term, const ZettelCard &card) const;

    // After an edit that changed a placed card's id but not its title: the
    // card's membership titles move from the old id to the new one. Entries
    // link Zettel IDs, so nothing else changes.
    VaultIndexEntryProjection replacingCardID(const QString &oldID, const QString &newID) const;

    bool operator==(const VaultIndexEntryProjection &) const = default;
};

// `cardsByZettelID` is the index's table of placed cards by lower-cased
// Zettel ID; the entries are in Index-entry order.
VaultIndexEntryProjection makeIndexEntryProjection(
    const QList<IndexEntry> &entries, const PlacedCardLookup &cardsByZettelID);

// The letter a title is listed under: its first character folded and
// upper-cased ("über" → "U", "ωμέγα" → "Ω"); "0" when the title is blank or
// does not begin with a letter.
QString indexLetterKey(QStringView title);

} // namespace sarvinel
