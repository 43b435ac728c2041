/*
 * Prepares a list of cards for anchor search. Each card's lower-cased title and body become token
 * numbers from a shared dictionary, kept as one sorted run per card; a query becomes a bit set
 * over the same numbers and is counted against each run. Cards are known by their position in the
 * list, so results only make sense against the list the tables were built from. The separate word
 * tables are made on first request.
 */
#include "index/AnchorSearchTables.h"

#include "index/AnchorWords.h"
#include "platform/ParallelWork.h"

namespace sarvinel {

namespace anchors {

namespace {

// The title and body of a card joined and lower-cased. Lower-casing maps
// each code point on its own, so the searchable text's words are those of
// the lower-cased address followed by those of this text.
QString loweredCardText(const ZettelCard &card)
{
    return loweredText(joinedCardText(card.title, card.body));
}

// An upper bound and not a count: a title of 8 and a body of 20 characters give (8 + 20 + 2) / 5 +
// 1 = 7.
std::size_t mostTokens(const ZettelCard &card)
{
    // A token takes four characters and a separator.
    return std::size_t(card.title.size() + card.body.size() + 2) / 5 + 1;
}

// The address is counted on its own because its words are added besides those of the text.
std::size_t mostSearchWords(const ZettelCard &card)
{
    // A word takes a character and a separator.
    return std::size_t(card.title.size() + card.body.size() + 2) / 2 + std::size_t(card.zettelID.size()) / 2 + 2;
}

} // namespace

SearchWordTables SearchWordTables::build(const QList<ZettelCard> &cards)
{
    const NumberedCardTexts words = numberCardTexts(cards, mostSearchWords, [](const ZettelCard &card, auto add) {
        forEachSearchWord(card.zettelID.toLower(), add);
        forEachSearchWord(loweredCardText(card), add);
    });
    SearchWordTables tables;
    std::vector<const IdRuns *> runs;
    for (const IdRuns &range : words.ranges)
        runs.push_back(&range);
    groupByID(runs, std::size_t(words.dictionary.size()), tables.wordPositionStarts, tables.wordPositions);

    // One extra character per word for its line feed, so the reservation matches the final length
    // exactly.
    qsizetype vocabularySize = 0;
    for (qint32 id = 0; id < words.dictionary.size(); ++id)
        vocabularySize += words.dictionary.text(id).size() + 1;
    tables.vocabulary.reserve(vocabularySize);
    tables.wordStarts.clear();
    tables.wordStarts.reserve(std::size_t(words.dictionary.size()) + 1);
    for (qint32 id = 0; id < words.dictionary.size(); ++id) {
        tables.wordStarts.push_back(tables.vocabulary.size());
        tables.vocabulary.append(words.dictionary.text(id));
        tables.vocabulary.append(u'\n');
    }
    // The closing entry gives the last word an end as well. The words "ab" and "cde" give the
    // starts 0, 3 and 7, and a word's text ends one before the next start, at its line feed.
    tables.wordStarts.push_back(tables.vocabulary.size());
    return tables;
}

} // namespace anchors

using namespace anchors;

const std::shared_ptr<const AnchorSearchTables> &AnchorSearchTables::empty()
{
    static const auto tables = std::make_shared<const AnchorSearchTables>();
    return tables;
}

std::shared_ptr<const AnchorSearchTables> AnchorSearchTables::build(const QList<ZettelCard> &cards)
{
    auto tables = std::make_shared<AnchorSearchTables>();
    tables->cardCount = cards.size();
    const qsizetype cardCount = cards.size();
    NumberedCardTexts numbered = numberCardTexts(cards, mostTokens, [](const ZettelCard &card, auto add) {
        forEachToken(loweredCardText(card), add);
    });
    tables->tokens = std::move(numbered.dictionary);

    // Each record's tokens sorted, so that they can be searched; the
    // ranges are kept as they are, without copying them into one list.
    forEachChunkInParallel(qsizetype(numbered.ranges.size()), qsizetype(numbered.ranges.size()),
        [&](qsizetype r, qsizetype, qsizetype) {
            numbered.ranges[std::size_t(r)].sortEachRun();
        });
    // A range has one more start than it has records. From a first entry of 0, ranges of 3 and 2
    // records give 0, 3, 5, so record 1 of the second range is the card at position 4.
    for (const IdRuns &range : numbered.ranges)
        tables->rangeStarts.push_back(tables->rangeStarts.back() + qint32(range.starts.size() - 1));
    tables->rangeTokens = std::move(numbered.ranges);

    tables->firstPositionByCardID.reserve(cardCount);
    tables->nextPositionOfCardID.assign(std::size_t(cardCount), -1);
    // Going from back to front makes the chain of equal IDs ascend. For an ID at 1, 4 and 6, the
    // map first holds 6, then 4 with 6 as its next, and at last 1 with 4 as its next.
    for (qint32 position = qint32(cardCount) - 1; position >= 0; --position) {
        const QString &cardID = cards.at(position).id;
        const auto found = tables->firstPositionByCardID.find(cardID);
        if (found == tables->firstPositionByCardID.end()) {
            tables->firstPositionByCardID.insert(cardID, position);
        } else {
            tables->nextPositionOfCardID[std::size_t(position)] = *found;
            *found = position;
        }
    }
    return tables;
}

// Only the first call that completes asks for the cards; concurrent callers wait for it, and if it
// throws, a later call tries again. The function has to return the same cards in the same order as
// those given to build().
const SearchWordTables &AnchorSearchTables::searchWords(const std::function<QList<ZettelCard>()> &cardsOfRows) const
{
    std::call_once(m_searchWordsMade, [&] {
        const QList<ZettelCard> cards = cardsOfRows();
        Q_ASSERT(cards.size() == cardCount);
        m_searchWords = SearchWordTables::build(cards);
    });
    return m_searchWords;
}

// Adds to the counts without clearing them, so the caller provides one entry per card, set to its
// starting value.
void AnchorSearchTables::countSharedTokens(const QSet<QString> &queryTokens, std::vector<int> &counts) const
{
    // One bit per known token, rounded up to whole words: 70 tokens take two, and token 69 is bit
    // 5 of the second.
    std::vector<quint64> query((std::size_t(tokens.size()) + 63) / 64, 0);
    bool any = false;
    for (const QString &token : queryTokens) {
        if (const qint32 id = tokens.find(token); id >= 0) {
            query[std::size_t(id) / 64] |= quint64(1) << (id % 64);
            any = true;
        }
    }
    // Tokens missing from the dictionary occur in no card, so a query made only of those needs no
    // pass over the cards.
    if (!any)
        return;
    for (std::size_t r = 0; r < rangeTokens.size(); ++r) {
        const IdRuns &range = rangeTokens[r];
        for (std::size_t record = 0; record + 1 < range.starts.size(); ++record) {
            int shared = 0;
            range.forEachIDInRun(record, [&](qint32 id) { shared += int((query[std::size_t(id) / 64] >> (id % 64)) & 1); });
            counts[std::size_t(rangeStarts[r]) + record] += shared;
        }
    }
}

// Follows the chain set up in build(), which gives ascending positions; an unknown ID starts at -1
// and yields an empty list.
QList<qsizetype> AnchorSearchTables::positionsOf(const QString &cardID) const
{
    QList<qsizetype> positions;
    for (qint32 position = firstPositionByCardID.value(cardID, -1); position >= 0;
         position = nextPositionOfCardID[std::size_t(position)])
        positions.append(position);
    return positions;
}

} // namespace sarvinel
