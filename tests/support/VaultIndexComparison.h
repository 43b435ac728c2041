#pragma once

// Compares a vault index kept up to date by refreshes and single-card edits
// with a fresh full load of the same folder. Everything a reader can observe
// must agree, except what the incremental paths are allowed to keep in
// another form: the search index (its answers are compared instead), the
// override layers of the anchor and map projections (their effective
// contents are compared), the order of hub backlinks, the order of Index
// entries that share a title, the titles shown on Index links (an in-place
// title edit re-titles them in memory only), and, after a content-only
// in-place edit, the indexed-card tables and the neighbourhood projection.

#include "index/VaultIndex.h"

#include <QtTest>

#include <algorithm>

namespace sarvinel::testing {

template<typename T, typename Less>
QList<T> sortedBy(QList<T> list, Less less)
{
    std::stable_sort(list.begin(), list.end(), less);
    return list;
}

inline QList<IndexEntry> entriesWithoutLinkTitles(QList<IndexEntry> entries)
{
    for (IndexEntry &entry : entries) {
        for (IndexEntryLink &link : entry.links)
            link.title.clear();
    }
    return sortedBy(entries, [](const IndexEntry &a, const IndexEntry &b) { return a.fileURL < b.fileURL; });
}

inline QList<VaultIndexDiagnostic> diagnosticSet(const QList<VaultIndexDiagnostic> &diagnostics)
{
    return sortedBy(diagnostics, [](const VaultIndexDiagnostic &a, const VaultIndexDiagnostic &b) {
        return std::tie(a.fileURL, a.message) < std::tie(b.fileURL, b.message);
    });
}

inline QList<VaultAnchorProjection::Record> effectiveAnchorRecords(const VaultAnchorProjection &projection)
{
    QList<VaultAnchorProjection::Record> records = projection.records();
    for (VaultAnchorProjection::Record &record : records)
        record = projection.recordOverridesByCardID().value(record.cardID, record);
    return records;
}

inline QStringList edgeSet(const VaultMapProjection &projection)
{
    QStringList edges;
    for (const VaultMapEdge &edge : projection.effectiveEdges())
        edges.append(edge.id() + u'|' + edge.label);
    edges.sort();
    return edges;
}

inline QHash<QString, QStringList> backlinkSets(const VaultContextProjection &projection)
{
    QHash<QString, QStringList> sets;
    for (auto it = projection.hubBacklinkCardIDsByTargetZettelID.cbegin();
         it != projection.hubBacklinkCardIDsByTargetZettelID.cend(); ++it) {
        QStringList ids = it.value();
        ids.sort();
        sets.insert(it.key(), ids);
    }
    return sets;
}

// `allowStaleIndexedCards`: a content-only in-place edit happened since the
// last rebuild. `linkTitlesAsRead`: no save changed a title in place, so the
// Index links show the titles their files hold.
inline void compareWithFullLoad(const VaultIndex &actual, const VaultIndex &expected,
    bool allowStaleIndexedCards = false, bool linkTitlesAsRead = false)
{
    QCOMPARE(actual.bibliography(), expected.bibliography());
    QCOMPARE(entriesWithoutLinkTitles(actual.indexEntries()), entriesWithoutLinkTitles(expected.indexEntries()));
    if (linkTitlesAsRead) {
        const auto byFile = [](QList<IndexEntry> entries) {
            return sortedBy(entries, [](const IndexEntry &a, const IndexEntry &b) { return a.fileURL < b.fileURL; });
        };
        QCOMPARE(byFile(actual.indexEntries()), byFile(expected.indexEntries()));
    }
    if (actual.cards() != expected.cards()) {
        const auto describe = [](const QList<ZettelCard> &cards) {
            QStringList lines;
            for (const ZettelCard &card : cards)
                lines.append(card.zettelID + u' ' + card.fileURL.section(u'/', -1) + u' ' + card.title);
            return lines;
        };
        QCOMPARE(describe(actual.cards()), describe(expected.cards()));
    }
    QCOMPARE(actual.cards(), expected.cards());
    QCOMPARE(actual.unplacedCards(), expected.unplacedCards());
    QCOMPARE(actual.literatureNotes(), expected.literatureNotes());
    QCOMPARE(actual.pendingLiteratureNotes(), expected.pendingLiteratureNotes());
    QCOMPARE(actual.cardsByID(), expected.cardsByID());
    QCOMPARE(actual.cardsByZettelID(), expected.cardsByZettelID());
    QCOMPARE(actual.cardsByUUID(), expected.cardsByUUID());
    QCOMPARE(actual.literatureNotesByUUID(), expected.literatureNotesByUUID());
    QCOMPARE(actual.pendingLiteratureNotesByUUID(), expected.pendingLiteratureNotesByUUID());
    QCOMPARE(actual.occupiedZettelIDs(), expected.occupiedZettelIDs());
    QCOMPARE(actual.cardDocumentURLs(), expected.cardDocumentURLs());
    QCOMPARE(actual.sourceVaultURL(), expected.sourceVaultURL());
    QCOMPARE(diagnosticSet(actual.parseDiagnostics()), diagnosticSet(expected.parseDiagnostics()));
    QCOMPARE(diagnosticSet(actual.diagnostics()), diagnosticSet(expected.diagnostics()));
    if (!allowStaleIndexedCards) {
        QCOMPARE(actual.indexedCards(), expected.indexedCards());
        QCOMPARE(actual.indexedCardsByID(), expected.indexedCardsByID());
        QCOMPARE(actual.indexedCardsByZettelID(), expected.indexedCardsByZettelID());
        QCOMPARE(actual.neighborhoodProjection().neighborhood(std::nullopt),
            expected.neighborhoodProjection().neighborhood(std::nullopt));
        for (const ZettelCard &card : expected.cards())
            QCOMPARE(actual.neighborhoodProjection().neighborhood(card), expected.neighborhoodProjection().neighborhood(card));
    } else {
        QCOMPARE(actual.indexedCards().size(), expected.indexedCards().size());
        QCOMPARE(actual.indexedCardsByID().keys().size(), expected.indexedCardsByID().keys().size());
    }

    const VaultContextProjection &context = actual.contextProjection();
    QCOMPARE(context.rootCardIDs, expected.contextProjection().rootCardIDs);
    QCOMPARE(context.recentCardIDs, expected.contextProjection().recentCardIDs);
    QCOMPARE(context.hubCardIDs, expected.contextProjection().hubCardIDs);
    QCOMPARE(backlinkSets(context), backlinkSets(expected.contextProjection()));
    QCOMPARE(effectiveAnchorRecords(actual.anchorProjection()), effectiveAnchorRecords(expected.anchorProjection()));
    QCOMPARE(actual.anchorProjection().browseCardIDs(), expected.anchorProjection().browseCardIDs());
    const VaultMapProjection &map = actual.vaultMapProjection();
    QCOMPARE(map.nodes, expected.vaultMapProjection().nodes);
    QCOMPARE(edgeSet(map), edgeSet(expected.vaultMapProjection()));
    QCOMPARE(map.placedNodeIDsByDisplayID, expected.vaultMapProjection().placedNodeIDsByDisplayID);
    QCOMPARE(map.literatureNodeIDsByDisplayID, expected.vaultMapProjection().literatureNodeIDsByDisplayID);
    // The Index projection answers from the index's own entries and table.
    QCOMPARE(actual.indexEntryProjection(), makeIndexEntryProjection(actual.indexEntries(), actual.cardsByZettelID()));

    using Scope = CardFieldSearch::Scope;
    for (const Scope scope : {Scope::main, Scope::pending, Scope::hubs, Scope::literature, Scope::pendingLiterature})
        QCOMPARE(actual.cardFieldSearchIndex().records(scope), expected.cardFieldSearchIndex().records(scope));
}

} // namespace sarvinel::testing
