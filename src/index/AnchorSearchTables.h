#pragma once

#include "index/CardTextNumbering.h"
#include "model/CardKinds.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sarvinel {

namespace anchors {

// The filter's tables: record positions by each distinct word of the
// searchable texts (as built). The filter matches inside words: a token is
// looked for in the list of distinct words instead of in every card's text.
struct SearchWordTables {
    // Every distinct word followed by a line feed, which no token contains.
    QString vocabulary;
    // Where each word of `vocabulary` starts, plus its end.
    std::vector<qsizetype> wordStarts{0};
    // Record positions by word, one run per word in `wordPositions`.
    std::vector<qint32> wordPositionStarts{0};
    std::vector<qint32> wordPositions;

    static SearchWordTables build(const QList<ZettelCard> &cards);

    // Calls `visit(position)` for every record (as built) whose searchable
    // text holds `token`, possibly more than once per record.
    template<typename Visit>
    void forEachPositionContaining(QStringView token, Visit visit) const
    {
        const QStringView words = vocabulary;
        qsizetype from = 0;
        while (from < words.size()) {
            const qsizetype at = words.indexOf(token, from);
            if (at < 0)
                return;
            const auto next = std::upper_bound(wordStarts.cbegin(), wordStarts.cend(), at);
            const std::size_t word = std::size_t(next - wordStarts.cbegin() - 1);
            for (qint32 i = wordPositionStarts[word]; i < wordPositionStarts[word + 1]; ++i)
                visit(wordPositions[std::size_t(i)]);
            from = *next;
        }
    }
};

} // namespace anchors

// The tables over the records of one build (as built): the tokens' texts,
// each record's tokens as sorted ids (suggestions look each up among the
// query's) and the positions of each card id. The filter's tables are made
// from the same cards the first time a filter needs them: until then a
// build pays nothing for them.
class AnchorSearchTables {
public:
    anchors::Dictionary tokens;
    // The records' token ids, ascending, one run list per range of records
    // as the build's threads made them: range r holds the records from
    // rangeStarts[r] on.
    std::vector<anchors::IdRuns> rangeTokens;
    std::vector<qint32> rangeStarts{0};
    // The first position of each card id, and the next position with the
    // same id (-1 at the end).
    QHash<QString, qint32> firstPositionByCardID;
    std::vector<qint32> nextPositionOfCardID;
    // How many cards the tables were built from, one row each.
    qsizetype cardCount = 0;

    static const std::shared_ptr<const AnchorSearchTables> &empty();
    static std::shared_ptr<const AnchorSearchTables> build(const QList<ZettelCard> &cards);

    // The filter's tables, made once on first use, whichever thread asks,
    // of the address, title and body of a card per row that `cardsOfRows`
    // gives: the cards as built, but that a row whose record has changed
    // since (which a search answers without the tables) may hold another.
    // The tables keep no card, so that a saved card's earlier value is not
    // kept for them.
    const anchors::SearchWordTables &searchWords(const std::function<QList<ZettelCard>()> &cardsOfRows) const;

    // The run list that holds record `position` (as built) and the
    // record's run in it: its token ids, ascending.
    std::pair<const anchors::IdRuns *, std::size_t> tokenRun(qint32 position) const
    {
        const auto next = std::upper_bound(rangeStarts.cbegin(), rangeStarts.cend(), position);
        const std::size_t r = std::size_t(next - rangeStarts.cbegin() - 1);
        return {&rangeTokens[r], std::size_t(position - rangeStarts[r])};
    }

    // Adds to `counts[p]` the number of query tokens that record p (as
    // built) holds: one pass over every record's ids, each looked up in a
    // bit set of the query's ids, which costs the same for a query of one
    // word or of a thousand.
    void countSharedTokens(const QSet<QString> &queryTokens, std::vector<int> &counts) const;

    // The positions whose card id is `cardID`, ascending.
    QList<qsizetype> positionsOf(const QString &cardID) const;

private:
    mutable std::once_flag m_searchWordsMade;
    mutable anchors::SearchWordTables m_searchWords;
};

} // namespace sarvinel
