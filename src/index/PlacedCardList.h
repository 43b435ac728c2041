#pragma once

#include "model/CardKinds.h"
#include "model/LongCardBody.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <iterator>

namespace sarvinel {

// The placed cards of an index in box order: the list a build sorted, and
// the cards that in-place saves have put at some of its positions since.
// A save adds one replacement instead of copying every card, so an index
// and the one patched from it share the list. Reads like a constant
// QList<ZettelCard>; converting to one is free until a card was replaced.
class PlacedCardList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ZettelCard;
        using difference_type = qsizetype;
        using pointer = const ZettelCard *;
        using reference = const ZettelCard &;

        const_iterator() = default;
        const_iterator(const PlacedCardList *list, qsizetype position)
            : m_list(list)
            , m_position(position)
        {
        }

        const ZettelCard &operator*() const { return m_list->at(m_position); }
        const ZettelCard *operator->() const { return &m_list->at(m_position); }
        const ZettelCard &operator[](qsizetype offset) const { return m_list->at(m_position + offset); }
        const_iterator &operator++() { return ++m_position, *this; }
        const_iterator operator++(int) { return {m_list, m_position++}; }
        const_iterator &operator--() { return --m_position, *this; }
        const_iterator operator--(int) { return {m_list, m_position--}; }
        const_iterator &operator+=(qsizetype offset) { return m_position += offset, *this; }
        const_iterator &operator-=(qsizetype offset) { return m_position -= offset, *this; }
        friend const_iterator operator+(const_iterator it, qsizetype offset) { return it += offset; }
        friend const_iterator operator+(qsizetype offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, qsizetype offset) { return it -= offset; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_position - b.m_position; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_position <=> b.m_position; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_position == b.m_position; }

    private:
        const PlacedCardList *m_list = nullptr;
        qsizetype m_position = 0;
    };
    using iterator = const_iterator;
    using value_type = ZettelCard;

    PlacedCardList() = default;
    PlacedCardList(QList<ZettelCard> cards)
        : m_cards(std::move(cards))
    {
    }

    qsizetype size() const { return m_cards.size(); }
    qsizetype count() const { return m_cards.size(); }
    bool isEmpty() const { return m_cards.isEmpty(); }
    const ZettelCard &at(qsizetype position) const
    {
        if (!m_replaced.isEmpty()) {
            if (const auto found = m_replaced.constFind(position); found != m_replaced.cend())
                return *found;
        }
        return m_cards.at(position);
    }
    const ZettelCard &operator[](qsizetype position) const { return at(position); }
    const ZettelCard &first() const { return at(0); }
    const ZettelCard &last() const { return at(size() - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    qsizetype indexOf(const ZettelCard &card) const
    {
        for (qsizetype i = 0; i < size(); ++i) {
            if (at(i) == card)
                return i;
        }
        return -1;
    }
    bool contains(const ZettelCard &card) const { return indexOf(card) >= 0; }

    // Whether an in-place save replaced a card since the list was built.
    bool hasReplacements() const { return !m_replaced.isEmpty(); }
    QList<qsizetype> replacedPositions() const { return m_replaced.keys(); }

    // Puts `card` at `position`; the list built from is not touched until
    // replacements pile up, when one copy folds them in so that reading a
    // card stays one lookup. Or until a long card is replaced: the list
    // would keep its earlier value, body and references, for as long as
    // it lives, many times what the copy costs.
    void replace(qsizetype position, const ZettelCard &card)
    {
        const bool replacesLongCard = at(position).body.size() >= LongCardBody::everyTableReplacedLength;
        m_replaced.insert(position, card);
        if (replacesLongCard || m_replaced.size() > std::max<qsizetype>(64, m_cards.size() / 8)) {
            m_cards = toList();
            m_replaced.clear();
        }
    }

    // The cards as one list: the built list itself while nothing was
    // replaced, else a copy with the replacements.
    QList<ZettelCard> toList() const
    {
        if (m_replaced.isEmpty())
            return m_cards;
        QList<ZettelCard> cards = m_cards;
        for (auto it = m_replaced.cbegin(); it != m_replaced.cend(); ++it)
            cards[it.key()] = it.value();
        return cards;
    }
    operator QList<ZettelCard>() const { return toList(); }
    // The list to sort while an index is built, before anything is replaced.
    QList<ZettelCard> &listToBuild() { return m_cards; }

    bool operator==(const PlacedCardList &other) const
    {
        if (m_cards.constData() == other.m_cards.constData() && m_replaced == other.m_replaced)
            return true;
        if (size() != other.size())
            return false;
        for (qsizetype i = 0; i < size(); ++i) {
            if (!(at(i) == other.at(i)))
                return false;
        }
        return true;
    }
    bool operator==(const QList<ZettelCard> &other) const { return *this == PlacedCardList(other); }

private:
    QList<ZettelCard> m_cards;
    QHash<qsizetype, ZettelCard> m_replaced;
};

} // namespace sarvinel
