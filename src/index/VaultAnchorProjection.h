#pragma once

#include "index/AnchorTokenSet.h"
#include "model/CardKinds.h"
#include "model/FolgezettelID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace sarvinel {

// A placed card proposed as the anchor under or beside which an inbox card
// is placed, and why.
struct AnchorCandidateMatch {
    QString cardID;
    // "Browse candidate", "Matched: " and shared words, or "Filter match".
    QString reason;

    bool operator==(const AnchorCandidateMatch &) const = default;
};

// The words of a text that anchor matching compares: lower-cased runs of
// letters and numbers of at least four user-perceived characters, without
// the common stop words.
QSet<QString> anchorTokens(QStringView text);

// The read model behind the Anchor Finder: one search record per placed card
// in box order, answering suggestions for an inbox card and filter matches.
// In-place edits that keep a card's id are kept as overrides so the record
// list need not be copied.
class VaultAnchorProjection {
public:
    struct Record {
        QString cardID;
        FolgezettelID folgezettel;
        // The anchor tokens of the card's title and body.
        AnchorTokenSet tokens;
        // The card's texts as the card holds them (shared with it, not
        // copied); the filter searches them joined and lower-cased.
        QString zettelID;
        QString title;
        QString body;

        // Address, title and body joined by blanks, lower-cased.
        QString searchableText() const;
        // Equal ids, addresses, token sets and searchable texts.
        bool operator==(const Record &other) const;
    };

    VaultAnchorProjection();

    const QList<Record> &records() const { return m_records; }
    const QHash<QString, Record> &recordOverridesByCardID() const { return m_recordOverridesByCardID; }
    // The card ids in record order, for browsing.
    const QList<QString> &browseCardIDs() const { return m_browseCardIDs; }

    // Up to ten placed cards sharing words with the inbox card, most shared
    // words first, ties in box order; the first eight cards of the box when
    // the inbox card has no words to share.
    QList<AnchorCandidateMatch> candidates(const UnplacedCard &inboxCard) const;
    // Up to twenty cards, in box order, whose address, title and body hold
    // every word of the filter text (inside words too); none for a blank
    // filter, the first twenty for a filter without words.
    QList<AnchorCandidateMatch> filterMatches(const QString &filterText) const;

    // The patch after an in-place edit of one placed card: an override when
    // the id is kept (a long card's record is replaced at its place
    // instead); when the id changed the overrides are folded into the
    // records and the card is renamed at its place. Never re-sorts.
    VaultAnchorProjection replacingCard(const ZettelCard &old, const ZettelCard &updated) const;
    // The patch after the record at `removedPosition` (in this projection's
    // order; -1 for none) left the list and `inserted` (if any) joined it at
    // `insertedPosition` (in the order after the removal). The other records
    // keep the tables they were built with; only their positions move.
    VaultAnchorProjection movingCards(qsizetype removedPosition, const ZettelCard *inserted,
        qsizetype insertedPosition) const;

    bool operator==(const VaultAnchorProjection &other) const
    {
        return m_records == other.m_records && m_recordOverridesByCardID == other.m_recordOverridesByCardID
            && m_browseCardIDs == other.m_browseCardIDs;
    }

private:
    const Record &effectiveRecord(qsizetype position) const;
    // The positions whose record is held as the override of its card id.
    QList<qsizetype> positionsOf(const QString &cardID) const;
    // Positions where the search tables cannot be trusted: records changed
    // since the tables were built, and records of overridden cards.
    QSet<qsizetype> positionsAnsweredDirectly() const;
    QList<AnchorCandidateMatch> filterByWalking(const QList<QString> &tokens) const;
    // Where the tables describe a record, and which record a table row now
    // is (-1: none); both the identity until a record moved.
    qint32 tablePosition(qsizetype position) const;
    qsizetype recordPosition(qint32 tablePosition) const;
    // Per-row values of the tables as values per record, zero where the
    // tables describe no record.
    std::vector<int> byRecord(std::vector<int> byTableRow) const;
    // The address, title and body of each table row's record, what the
    // filter's tables are made of.
    QList<ZettelCard> cardTextsOfTableRows() const;

    QList<Record> m_records;
    QHash<QString, Record> m_recordOverridesByCardID;
    QList<QString> m_browseCardIDs;
    // Tables built with the records (shared by every patched copy) that let
    // a query skip records that cannot match; `m_stalePositions` lists the
    // records replaced since.
    std::shared_ptr<const AnchorSearchTables> m_tables;
    QSet<qsizetype> m_stalePositions;
    // Empty while record positions are the tables' rows.
    std::vector<qint32> m_tablePositionOfRecord;
    std::vector<qint32> m_recordOfTablePosition;

    friend VaultAnchorProjection makeAnchorRecords(const QList<ZettelCard> &cards);
};

VaultAnchorProjection::Record makeAnchorRecord(const ZettelCard &card);
// One record per card, in the order given (the index passes box order).
VaultAnchorProjection makeAnchorRecords(const QList<ZettelCard> &cards);

} // namespace sarvinel
