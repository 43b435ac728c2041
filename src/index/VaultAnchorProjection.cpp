#include "index/VaultAnchorProjection.h"

#include "index/AnchorRanking.h"
#include "index/ParallelWork.h"
#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace sarvinel {

namespace {

constexpr qsizetype browseLimit = 8;
constexpr qsizetype suggestionLimit = 10;
constexpr qsizetype reasonTokenLimit = 4;
constexpr qsizetype filterLimit = 20;
constexpr qsizetype minimumTokenLength = 4;
// Cards per thread below which building the tables on more threads does
// not pay.
constexpr qsizetype cardsPerThread = 256;

bool isStopWord(QStringView word)
{
    static constexpr QStringView stopWords[] = {u"and", u"are", u"but", u"can", u"for", u"from", u"has", u"not",
        u"that", u"the", u"this", u"what", u"when", u"where", u"with"};
    return word.size() <= 5 && std::find(std::cbegin(stopWords), std::cend(stopWords), word) != std::cend(stopWords);
}

bool isAsciiAlphanumeric(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

bool isAscii(char16_t unit)
{
    return unit < 0x80;
}

// Calls `onWord(word, length)` for each maximal run of word characters: user-
// perceived characters whose first code point is alphabetic or has a numeric
// type. `length` counts user-perceived characters.
//
// Two adjacent ASCII characters other than CR LF always lie in different
// user-perceived characters, so only the stretches around other characters
// need the boundary analysis; cut at such pairs, they segment as they would
// within the whole text.
template<typename Emit>
void forEachWord(QStringView text, Emit onWord)
{
    qsizetype start = -1;
    qsizetype length = 0;
    const auto character = [&](qsizetype at, bool isWordCharacter) {
        if (isWordCharacter) {
            if (start < 0) {
                start = at;
                length = 0;
            }
            ++length;
        } else if (start >= 0) {
            onWord(text.mid(start, at - start), length);
            start = -1;
        }
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t unit = text.at(i).unicode();
        if (isAscii(unit) && (i + 1 == size || isAscii(text.at(i + 1).unicode()))) {
            character(i, isAsciiAlphanumeric(unit));
            ++i;
            continue;
        }
        qsizetype stretchEnd = i + 1;
        while (stretchEnd < size) {
            const char16_t before = text.at(stretchEnd - 1).unicode();
            const char16_t after = text.at(stretchEnd).unicode();
            if (isAscii(before) && isAscii(after) && !(before == u'\r' && after == u'\n'))
                break;
            ++stretchEnd;
        }
        const QStringView stretch = text.mid(i, stretchEnd - i);
        const QList<qsizetype> boundaries = graphemeBoundaries(stretch);
        for (qsizetype b = 0; b + 1 < boundaries.size(); ++b) {
            qsizetype index = boundaries.at(b);
            const char32_t first = nextCodePoint(stretch, index);
            character(i + boundaries.at(b), isAlphabetic(first) || hasNumericType(first));
        }
        i = stretchEnd;
    }
    if (start >= 0)
        onWord(text.mid(start), length);
}

template<typename Emit>
void forEachToken(QStringView lowerCasedText, Emit onToken)
{
    forEachWord(lowerCasedText, [&](QStringView word, qsizetype length) {
        if (length >= minimumTokenLength && !isStopWord(word))
            onToken(word);
    });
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

// Calls `onWord(word)` for each maximal run of code units that do not
// separate search words.
template<typename Emit>
void forEachSearchWord(QStringView text, Emit onWord)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && !separatesSearchWords(text.at(i).unicode());
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            onWord(text.mid(start, i - start));
            start = -1;
        }
    }
}

QString joinedCardText(const QString &first, const QString &second)
{
    return first + u' ' + second;
}

// Distinct texts numbered in the order first seen, their characters kept
// one after another in one buffer. A flat table with open addressing keeps
// each text's hash and length, so that a probe reads the characters only
// when both agree: most of a build is looking words up here.
class Dictionary {
public:
    qint32 idOf(QStringView text)
    {
        const quint64 hash = hashOf(text);
        const qint32 found = find(text, hash);
        return found >= 0 ? found : add(text, hash);
    }
    // -1 for a text the dictionary does not hold.
    qint32 find(QStringView text) const { return find(text, hashOf(text)); }
    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    QStringView text(qint32 id) const
    {
        return QStringView(m_characters.data() + m_starts[std::size_t(id)],
            m_starts[std::size_t(id) + 1] - m_starts[std::size_t(id)]);
    }

private:
    struct Slot {
        quint64 hash = 0;
        qint32 id = -1;
        qint32 length = 0;
    };

    static quint64 hashOf(QStringView text)
    {
        // FNV-1a over the code units, then a final mix for the low bits.
        quint64 hash = 0xcbf29ce484222325ULL;
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdULL;
        hash ^= hash >> 33;
        return hash;
    }

    qint32 find(QStringView text, quint64 hash) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.id < 0)
                return -1;
            if (slot.hash == hash && slot.length == text.size()
                && std::equal(text.utf16(), text.utf16() + text.size(),
                    m_characters.data() + m_starts[std::size_t(slot.id)])) {
                return slot.id;
            }
        }
    }

    qint32 add(QStringView text, quint64 hash)
    {
        if (2 * (size() + 1) > qsizetype(m_slots.size()))
            grow();
        const qint32 id = qint32(size());
        m_characters.insert(m_characters.end(), text.utf16(), text.utf16() + text.size());
        m_starts.push_back(qint32(m_characters.size()));
        place(Slot{hash, id, qint32(text.size())});
        return id;
    }

    void place(Slot slot)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].id >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, 2 * m_slots.size())));
        for (const Slot &slot : old) {
            if (slot.id >= 0)
                place(slot);
        }
    }

    std::vector<char16_t> m_characters;
    // Where each text starts in `m_characters`, plus the end of the last.
    std::vector<qint32> m_starts{0};
    std::vector<Slot> m_slots;
};

// Ids per card, one run per card: `starts` has one entry more than cards.
struct IdRuns {
    std::vector<qint32> starts{0};
    std::vector<qint32> ids;
};

// The ids of the current card's run, each kept once: an id is added only
// when it was last seen in an earlier card.
class RunBuilder {
public:
    explicit RunBuilder(IdRuns &runs)
        : m_runs(runs)
    {
    }
    void add(qint32 id)
    {
        if (std::size_t(id) >= m_lastCard.size())
            m_lastCard.resize(std::max<std::size_t>(std::size_t(id) + 1, 2 * m_lastCard.size()), -1);
        if (m_lastCard[std::size_t(id)] == m_card)
            return;
        m_lastCard[std::size_t(id)] = m_card;
        m_runs.ids.push_back(id);
    }
    void closeRun()
    {
        m_runs.starts.push_back(qint32(m_runs.ids.size()));
        ++m_card;
    }

private:
    IdRuns &m_runs;
    std::vector<qint32> m_lastCard;
    qint32 m_card = 0;
};

// Groups the ids of runs (one run per card, the runs of consecutive cards
// one list after another) by id: one run of card positions per id, the
// positions ascending within a run.
void groupByID(const std::vector<const IdRuns *> &cardRuns, std::size_t idCount, std::vector<qint32> &starts,
    std::vector<qint32> &positions)
{
    starts.assign(idCount + 1, 0);
    for (const IdRuns *runs : cardRuns) {
        for (const qint32 id : runs->ids)
            ++starts[std::size_t(id) + 1];
    }
    for (std::size_t k = 0; k < idCount; ++k)
        starts[k + 1] += starts[k];
    std::vector<qint32> next(starts.cbegin(), starts.cend() - 1);
    positions.resize(std::size_t(starts.back()));
    qint32 position = 0;
    for (const IdRuns *runs : cardRuns) {
        for (std::size_t card = 0; card + 1 < runs->starts.size(); ++card, ++position) {
            for (qint32 i = runs->starts[card]; i < runs->starts[card + 1]; ++i)
                positions[std::size_t(next[std::size_t(runs->ids[std::size_t(i)])]++)] = position;
        }
    }
}

// Distinct texts and, for each card, the ids of the texts found in it, in
// card order: one run list per range of cards, all in one numbering.
struct NumberedCardTexts {
    Dictionary dictionary;
    std::vector<IdRuns> ranges;
};

// Ranges of cards are read on several threads, each into a dictionary of its
// own; the ranges' texts are then numbered once, in card order, and each
// range's ids translated. `collect(card, add)` calls `add` with each text of
// the card, `bound(card)` says how many texts it may add at most.
template<typename Bound, typename Collect>
NumberedCardTexts numberCardTexts(const QList<ZettelCard> &cards, Bound bound, Collect collect)
{
    struct Range {
        Dictionary dictionary;
        IdRuns runs;
    };
    const qsizetype rangeCount = parallelThreadCount(cards.size(), cardsPerThread);
    std::vector<Range> ranges(static_cast<std::size_t>(rangeCount));
    forEachChunkInParallel(rangeCount, cards.size(), [&](qsizetype r, qsizetype begin, qsizetype end) {
        Range &range = ranges[std::size_t(r)];
        // Room for as many ids as the texts could hold, so the list never
        // moves while it grows; pages never written cost nothing.
        std::size_t most = 0;
        for (qsizetype position = begin; position < end; ++position)
            most += bound(cards.at(position));
        range.runs.ids.reserve(most);
        range.runs.starts.reserve(std::size_t(end - begin) + 1);
        RunBuilder runs(range.runs);
        for (qsizetype position = begin; position < end; ++position) {
            collect(cards.at(position), [&](QStringView text) { runs.add(range.dictionary.idOf(text)); });
            runs.closeRun();
        }
    });

    NumberedCardTexts result;
    std::vector<std::vector<qint32>> maps(ranges.size());
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const Dictionary &dictionary = ranges[r].dictionary;
        maps[r].reserve(std::size_t(dictionary.size()));
        for (qint32 id = 0; id < dictionary.size(); ++id)
            maps[r].push_back(result.dictionary.idOf(dictionary.text(id)));
    }
    forEachChunkInParallel(qsizetype(ranges.size()), qsizetype(ranges.size()), [&](qsizetype r, qsizetype, qsizetype) {
        for (qint32 &id : ranges[std::size_t(r)].runs.ids)
            id = maps[std::size_t(r)][std::size_t(id)];
    });
    for (Range &range : ranges)
        result.ranges.push_back(std::move(range.runs));
    return result;
}

// The title and body of a card joined and lower-cased. Lower-casing maps
// each code point on its own, so the searchable text's words are those of
// the lower-cased address followed by those of this text.
QString loweredCardText(const ZettelCard &card)
{
    return joinedCardText(card.title, card.body).toLower();
}

std::size_t mostTokens(const ZettelCard &card)
{
    // A token takes four characters and a separator.
    return std::size_t(card.title.size() + card.body.size() + 2) / 5 + 1;
}

std::size_t mostSearchWords(const ZettelCard &card)
{
    // A word takes a character and a separator.
    return std::size_t(card.title.size() + card.body.size() + 2) / 2 + std::size_t(card.zettelID.size()) / 2 + 2;
}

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

    static SearchWordTables build(const QList<ZettelCard> &cards)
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
        tables.wordStarts.push_back(tables.vocabulary.size());
        return tables;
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
};

} // namespace

// The tables over the records of one build (as built): the tokens' texts,
// each record's tokens as sorted ids (suggestions look each up among the
// query's) and the positions of each card id. The filter's tables are made
// from the same cards the first time a filter needs them: until then a
// build pays nothing for them.
class AnchorSearchTables {
public:
    Dictionary tokens;
    // The records' token ids, ascending, one run list per range of records
    // as the build's threads made them: range r holds the records from
    // rangeStarts[r] on.
    std::vector<IdRuns> rangeTokens;
    std::vector<qint32> rangeStarts{0};
    // The first position of each card id, and the next position with the
    // same id (-1 at the end).
    QHash<QString, qint32> firstPositionByCardID;
    std::vector<qint32> nextPositionOfCardID;
    // The cards the tables were built from (shared with the index's list).
    QList<ZettelCard> cards;

    static const std::shared_ptr<const AnchorSearchTables> &empty()
    {
        static const auto tables = std::make_shared<const AnchorSearchTables>();
        return tables;
    }

    static std::shared_ptr<const AnchorSearchTables> build(const QList<ZettelCard> &cards)
    {
        auto tables = std::make_shared<AnchorSearchTables>();
        tables->cards = cards;
        const qsizetype cardCount = cards.size();
        NumberedCardTexts numbered = numberCardTexts(cards, mostTokens, [](const ZettelCard &card, auto add) {
            forEachToken(loweredCardText(card), add);
        });
        tables->tokens = std::move(numbered.dictionary);

        // Each record's tokens sorted, so that they can be searched; the
        // ranges are kept as they are, without copying them into one list.
        forEachChunkInParallel(qsizetype(numbered.ranges.size()), qsizetype(numbered.ranges.size()),
            [&](qsizetype r, qsizetype, qsizetype) {
                IdRuns &range = numbered.ranges[std::size_t(r)];
                for (std::size_t i = 0; i + 1 < range.starts.size(); ++i)
                    std::sort(range.ids.begin() + range.starts[i], range.ids.begin() + range.starts[i + 1]);
            });
        for (const IdRuns &range : numbered.ranges)
            tables->rangeStarts.push_back(tables->rangeStarts.back() + qint32(range.starts.size() - 1));
        tables->rangeTokens = std::move(numbered.ranges);

        tables->firstPositionByCardID.reserve(cardCount);
        tables->nextPositionOfCardID.assign(std::size_t(cardCount), -1);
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

    // The filter's tables, made once on first use, whichever thread asks.
    const SearchWordTables &searchWords() const
    {
        std::call_once(m_searchWordsMade, [this] { m_searchWords = SearchWordTables::build(cards); });
        return m_searchWords;
    }

    const qint32 *tokensBegin(qint32 position) const { return tokenRun(position, 0); }
    const qint32 *tokensEnd(qint32 position) const { return tokenRun(position, 1); }

    // Adds to `counts[p]` the number of query tokens that record p (as
    // built) holds: one pass over every record's ids, each looked up in a
    // bit set of the query's ids, which costs the same for a query of one
    // word or of a thousand.
    void countSharedTokens(const QSet<QString> &queryTokens, std::vector<int> &counts) const
    {
        std::vector<quint64> query((std::size_t(tokens.size()) + 63) / 64, 0);
        bool any = false;
        for (const QString &token : queryTokens) {
            if (const qint32 id = tokens.find(token); id >= 0) {
                query[std::size_t(id) / 64] |= quint64(1) << (id % 64);
                any = true;
            }
        }
        if (!any)
            return;
        for (std::size_t r = 0; r < rangeTokens.size(); ++r) {
            const IdRuns &range = rangeTokens[r];
            for (std::size_t record = 0; record + 1 < range.starts.size(); ++record) {
                int shared = 0;
                for (qint32 i = range.starts[record]; i < range.starts[record + 1]; ++i) {
                    const qint32 id = range.ids[std::size_t(i)];
                    shared += int((query[std::size_t(id) / 64] >> (id % 64)) & 1);
                }
                counts[std::size_t(rangeStarts[r]) + record] += shared;
            }
        }
    }

    // The positions whose card id is `cardID`, ascending.
    QList<qsizetype> positionsOf(const QString &cardID) const
    {
        QList<qsizetype> positions;
        for (qint32 position = firstPositionByCardID.value(cardID, -1); position >= 0;
             position = nextPositionOfCardID[std::size_t(position)])
            positions.append(position);
        return positions;
    }

private:
    // Where record `position`'s token run starts (`end` 0) or ends (1).
    const qint32 *tokenRun(qint32 position, int end) const
    {
        const auto next = std::upper_bound(rangeStarts.cbegin(), rangeStarts.cend(), position);
        const std::size_t r = std::size_t(next - rangeStarts.cbegin() - 1);
        const IdRuns &range = rangeTokens[r];
        return range.ids.data() + range.starts[std::size_t(position - rangeStarts[r] + end)];
    }

    mutable std::once_flag m_searchWordsMade;
    mutable SearchWordTables m_searchWords;
};

AnchorTokenSet::AnchorTokenSet(std::shared_ptr<const AnchorSearchTables> tables, qint32 position)
    : m_tables(std::move(tables))
    , m_position(position)
{
}

const qint32 *AnchorTokenSet::begin() const
{
    return m_position < 0 ? nullptr : m_tables->tokensBegin(m_position);
}

const qint32 *AnchorTokenSet::end() const
{
    return m_position < 0 ? nullptr : m_tables->tokensEnd(m_position);
}

qsizetype AnchorTokenSet::size() const
{
    return end() - begin();
}

bool AnchorTokenSet::contains(QStringView token) const
{
    if (m_position < 0)
        return false;
    const qint32 id = m_tables->tokens.find(token);
    return id >= 0 && std::binary_search(begin(), end(), id);
}

QSet<QString> AnchorTokenSet::toSet() const
{
    QSet<QString> result;
    for (const qint32 *id = begin(); id != end(); ++id)
        result.insert(m_tables->tokens.text(*id).toString());
    return result;
}

bool AnchorTokenSet::operator==(const AnchorTokenSet &other) const
{
    if (m_tables == other.m_tables && m_position == other.m_position)
        return true;
    if (size() != other.size())
        return false;
    if (m_tables == other.m_tables)
        return std::equal(begin(), end(), other.begin());
    return std::all_of(begin(), end(), [&](qint32 id) { return other.contains(m_tables->tokens.text(id)); });
}

QString VaultAnchorProjection::Record::searchableText() const
{
    return joinedCardText(joinedCardText(zettelID, title), body).toLower();
}

bool VaultAnchorProjection::Record::operator==(const Record &other) const
{
    if (cardID != other.cardID || !(folgezettel == other.folgezettel) || !(tokens == other.tokens))
        return false;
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
    return recordsOf(cards, AnchorSearchTables::build(cards)).first();
}

VaultAnchorProjection makeAnchorRecords(const QList<ZettelCard> &cards)
{
    VaultAnchorProjection projection;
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
    std::vector<int> values(std::size_t(m_records.size()), 0);
    for (std::size_t row = 0; row < byTableRow.size(); ++row) {
        if (const qint32 position = m_recordOfTablePosition[row]; position >= 0)
            values[std::size_t(position)] = byTableRow[row];
    }
    return values;
}

QList<qsizetype> VaultAnchorProjection::positionsOf(const QString &cardID) const
{
    // A record that is not stale still has the id the tables were built with.
    QList<qsizetype> positions;
    for (qsizetype row : m_tables->positionsOf(cardID)) {
        const qsizetype position = recordPosition(qint32(row));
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
    std::vector<int> tableCounts(std::size_t(m_tables->cards.size()), 0);
    m_tables->countSharedTokens(query, tableCounts);
    std::vector<int> counts = byRecord(std::move(tableCounts));
    for (qsizetype position : positionsAnsweredDirectly()) {
        const AnchorTokenSet &tokens = effectiveRecord(position).tokens;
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
            [&, text = tokens.isEmpty() ? QString() : record.searchableText()](const QString &token) {
                return text.contains(token);
            });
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
    std::vector<int> tableHits(std::size_t(m_tables->cards.size()), 0);
    for (int t = 0; t < tokens.size(); ++t) {
        m_tables->searchWords().forEachPositionContaining(tokens.at(t), [&](qint32 position) {
            if (tableHits[std::size_t(position)] == t)
                tableHits[std::size_t(position)] = t + 1;
        });
    }
    const std::vector<int> hits = byRecord(std::move(tableHits));
    const QSet<qsizetype> direct = positionsAnsweredDirectly();
    QList<AnchorCandidateMatch> result;
    for (qsizetype position = 0; position < m_records.size() && result.size() < filterLimit; ++position) {
        bool matches = hits[std::size_t(position)] == tokens.size();
        if (direct.contains(position)) {
            const QString text = effectiveRecord(position).searchableText();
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

VaultAnchorProjection VaultAnchorProjection::movingCards(qsizetype removedPosition, const ZettelCard *inserted,
    qsizetype insertedPosition) const
{
    VaultAnchorProjection result = *this;
    // Overrides belong to card ids, which may leave or join the list: they
    // are folded into the records first.
    for (auto it = m_recordOverridesByCardID.cbegin(); it != m_recordOverridesByCardID.cend(); ++it) {
        for (qsizetype position : positionsOf(it.key())) {
            result.m_records[position] = *it;
            result.m_stalePositions.insert(position);
        }
    }
    result.m_recordOverridesByCardID.clear();

    std::vector<qint32> &tableOfRecord = result.m_tablePositionOfRecord;
    std::vector<qint32> &recordOfTable = result.m_recordOfTablePosition;
    if (recordOfTable.empty()) {
        tableOfRecord.resize(std::size_t(m_records.size()));
        recordOfTable.resize(std::size_t(m_tables->cards.size()));
        for (std::size_t i = 0; i < tableOfRecord.size(); ++i)
            tableOfRecord[i] = qint32(i);
        for (std::size_t i = 0; i < recordOfTable.size(); ++i)
            recordOfTable[i] = qint32(i);
    }
    // Every position from `from` on moves by `by`.
    const auto shift = [&](qsizetype from, qint32 by) {
        for (qint32 &position : recordOfTable) {
            if (position >= from)
                position += by;
        }
        QSet<qsizetype> stale;
        stale.reserve(result.m_stalePositions.size() + 1);
        for (qsizetype position : std::as_const(result.m_stalePositions))
            stale.insert(position >= from ? position + by : position);
        result.m_stalePositions = std::move(stale);
    };
    if (removedPosition >= 0) {
        if (const qint32 row = tableOfRecord[std::size_t(removedPosition)]; row >= 0)
            recordOfTable[std::size_t(row)] = -1;
        tableOfRecord.erase(tableOfRecord.begin() + removedPosition);
        result.m_stalePositions.remove(removedPosition);
        shift(removedPosition + 1, -1);
        result.m_records.removeAt(removedPosition);
        result.m_browseCardIDs.removeAt(removedPosition);
    }
    if (inserted) {
        shift(insertedPosition, 1);
        tableOfRecord.insert(tableOfRecord.begin() + insertedPosition, -1);
        result.m_stalePositions.insert(insertedPosition);
        result.m_records.insert(insertedPosition, makeAnchorRecord(*inserted));
        result.m_browseCardIDs.insert(insertedPosition, inserted->id);
    }
    return result;
}

} // namespace sarvinel
