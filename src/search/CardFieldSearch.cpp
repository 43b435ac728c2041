/*
 * Finds the cards that match a query and puts the best first. searchRecords sends the index scope
 * to indexScopeCandidates, which collects the cards linked from matching index entries without
 * scoring them. For the other scopes it fetches record pointers, has rankRecords score and order
 * their positions, and maps the positions back to items. A record drops out as soon as one
 * excluded term matches it or one positive term does not; the scores of its positive terms add up.
 */
#include "search/CardFieldSearch.h"

#include "platform/CodePoints.h"
#include "platform/Folding.h"
#include "platform/InteractiveParallelWork.h"
#include "platform/UnicodeProperties.h"
#include "search/SubstringSearch.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace sarvinel::CardFieldSearch {

namespace {

// Points for a single term. A term that is merely contained in id, title and body gets 40 + 30 + 5
// = 75, which stays below the 80 for an id continued by a letter, so address matches rank above
// text matches.
constexpr int idEqualScore = 200;
constexpr int idContinuedByLetterScore = 80;
constexpr int idContainsScore = 40;
constexpr int titleScore = 30;
constexpr int bodyScore = 5;
// The bound that rankRecords asserts, 200 + 30 + 5 = 235. A part added to termScore has to be
// added here too.
constexpr int largestTermScore = idEqualScore + titleScore + bodyScore;
constexpr qsizetype candidatesPerTask = 2048;

bool contains(const QString &text, const QString &term)
{
    return containsSubstring(text, term);
}

bool titleContains(const CardFieldSearchRecord &record, const PreparedTerm &term)
{
    return record.normalizedTitle.contains(term.text, term.latin1Text, term.utf8Text);
}

bool bodyContains(const CardFieldSearchRecord &record, const PreparedTerm &term)
{
    // A quick rejection: a body that lacks one of the term's pairs can't contain the term. A
    // positive answer proves nothing, so the text is still searched.
    if (record.bodyPairs && !record.bodyPairs->mayHold(term.pairs))
        return false;
    return record.normalizedBody.contains(term.text, term.latin1Text, term.utf8Text);
}

// The id starts with the term and goes on with a letter: an address below
// the term's address ("12" continues as "12a" but not as "123").
bool continuesWithLetter(const QString &id, const QString &term)
{
    // An id equal to the term is turned down here, so callers test equality themselves. The size
    // test also guarantees a character to read after the term.
    if (id.size() <= term.size() || !id.startsWith(term))
        return false;
    qsizetype index = term.size();
    return isAlphabetic(nextCodePoint(id, index));
}

bool excludedTermMatches(const CardFieldSearchRecord &record, const PreparedTerm &term)
{
    // A numeric exclusion looks at the id alone: "-12" drops cards 12 and 12a, but keeps card 123
    // and a card that only mentions 12 in its body.
    if (term.isNumericAddress)
        return record.normalizedID == term.text || continuesWithLetter(record.normalizedID, term.text);
    return contains(record.normalizedID, term.text) || titleContains(record, term) || bodyContains(record, term);
}

std::optional<int> termScore(const CardFieldSearchRecord &record, const PreparedTerm &term)
{
    const QString &id = record.normalizedID;
    // A numeric term never reaches title or body, so "12" does not find a card merely because its
    // title holds that number.
    if (term.isNumericAddress) {
        if (id == term.text)
            return idEqualScore;
        if (continuesWithLetter(id, term.text))
            return idContinuedByLetterScore;
        return std::nullopt;
    }

    int idPart = 0;
    // Equality goes first because an equal id also contains the term and would otherwise get only
    // 40.
    if (id == term.text)
        idPart = idEqualScore;
    else if (contains(id, term.text))
        idPart = idContainsScore;
    // An address-like term ("4a") that the id holds scores for the id alone.
    if (term.isAddressLike && idPart > 0)
        return idPart;

    // An address-like term gets here only when the id lacks it, and can then still match by text:
    // "4a" in title and body scores 35.
    const bool inTitle = titleContains(record, term);
    const bool inBody = bodyContains(record, term);
    if (idPart == 0 && !inTitle && !inBody)
        return std::nullopt;
    return idPart + (inTitle ? titleScore : 0) + (inBody ? bodyScore : 0);
}

QList<PreparedTerm> prepared(const QList<QString> &terms)
{
    QList<PreparedTerm> result;
    result.reserve(terms.size());
    for (const QString &term : terms)
        result.append(prepareTerm(term));
    return result;
}

} // namespace

// Every term has to match. With no terms the result is 0 rather than absent, so a query made of
// exclusions alone keeps whatever they leave.
std::optional<int> scoreRecord(const CardFieldSearchRecord &record, const QList<PreparedTerm> &terms)
{
    int score = 0;
    for (const PreparedTerm &term : terms) {
        const std::optional<int> partial = termScore(record, term);
        if (!partial)
            return std::nullopt;
        score += *partial;
    }
    return score;
}

QList<CardFieldItem> indexScopeCandidates(const QList<QString> &positiveTerms, const QList<QString> &excludedTerms,
    const CardFieldSearchSource &index)
{
    QList<CardFieldItem> result;
    QSet<QString> takenAddresses;
    // Terms are compared with the entry's folded title only, not with the linked cards' texts.
    // With no terms each entry matches. Cards come out in the order of entries and their links.
    for (const IndexEntry &entry : index.indexEntries()) {
        const QString title = fold(entry.title);
        bool matches = true;
        for (const QString &term : positiveTerms)
            matches = matches && title.contains(term);
        for (const QString &term : excludedTerms)
            matches = matches && !title.contains(term);
        if (!matches)
            continue;

        for (const IndexEntryLink &link : entry.links) {
            // Lower-casing makes "12A" and "12a" one address, so a card linked from several
            // entries is listed once, at its first place.
            const QString address = link.zettelID.toLower();
            if (takenAddresses.contains(address))
                continue;
            const ZettelCard *card = index.placedCardAtZettelID(address);
            if (!card)
                continue;
            // Recorded only once a card is found; an address without a card adds nothing.
            takenAddresses.insert(address);
            result.append(CardFieldItem(*card));
        }
    }
    return result;
}

QList<CardFieldItem> searchRecords(QStringView text, const CardFieldSearchSource &index,
    const std::optional<QList<CardFieldItem::ID>> &withinIDs)
{
    return searchRecords(parseQuery(text), index, withinIDs);
}

QList<CardFieldItem> searchRecords(const Query &query, const CardFieldSearchSource &index,
    const std::optional<QList<CardFieldItem::ID>> &withinIDs, qsizetype *candidateCount)
{
    // Here the count is of index entries, not cards, and one entry can bring in several cards.
    // withinIDs plays no part in this scope.
    if (query.scope == Scope::index) {
        if (candidateCount)
            *candidateCount = index.indexEntries().size();
        return indexScopeCandidates(query.positiveTerms, query.excludedTerms, index);
    }

    const QList<const CardFieldSearchRecord *> candidates =
        index.cardFieldSearchIndex().recordPointers(query.scope, withinIDs);
    if (candidateCount)
        *candidateCount = candidates.size();

    const std::vector<qsizetype> ranked =
        rankRecords(query, {candidates.constData(), size_t(candidates.size())});
    QList<CardFieldItem> result;
    result.reserve(qsizetype(ranked.size()));
    // The ranking holds positions in the candidate list, without those that did not match. Each
    // item is copied out, so the result does not depend on the record pointers.
    for (const qsizetype position : ranked)
        result.append(candidates.at(position)->item);
    return result;
}

// Returns positions in the candidates, highest score first and equal scores in candidate order. A
// query without terms returns all positions in the given order.
std::vector<qsizetype> rankRecords(const Query &query, std::span<const CardFieldSearchRecord *const> candidates)
{
    const qsizetype candidateCount = qsizetype(candidates.size());
    std::vector<qsizetype> order;
    if (query.positiveTerms.isEmpty() && query.excludedTerms.isEmpty()) {
        order.resize(candidates.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        return order;
    }

    const QList<PreparedTerm> positiveTerms = prepared(query.positiveTerms);
    const QList<PreparedTerm> excludedTerms = prepared(query.excludedTerms);

    // Ranking is a bucket pass: one bucket per possible score, filled in
    // candidate order and read from the highest score down. The buckets are
    // counted rather than allocated, and only up to the highest score met,
    // so a long pasted query costs no memory for scores nobody reached.
    std::vector<int> scores(candidates.size(), -1);
    // Scoring is a pass over every candidate's folded texts; on a large vault
    // it is shared out in blocks, each writing only its own candidates'
    // scores. The blocks go to workers that run nothing else, so a search
    // the user waits for never queues behind other work.
    const qsizetype blockCount = (candidateCount + candidatesPerTask - 1) / candidatesPerTask;
    // The scores are sized beforehand and start at -1, meaning no match, as 0 is a real score.
    // They are read right after this call, so all blocks must be done when it returns. The block
    // count rounds up: 5000 candidates make blocks of 2048, 2048 and 904.
    forEachBlockOnInteractiveWorkers(blockCount, [&](qsizetype block) {
        const qsizetype begin = block * candidatesPerTask;
        const qsizetype end = std::min(begin + candidatesPerTask, candidateCount);
        for (qsizetype i = begin; i < end; ++i) {
            const CardFieldSearchRecord &record = *candidates[size_t(i)];
            const bool excluded = std::any_of(excludedTerms.cbegin(), excludedTerms.cend(),
                [&record](const PreparedTerm &term) { return excludedTermMatches(record, term); });
            if (excluded)
                continue;
            if (const std::optional<int> score = scoreRecord(record, positiveTerms))
                scores[size_t(i)] = *score;
        }
    });

    // max_element on an empty range gives the end iterator, which must not be dereferenced.
    const int highestScore = scores.empty() ? -1 : *std::max_element(scores.cbegin(), scores.cend());
    if (highestScore < 0)
        return order;

    Q_ASSERT(highestScore <= largestTermScore * positiveTerms.size());
    // Bucket 0 is the highest score. There are highestScore + 1 buckets, plus one slot because
    // each count is stored one place further on.
    std::vector<qsizetype> bucketStart(size_t(highestScore) + 2, 0);
    qsizetype matched = 0;
    for (const int score : scores) {
        if (score >= 0) {
            ++bucketStart[size_t(highestScore - score) + 1];
            ++matched;
        }
    }
    // Running sums turn the counts into first positions. For scores 30, -1, 35, 30 the bucket of
    // 35 starts at 0 and that of 30, bucket 5, at 1.
    for (size_t bucket = 1; bucket < bucketStart.size(); ++bucket)
        bucketStart[bucket] += bucketStart[bucket - 1];

    order.resize(size_t(matched));
    // Going through the candidates in order and moving the bucket's start on after each one keeps
    // ties in candidate order; the example gives 2, 0, 3.
    for (qsizetype i = 0; i < candidateCount; ++i) {
        const int score = scores[size_t(i)];
        if (score >= 0)
            order[size_t(bucketStart[size_t(highestScore - score)]++)] = i;
    }
    return order;
}

} // namespace sarvinel::CardFieldSearch
