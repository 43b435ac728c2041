/*
 * Answers anchor suggestions for an inbox card and text filters over the placed cards. A build
 * makes search tables and one record per card, the record's position being its table row. A query
 * first takes a value per row from the tables and maps it to record positions with `byRecord`. It
 * then works out anew the records named by `positionsAnsweredDirectly`, since the tables may no
 * longer describe them. Card data is read through `effectiveRecord`, so that an override wins over
 * the record it stands for.
 */
#include "index/VaultAnchorProjection.h"

#include "index/AnchorRanking.h"
#include "index/AnchorSearchTables.h"
#include "index/AnchorWords.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>

namespace sarvinel {

using namespace anchors;

namespace {

constexpr qsizetype browseLimit = 8;
constexpr qsizetype suggestionLimit = 10;
// Caps only the words named in a reason; the ranking still counts every shared word.
constexpr qsizetype reasonTokenLimit = 4;
// Both filter paths stop at this number, so they cut off a long result alike.
constexpr qsizetype filterLimit = 20;

} // namespace

QString VaultAnchorProjection::Record::searchableText() const
{
    return joinedCardText(joinedCardText(zettelID, title), body).toLower();
}

bool VaultAnchorProjection::Record::operator==(const Record &other) const
{
    if (cardID != other.cardID || !(folgezettel == other.folgezettel) || !(tokens == other.tokens))
        return false;
    // Comparing the fields first avoids building two joined texts in the usual case. The fallback
    // accepts texts that are divided differently but join to the same string, such as title "a b"
    // with body "c" and title "a" with body "b c".
    return (zettelID == other.zettelID && title == other.title && body == other.body)
        || searchableText() == other.searchableText();
}

QSet<QString> anchorTokens(QStringView text)
{
    QSet<QString> tokens;
    forEachToken(text.toString().toLower(), [&](QStringView token) { tokens.insert(token.toString()); });
    return tokens;
}

namespace {

// `tables` must have been built from this same list in the same order, because each record's token
// set is tied to its card's position as the table row.
QList<VaultAnchorProjection::Record> recordsOf(const QList<ZettelCard> &cards,
    const std::shared_ptr<const AnchorSearchTables> &tables)
{
    QList<VaultAnchorProjection::Record> records;
    records.reserve(cards.size());
    for (qint32 position = 0; position < cards.size(); ++position) {
        const ZettelCard &card = cards.at(position);
        records.append(VaultAnchorProjection::Record{card.id, card.folgezettel, AnchorTokenSet(tables, position),
            card.zettelID, card.title, card.body});
    }
    return records;
}

} // namespace

VaultAnchorProjection::Record makeAnchorRecord(const ZettelCard &card)
{
    const QList<ZettelCard> cards{card};
    // Builds tables for just this card, so its tokens are read from row 0 in the same way as those
    // of a full build.
    return recordsOf(cards, AnchorSearchTables::build(cards)).first();
}

VaultAnchorProjection makeAnchorRecords(const QList<ZettelCard> &cards)
{
    VaultAnchorProjection projection;
    // The tables come first because the records' token sets refer to them. The two position maps
    // stay empty, which means that record positions and table rows are the same.
    projection.m_tables = AnchorSearchTables::build(cards);
    projection.m_records = recordsOf(cards, projection.m_tables);
    projection.m_browseCardIDs.reserve(cards.size());
    for (const ZettelCard &card : cards)
        projection.m_browseCardIDs.append(card.id);
    return projection;
}

VaultAnchorProjection::VaultAnchorProjection()
    : m_tables(AnchorSearchTables::empty())
{
}

const VaultAnchorProjection::Record &VaultAnchorProjection::effectiveRecord(qsizetype position) const
{
    const Record &record = m_records.at(position);
    // Skips hashing the id while nothing is overridden. The lookup goes by the id of the stored
    // record, so if several records share an id, one override answers for all of them.
    if (!m_recordOverridesByCardID.isEmpty()) {
        if (const auto found = m_recordOverridesByCardID.constFind(record.cardID);
            found != m_recordOverridesByCardID.cend()) {
            return *found;
        }
    }
    return record;
}

qint32 VaultAnchorProjection::tablePosition(qsizetype position) const
{
    return m_tablePositionOfRecord.empty() ? qint32(position) : m_tablePositionOfRecord[std::size_t(position)];
}

qsizetype VaultAnchorProjection::recordPosition(qint32 tablePosition) const
{
    return m_recordOfTablePosition.empty() ? tablePosition : m_recordOfTablePosition[std::size_t(tablePosition)];
}

std::vector<int> VaultAnchorProjection::byRecord(std::vector<int> byTableRow) const
{
    if (m_recordOfTablePosition.empty())
        return byTableRow;
    // Starts at zero so that a record without a row gets no value. With the map {0, -1, 1}, row
    // values {3, 5, 2} and three records, the result is {3, 2, 0}: the value of row 1 is dropped
    // and record 2 has none.
    std::vector<int> values(std::size_t(m_records.size()), 0);
    for (std::size_t row = 0; row < byTableRow.size(); ++row) {
        if (const qint32 position = m_recordOfTablePosition[row]; position >= 0)
            values[std::size_t(position)] = byTableRow[row];
    }
    return values;
}

QList<ZettelCard> VaultAnchorProjection::cardTextsOfTableRows() const
{
    // A row whose record is gone keeps its default card, so that the later rows keep their
    // numbers.
    QList<ZettelCard> cards(m_tables->cardCount);
    for (qint32 row = 0; row < qint32(cards.size()); ++row) {
        if (const qsizetype position = recordPosition(row); position >= 0) {
            // Reads the stored record and not its override; overridden cards are answered
            // directly, so what their rows say is not used in the end.
            const Record &record = m_records.at(position);
            ZettelCard &card = cards[row];
            card.zettelID = record.zettelID;
            card.title = record.title;
            card.body = record.body;
        }
    }
    return cards;
}

QList<qsizetype> VaultAnchorProjection::positionsOf(const QString &cardID) const
{
    // A record that is not stale still has the id the tables were built with.
    QList<qsizetype> positions;
    for (qsizetype row : m_tables->positionsOf(cardID)) {
        const qsizetype position = recordPosition(qint32(row));
        // Stale positions are left to the second loop, which checks their present id; taking them
        // here as well could list a position twice.
        if (position >= 0 && !m_stalePositions.contains(position))
            positions.append(position);
    }
    for (qsizetype position : m_stalePositions) {
        if (m_records.at(position).cardID == cardID)
            positions.append(position);
    }
    return positions;
}

QSet<qsizetype> VaultAnchorProjection::positionsAnsweredDirectly() const
{
    // A set, because a position can be both stale and overridden.
    QSet<qsizetype> positions = m_stalePositions;
    for (auto it = m_recordOverridesByCardID.cbegin(); it != m_recordOverridesByCardID.cend(); ++it) {
        for (qsizetype position : positionsOf(it.key()))
            positions.insert(position);
    }
    return positions;
}

QList<AnchorCandidateMatch> VaultAnchorProjection::candidates(const UnplacedCard &inboxCard) const
{
    QList<AnchorCandidateMatch> result;
    const QSet<QString> query = anchorTokens(joinedCardText(inboxCard.title, inboxCard.body));
    if (query.isEmpty()) {
        const QString reason = QCoreApplication::translate("VaultAnchorProjection", "Browse candidate");
        for (const QString &id : m_browseCardIDs.first(std::min(browseLimit, m_browseCardIDs.size())))
            result.append(AnchorCandidateMatch{id, reason});
        return result;
    }

    // Shared-token counts from the tables, then recounted directly for the
    // records the tables do not describe.
    std::vector<int> tableCounts(std::size_t(m_tables->cardCount), 0);
    m_tables->countSharedTokens(query, tableCounts);
    std::vector<int> counts = byRecord(std::move(tableCounts));
    for (qsizetype position : positionsAnsweredDirectly()) {
        const AnchorTokenSet &tokens = effectiveRecord(position).tokens;
        // Replaces the table's count instead of adding to it, since that count may belong to the
        // card's earlier text.
        counts[std::size_t(position)] = int(std::count_if(query.cbegin(), query.cend(),
            [&](const QString &token) { return tokens.contains(token); }));
    }

    // Ranked by the anchor ranking; ties keep record order.
    using Scored = std::pair<ScoredAnchorCandidate, qsizetype>;
    std::vector<Scored> scored;
    for (qsizetype position = 0; position < m_records.size(); ++position) {
        if (const int count = counts[std::size_t(position)]; count > 0) {
            const Record &record = effectiveRecord(position);
            scored.emplace_back(ScoredAnchorCandidate{record.cardID, {}, count, record.folgezettel}, position);
        }
    }
    // The position decides only when neither candidate precedes the other, which gives a fixed
    // order although `partial_sort` is not stable.
    const auto ranksBefore = [](const Scored &a, const Scored &b) {
        if (precedesInAnchorRanking(a.first, b.first))
            return true;
        return !precedesInAnchorRanking(b.first, a.first) && a.second < b.second;
    };
    // Only the shown part is sorted. The bound keeps the iterator within the list when fewer
    // candidates than the limit were found.
    const auto shown = scored.begin() + std::ptrdiff_t(std::min<std::size_t>(suggestionLimit, scored.size()));
    std::partial_sort(scored.begin(), shown, scored.end(), ranksBefore);

    for (auto it = scored.begin(); it != shown; ++it) {
        const Record &record = effectiveRecord(it->second);
        QStringList shared;
        for (const QString &token : query) {
            if (record.tokens.contains(token))
                shared.append(token);
        }
        // The order of a hash set is not fixed, so the words are sorted before the first four are
        // taken; otherwise the same match could give differing reasons.
        std::sort(shared.begin(), shared.end(),
            [](const QString &a, const QString &b) { return codePointCompare(a, b) < 0; });
        result.append(AnchorCandidateMatch{record.cardID,
            QCoreApplication::translate("VaultAnchorProjection", "Matched: %1")
                .arg(shared.first(std::min(reasonTokenLimit, shared.size())).join(u", "))});
    }
    return result;
}

// Tests the records one by one without the tables. With no tokens, `all_of` is true for every
// record, so the first records up to the limit are returned.
QList<AnchorCandidateMatch> VaultAnchorProjection::filterByWalking(const QList<QString> &tokens) const
{
    QList<AnchorCandidateMatch> result;
    const QString reason = QCoreApplication::translate("VaultAnchorProjection", "Filter match");
    for (qsizetype position = 0; position < m_records.size() && result.size() < filterLimit; ++position) {
        const Record &record = effectiveRecord(position);
        const bool matches = std::all_of(tokens.cbegin(), tokens.cend(),
            [&, text = tokens.isEmpty() ? QString() : record.searchableText()](const QString &token) {
                return text.contains(token);
            });
        if (matches)
            result.append(AnchorCandidateMatch{record.cardID, reason});
    }
    return result;
}

QList<AnchorCandidateMatch> VaultAnchorProjection::filterMatches(const QString &filterText) const
{
    const QString trimmed = trimBlanksAndLineEnds(filterText);
    if (trimmed.isEmpty())
        return {};
    const QSet<QString> tokenSet = anchorTokens(trimmed);
    const QList<QString> tokens(tokenSet.cbegin(), tokenSet.cend());
    // A token with a separator inside would span several words of the tables, which look within
    // single words, so such a filter is answered by walking.
    const bool searchable = std::none_of(tokens.cbegin(), tokens.cend(), [](const QString &token) {
        return std::any_of(token.cbegin(), token.cend(), [](QChar c) { return separatesSearchWords(c.unicode()); });
    });
    if (tokens.isEmpty() || !searchable)
        return filterByWalking(tokens);

    // hits[p] == t: record p (as built) holds the first t tokens.
    std::vector<int> tableHits(std::size_t(m_tables->cardCount), 0);
    const SearchWordTables &words = m_tables->searchWords([this] { return cardTextsOfTableRows(); });
    for (int t = 0; t < tokens.size(); ++t) {
        words.forEachPositionContaining(tokens.at(t), [&](qint32 position) {
            // Raises a row only if it held all earlier tokens, and only once per token even if
            // several of its words contain it. With three tokens, a row that lacks the second
            // stays at 1 and is passed over for the third.
            if (tableHits[std::size_t(position)] == t)
                tableHits[std::size_t(position)] = t + 1;
        });
    }
    const std::vector<int> hits = byRecord(std::move(tableHits));
    const QSet<qsizetype> direct = positionsAnsweredDirectly();
    QList<AnchorCandidateMatch> result;
    const QString reason = QCoreApplication::translate("VaultAnchorProjection", "Filter match");
    for (qsizetype position = 0; position < m_records.size() && result.size() < filterLimit; ++position) {
        bool matches = hits[std::size_t(position)] == tokens.size();
        // The direct answer overrules the hits both ways: an edited card may have lost a word its
        // row still has, or gained one, and an inserted record has no row and so zero hits.
        if (direct.contains(position)) {
            const QString text = effectiveRecord(position).searchableText();
            matches = std::all_of(tokens.cbegin(), tokens.cend(),
                [&](const QString &token) { return text.contains(token); });
        }
        if (matches)
            result.append(AnchorCandidateMatch{effectiveRecord(position).cardID, reason});
    }
    return result;
}

} // namespace sarvinel
