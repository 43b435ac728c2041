#pragma once

#include "index/PlacedCardList.h"
#include "model/CardKinds.h"

#include <QHash>
#include <QList>
#include <QString>

#include <iterator>

namespace sarvinel {

// A lookup table of placed cards by a text key that holds positions in the
// index's card list rather than card values, so that an edit that keeps a
// card where it is leaves the table as it is and only points it at the new
// list. Reads like a constant QHash<QString, ZettelCard>.
class PlacedCardTable {
public:
    using Positions = QHash<QString, qsizetype>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ZettelCard;
        using difference_type = qptrdiff;
        using pointer = const ZettelCard *;
        using reference = const ZettelCard &;

        const_iterator() = default;
        const_iterator(Positions::const_iterator position, const PlacedCardList *cards)
            : m_position(position)
            , m_cards(cards)
        {
        }

        const QString &key() const { return m_position.key(); }
        const ZettelCard &value() const { return m_cards->at(*m_position); }
        const ZettelCard &operator*() const { return value(); }
        const ZettelCard *operator->() const { return &value(); }
        const_iterator &operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_position == other.m_position; }
        bool operator!=(const const_iterator &other) const { return m_position != other.m_position; }

    private:
        Positions::const_iterator m_position;
        const PlacedCardList *m_cards = nullptr;
    };
    using iterator = const_iterator;

    PlacedCardTable() = default;
    PlacedCardTable(Positions positions, PlacedCardList cards)
        : m_positions(std::move(positions))
        , m_cards(std::move(cards))
    {
    }

    const_iterator constFind(const QString &key) const { return {m_positions.constFind(key), &m_cards}; }
    const_iterator find(const QString &key) const { return constFind(key); }
    const_iterator cbegin() const { return {m_positions.cbegin(), &m_cards}; }
    const_iterator cend() const { return {m_positions.cend(), &m_cards}; }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    // The card under `key`, or a default card when there is none.
    ZettelCard value(const QString &key, const ZettelCard &fallback = ZettelCard()) const
    {
        const auto found = m_positions.constFind(key);
        return found == m_positions.cend() ? fallback : m_cards.at(*found);
    }
    const ZettelCard *pointer(const QString &key) const
    {
        const auto found = m_positions.constFind(key);
        return found == m_positions.cend() ? nullptr : &m_cards.at(*found);
    }
    bool contains(const QString &key) const { return m_positions.contains(key); }
    qsizetype size() const { return m_positions.size(); }
    qsizetype count() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    QList<QString> keys() const { return m_positions.keys(); }

    // The positions in the card list, for the index's own patches.
    const Positions &positions() const { return m_positions; }
    Positions &positions() { return m_positions; }
    // Points the table at a new card list in which the cards it holds stand
    // where they stood.
    void setCards(const PlacedCardList &cards) { m_cards = cards; }

    // Equal when both hold the same keys for equal cards.
    bool operator==(const PlacedCardTable &other) const
    {
        if (m_positions.size() != other.m_positions.size())
            return false;
        for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it) {
            const ZettelCard *card = other.pointer(it.key());
            if (!card || !(*card == m_cards.at(*it)))
                return false;
        }
        return true;
    }

private:
    Positions m_positions;
    PlacedCardList m_cards;
};

// What a projection needs of a table of placed cards: the card under a key.
// Made from a plain table or from an index's table.
class PlacedCardLookup {
public:
    PlacedCardLookup(const QHash<QString, ZettelCard> &table)
        : m_hash(&table)
    {
    }
    PlacedCardLookup(const PlacedCardTable &table)
        : m_table(&table)
    {
    }

    const ZettelCard *find(const QString &key) const
    {
        if (m_table)
            return m_table->pointer(key);
        const auto found = m_hash->constFind(key);
        return found == m_hash->cend() ? nullptr : &*found;
    }

private:
    const QHash<QString, ZettelCard> *m_hash = nullptr;
    const PlacedCardTable *m_table = nullptr;
};

} // namespace sarvinel
