#pragma once

#include "search/CardFieldItem.h"

#include <QList>

namespace sarvinel {

// The key of an indexed card: its kind and its id, so that one path under
// two kinds gives two keys.
using VaultIndexedCardID = CardFieldItem::ID;

// One card of any kind as the vault index holds it.
class VaultIndexedCard {
public:
    VaultIndexedCard() = default;
    explicit VaultIndexedCard(CardFieldItem item)
        : m_item(std::move(item))
    {
    }

    // The item of the same kind carrying the same card value.
    const CardFieldItem &item() const { return m_item; }
    VaultIndexedCardID key() const { return m_item.id(); }
    const QString &fileURL() const { return m_item.fileURL(); }

    // Whether this stored card and a saved card are the same card: the same
    // id, or the kind's identity keys agree. Unlike the search items' test,
    // a blank stored uuid never matches.
    bool isSameCard(const VaultIndexedCard &saved) const;

    bool operator==(const VaultIndexedCard &) const = default;

private:
    CardFieldItem m_item;
};

// The same tests for two cards of one kind, a stored one and a saved one.
bool isSameStoredCard(const ZettelCard &stored, const ZettelCard &saved);
bool isSameStoredCard(const UnplacedCard &stored, const UnplacedCard &saved);
bool isSameStoredCard(const LiteratureNote &stored, const LiteratureNote &saved);
bool isSameStoredCard(const PendingLiteratureNote &stored, const PendingLiteratureNote &saved);

// The position in `stored` of the one card that a saved card replaces: the
// card with the saved card's id; when none has it, the first whose uuid
// and key match, then the first whose uuid matches, then the first whose
// key matches (key: address, citation key or pending source id). -1 when no stored card is the same card. Unlike
// `isSameStoredCard` this names one card, so a twin or a note sharing a
// citation key is never taken for the saved card while it has its own file.
qsizetype replacedCardPosition(const QList<ZettelCard> &stored, const ZettelCard &saved);
qsizetype replacedCardPosition(const QList<UnplacedCard> &stored, const UnplacedCard &saved);
qsizetype replacedCardPosition(const QList<LiteratureNote> &stored, const LiteratureNote &saved);
qsizetype replacedCardPosition(const QList<PendingLiteratureNote> &stored, const PendingLiteratureNote &saved);

// Placed cards, then inbox cards, literature notes and pending literature
// notes, each kind in its list's order.
QList<VaultIndexedCard> makeIndexedCards(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes);

} // namespace sarvinel
