#include "index/VaultAnchorProjection.h"

#include "index/AnchorRanking.h"
#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"

#include <algorithm>
#include <vector>

namespace sarvinel {

namespace {

constexpr qsizetype browseLimit = 8;
constexpr qsizetype suggestionLimit = 10;
constexpr qsizetype reasonTokenLimit = 4;
constexpr qsizetype filterLimit = 20;
constexpr qsizetype minimumTokenLength = 4;

bool isStopWord(QStringView word)
{
    static const QSet<QString> stopWords{QStringLiteral("and"), QStringLiteral("are"), QStringLiteral("but"),
        QStringLiteral("can"), QStringLiteral("for"), QStringLiteral("from"), QStringLiteral("has"),
        QStringLiteral("not"), QStringLiteral("that"), QStringLiteral("the"), QStringLiteral("this"),
        QStringLiteral("what"), QStringLiteral("when"), QStringLiteral("where"), QStringLiteral("with")};
    return word.size() <= 5 && stopWords.contains(word.toString());
}

bool isAsciiAlphanumeric(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Calls `onWord(word, length)` for each maximal run of word characters: user-
// perceived characters whose first code point is alphabetic or has a numeric
// type. `length` counts user-perceived characters.
template<typename Emit>
void forEachWord(QStringView text, Emit onWord)
{
    // In ASCII text every character is a user-perceived character of its
    // own (CR LF is one, but neither is a word character), which spares the
    // boundary analysis for most cards.
    if (isAscii(text)) {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool word = i < text.size() && isAsciiAlphanumeric(text.at(i).unicode());
            if (word && start < 0) {
                start = i;
            } else if (!word && start >= 0) {
                onWord(text.mid(start, i - start), i - start);
                start = -1;
            }
        }
        return;
    }

    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    qsizetype start = -1;
    qsizetype length = 0;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        qsizetype index = boundaries.at(i);
        const char32_t first = nextCodePoint(text, index);
        if (isAlphabetic(first) || hasNumericType(first)) {
            if (start < 0) {
                start = boundaries.at(i);
                length = 0;
            }
            ++length;
        } else if (start >= 0) {
            onWord(text.mid(start, boundaries.at(i) - start), length);
            start = -1;
        }
    }
    if (start >= 0)
        onWord(text.mid(start), length);
}

// Code units that never occur inside a token: ASCII other than letters and
// digits, white space and control characters. Every occurrence of a token in
// a searchable text therefore lies inside one run of other code units.
bool separatesSearchWords(char16_t unit)
{
    if (unit < 0x80)
        return !isAsciiAlphanumeric(unit);
    return QChar::isSpace(unit) || QChar::category(char32_t(unit)) == QChar::Other_Control;
}

QString joinedCardText(const QString &first, const QString &second)
{
    return first + u' ' + second;
}

} // namespace

// Inverted tables over the records as built: record positions by token (for
// suggestions) and by each distinct word of the searchable texts (for the
// filter, which matches inside words: a token is looked for in the list of
// distinct words instead of in every card's text).
class AnchorSearchTables {
public:
    // Record positions by token, one run per token in `tokenPositions`.
    QHash<QString, qint32> tokenIDs;
    std::vector<qint32> tokenStarts{0};
    std::vector<qint32> tokenPositions;
    QHash<QString, QList<qint32>> positionsByCardID;
    // Every distinct word followed by a line feed, which no token contains.
    QString vocabulary;
    // Where each word of `vocabulary` starts, plus its end.
    std::vector<qsizetype> wordStarts{0};
    // Record positions by word, one run per word in `wordPositions`.
    std::vector<qint32> wordPositionStarts{0};
    std::vector<qint32> wordPositions;

    static const std::shared_ptr<const AnchorSearchTables> &empty()
    {
        static const auto tables = std::make_shared<const AnchorSearchTables>();
        return tables;
    }

    static std::shared_ptr<const AnchorSearchTables> build(const QList<VaultAnchorProjection::Record> &records)
    {
        // Occurrences are collected as (key, position) pairs and grouped once
        // at the end, which spares one growing list per word.
        auto tables = std::make_shared<AnchorSearchTables>();
        QHash<QStringView, qint32> wordIDs;
        std::vector<qint32> lastPositionOfWord;
        std::vector<std::pair<qint32, qint32>> wordOccurrences;
        std::vector<std::pair<qint32, qint32>> tokenOccurrences;
        tables->wordStarts.clear();
        tables->positionsByCardID.reserve(records.size());
        for (qint32 position = 0; position < records.size(); ++position) {
            const VaultAnchorProjection::Record &record = records.at(position);
            tables->positionsByCardID[record.cardID].append(position);
            for (const QString &token : record.tokens) {
                auto found = tables->tokenIDs.find(token);
                if (found == tables->tokenIDs.end())
                    found = tables->tokenIDs.insert(token, qint32(tables->tokenIDs.size()));
                tokenOccurrences.emplace_back(*found, position);
            }

            const QStringView text = record.searchableText;
            qsizetype start = -1;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool inWord = i < text.size() && !separatesSearchWords(text.at(i).unicode());
                if (inWord && start < 0) {
                    start = i;
                    continue;
                }
                if (inWord || start < 0)
                    continue;
                // The views point into `records`, which outlive this build.
                const QStringView word = text.mid(start, i - start);
                start = -1;
                auto found = wordIDs.find(word);
                if (found == wordIDs.end()) {
                    found = wordIDs.insert(word, qint32(lastPositionOfWord.size()));
                    tables->wordStarts.push_back(tables->vocabulary.size());
                    tables->vocabulary.append(word);
                    tables->vocabulary.append(u'\n');
                    lastPositionOfWord.push_back(-1);
                }
                if (lastPositionOfWord[std::size_t(*found)] != position) {
                    lastPositionOfWord[std::size_t(*found)] = position;
                    wordOccurrences.emplace_back(*found, position);
                }
            }
        }
        tables->wordStarts.push_back(tables->vocabulary.size());
        group(wordOccurrences, lastPositionOfWord.size(), tables->wordPositionStarts, tables->wordPositions);
        group(tokenOccurrences, std::size_t(tables->tokenIDs.size()), tables->tokenStarts, tables->tokenPositions);
        return tables;
    }

    template<typename Visit>
    void forEachPositionOfToken(const QString &token, Visit visit) const
    {
        const auto found = tokenIDs.constFind(token);
        if (found == tokenIDs.cend())
            return;
        for (qint32 i = tokenStarts[std::size_t(*found)]; i < tokenStarts[std::size_t(*found) + 1]; ++i)
            visit(tokenPositions[std::size_t(i)]);
    }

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

private:
    // Counting sort of (key, position) pairs into runs per key; positions
    // stay in ascending order within a run.
    static void group(const std::vector<std::pair<qint32, qint32>> &pairs, std::size_t keyCount,
        std::vector<qint32> &starts, std::vector<qint32> &positions)
    {
        starts.assign(keyCount + 1, 0);
        for (const auto &[key, position] : pairs)
            ++starts[std::size_t(key) + 1];
        for (std::size_t k = 0; k < keyCount; ++k)
            starts[k + 1] += starts[k];
        std::vector<qint32> next(starts.cbegin(), starts.cend() - 1);
        positions.resize(pairs.size());
        for (const auto &[key, position] : pairs)
            positions[std::size_t(next[std::size_t(key)]++)] = position;
    }
};

QSet<QString> anchorTokens(QStringView text)
{
    const QString lower = text.toString().toLower();
    QSet<QString> tokens;
    forEachWord(lower, [&](QStringView word, qsizetype length) {
        if (length >= minimumTokenLength && !isStopWord(word))
            tokens.insert(word.toString());
    });
    return tokens;
}

VaultAnchorProjection::Record makeAnchorRecord(const ZettelCard &card)
{
    return VaultAnchorProjection::Record{card.id, card.folgezettel, anchorTokens(joinedCardText(card.title, card.body)),
        joinedCardText(joinedCardText(card.zettelID, card.title), card.body).toLower()};
}

VaultAnchorProjection makeAnchorRecords(const QList<ZettelCard> &cards)
{
    VaultAnchorProjection projection;
    projection.m_records.reserve(cards.size());
    projection.m_browseCardIDs.reserve(cards.size());
    for (const ZettelCard &card : cards) {
        projection.m_records.append(makeAnchorRecord(card));
        projection.m_browseCardIDs.append(card.id);
    }
    projection.m_tables = AnchorSearchTables::build(projection.m_records);
    return projection;
}

VaultAnchorProjection::VaultAnchorProjection()
    : m_tables(AnchorSearchTables::empty())
{
}

const VaultAnchorProjection::Record &VaultAnchorProjection::effectiveRecord(qsizetype position) const
{
    const Record &record = m_records.at(position);
    if (!m_recordOverridesByCardID.isEmpty()) {
        if (const auto found = m_recordOverridesByCardID.constFind(record.cardID);
            found != m_recordOverridesByCardID.cend()) {
            return *found;
        }
    }
    return record;
}

QList<qsizetype> VaultAnchorProjection::positionsOf(const QString &cardID) const
{
    // A record that is not stale still has the id the tables were built with.
    QList<qsizetype> positions;
    for (qint32 position : m_tables->positionsByCardID.value(cardID)) {
        if (!m_stalePositions.contains(position))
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
        for (const QString &id : m_browseCardIDs.first(std::min(browseLimit, m_browseCardIDs.size())))
            result.append(AnchorCandidateMatch{id, QStringLiteral("Browse candidate")});
        return result;
    }

    // Shared-token counts from the tables, then recounted directly for the
    // records the tables do not describe.
    std::vector<int> counts(std::size_t(m_records.size()), 0);
    for (const QString &token : query)
        m_tables->forEachPositionOfToken(token, [&](qint32 position) { ++counts[std::size_t(position)]; });
    for (qsizetype position : positionsAnsweredDirectly()) {
        const QSet<QString> &tokens = effectiveRecord(position).tokens;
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
    const auto ranksBefore = [](const Scored &a, const Scored &b) {
        if (precedesInAnchorRanking(a.first, b.first))
            return true;
        return !precedesInAnchorRanking(b.first, a.first) && a.second < b.second;
    };
    const auto shown = scored.begin() + std::ptrdiff_t(std::min<std::size_t>(suggestionLimit, scored.size()));
    std::partial_sort(scored.begin(), shown, scored.end(), ranksBefore);

    for (auto it = scored.begin(); it != shown; ++it) {
        const Record &record = effectiveRecord(it->second);
        QStringList shared;
        for (const QString &token : query) {
            if (record.tokens.contains(token))
                shared.append(token);
        }
        std::sort(shared.begin(), shared.end(),
            [](const QString &a, const QString &b) { return codePointCompare(a, b) < 0; });
        result.append(AnchorCandidateMatch{record.cardID,
            QStringLiteral("Matched: ") + shared.first(std::min(reasonTokenLimit, shared.size())).join(u", ")});
    }
    return result;
}

QList<AnchorCandidateMatch> VaultAnchorProjection::filterByWalking(const QList<QString> &tokens) const
{
    QList<AnchorCandidateMatch> result;
    for (qsizetype position = 0; position < m_records.size() && result.size() < filterLimit; ++position) {
        const Record &record = effectiveRecord(position);
        const bool matches = std::all_of(tokens.cbegin(), tokens.cend(),
            [&](const QString &token) { return record.searchableText.contains(token); });
        if (matches)
            result.append(AnchorCandidateMatch{record.cardID, QStringLiteral("Filter match")});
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
    const bool searchable = std::none_of(tokens.cbegin(), tokens.cend(), [](const QString &token) {
        return std::any_of(token.cbegin(), token.cend(), [](QChar c) { return separatesSearchWords(c.unicode()); });
    });
    if (tokens.isEmpty() || !searchable)
        return filterByWalking(tokens);

    // hits[p] == t: record p (as built) holds the first t tokens.
    std::vector<int> hits(std::size_t(m_records.size()), 0);
    for (int t = 0; t < tokens.size(); ++t) {
        m_tables->forEachPositionContaining(tokens.at(t), [&](qint32 position) {
            if (hits[std::size_t(position)] == t)
                hits[std::size_t(position)] = t + 1;
        });
    }
    const QSet<qsizetype> direct = positionsAnsweredDirectly();
    QList<AnchorCandidateMatch> result;
    for (qsizetype position = 0; position < m_records.size() && result.size() < filterLimit; ++position) {
        bool matches = hits[std::size_t(position)] == tokens.size();
        if (direct.contains(position)) {
            const QString &text = effectiveRecord(position).searchableText;
            matches = std::all_of(tokens.cbegin(), tokens.cend(),
                [&](const QString &token) { return text.contains(token); });
        }
        if (matches)
            result.append(AnchorCandidateMatch{effectiveRecord(position).cardID, QStringLiteral("Filter match")});
    }
    return result;
}

VaultAnchorProjection VaultAnchorProjection::replacingCard(const ZettelCard &old, const ZettelCard &updated) const
{
    VaultAnchorProjection result = *this;
    if (old.id == updated.id) {
        result.m_recordOverridesByCardID.insert(updated.id, makeAnchorRecord(updated));
        return result;
    }

    for (auto it = m_recordOverridesByCardID.cbegin(); it != m_recordOverridesByCardID.cend(); ++it) {
        for (qsizetype position : positionsOf(it.key())) {
            result.m_records[position] = *it;
            result.m_stalePositions.insert(position);
        }
    }
    result.m_recordOverridesByCardID.clear();
    const Record record = makeAnchorRecord(updated);
    // Positions are looked up in this projection: folding cannot change an
    // id, since an override holds the id it is filed under.
    for (qsizetype position : positionsOf(old.id)) {
        result.m_records[position] = record;
        result.m_browseCardIDs[position] = updated.id;
        result.m_stalePositions.insert(position);
    }
    return result;
}

} // namespace sarvinel
