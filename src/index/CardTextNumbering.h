#pragma once

// Numbering the distinct texts of many cards on several threads: one
// dictionary of texts and, per card, the ids of the texts it holds.

#include "platform/ParallelWork.h"
#include "model/CardKinds.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <utility>
#include <vector>

namespace sarvinel::anchors {

// Cards per thread below which building the tables on more threads does
// not pay.
inline constexpr qsizetype cardsPerThread = 256;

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
// The ids are most of the anchor tables' memory, and a vault's prose rarely
// has more distinct words than 16 bits number: each id is kept as its low
// 16 bits, and the high 16 bits are kept beside them only from the first id
// that needs them. Growing so touches no memory twice: nothing is copied
// and freed (freed heap memory stays with the process).
class IdRuns {
public:
    static constexpr qint32 largestNarrowID = 0xFFFF;

    std::vector<qint32> starts{0};

    std::size_t idCount() const { return m_low.size(); }
    void reserve(std::size_t ids) { m_low.reserve(ids); }
    void add(qint32 id)
    {
        if (id > largestNarrowID && !m_split)
            keepHighHalves();
        m_low.push_back(quint16(id));
        if (m_split)
            m_high.push_back(quint16(id >> 16));
    }

    std::size_t runSize(std::size_t card) const { return std::size_t(starts[card + 1] - starts[card]); }
    // The `k`th id of card `card`'s run.
    qint32 idAt(std::size_t card, std::size_t k) const { return id(std::size_t(starts[card]) + k); }
    // Calls `visit(id)` for each id of card `card`'s run, in order.
    template<typename Visit>
    void forEachIDInRun(std::size_t card, Visit visit) const
    {
        forEachIDBetween(std::size_t(starts[card]), std::size_t(starts[card + 1]), visit);
    }
    // The same for every id of every run, one run after another.
    template<typename Visit>
    void forEachID(Visit visit) const
    {
        forEachIDBetween(0, idCount(), visit);
    }
    // Whether card `card`'s run, sorted ascending, holds `id`.
    bool sortedRunContains(std::size_t card, qint32 id) const
    {
        std::size_t low = std::size_t(starts[card]);
        std::size_t high = std::size_t(starts[card + 1]);
        const std::size_t end = high;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (this->id(middle) < id)
                low = middle + 1;
            else
                high = middle;
        }
        return low < end && this->id(low) == id;
    }
    // Sorts each card's run ascending.
    void sortEachRun()
    {
        std::vector<qint32> run;
        for (std::size_t card = 0; card + 1 < starts.size(); ++card) {
            const std::size_t begin = std::size_t(starts[card]);
            const std::size_t end = std::size_t(starts[card + 1]);
            if (!m_split) {
                std::sort(m_low.begin() + qptrdiff(begin), m_low.begin() + qptrdiff(end));
                continue;
            }
            run.clear();
            forEachIDBetween(begin, end, [&](qint32 id) { run.push_back(id); });
            std::sort(run.begin(), run.end());
            for (std::size_t i = begin; i < end; ++i)
                set(i, run[i - begin]);
        }
    }
    // Replaces each id by `newIDs[id]`, in place.
    void renumber(const std::vector<qint32> &newIDs)
    {
        if (!m_split && std::any_of(newIDs.cbegin(), newIDs.cend(), [](qint32 id) { return id > largestNarrowID; }))
            keepHighHalves();
        for (std::size_t i = 0; i < idCount(); ++i)
            set(i, newIDs[std::size_t(id(i))]);
    }

private:
    qint32 id(std::size_t i) const { return m_split ? qint32(m_low[i]) | (qint32(m_high[i]) << 16) : qint32(m_low[i]); }
    void set(std::size_t i, qint32 id)
    {
        m_low[i] = quint16(id);
        if (m_split)
            m_high[i] = quint16(id >> 16);
    }
    // Reads the ids between two places with the width test made once.
    template<typename Visit>
    void forEachIDBetween(std::size_t begin, std::size_t end, Visit &&visit) const
    {
        if (m_split) {
            for (std::size_t i = begin; i < end; ++i)
                visit(qint32(m_low[i]) | (qint32(m_high[i]) << 16));
        } else {
            for (std::size_t i = begin; i < end; ++i)
                visit(qint32(m_low[i]));
        }
    }
    void keepHighHalves()
    {
        m_high.reserve(m_low.capacity());
        m_high.assign(m_low.size(), 0);
        m_split = true;
    }

    bool m_split = false;
    std::vector<quint16> m_low;
    // Empty until an id needs more than 16 bits; then one entry per id.
    std::vector<quint16> m_high;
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
        m_runs.add(id);
    }
    void closeRun()
    {
        m_runs.starts.push_back(qint32(m_runs.idCount()));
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
    std::vector<qint32> &positions);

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
        range.runs.reserve(most);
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
        ranges[std::size_t(r)].runs.renumber(maps[std::size_t(r)]);
    });
    for (Range &range : ranges)
        result.ranges.push_back(std::move(range.runs));
    return result;
}

} // namespace sarvinel::anchors
