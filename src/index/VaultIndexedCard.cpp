#include "index/VaultIndexedCard.h"

#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

bool isBlankText(const QString &text)
{
    return trimBlanksAndLineEnds(text).isEmpty();
}

// A stored uuid that is blank never identifies a card.
bool uuidsMatch(const QString &stored, const QString &saved)
{
    return !isBlankText(stored) && caseInsensitiveEqual(stored, saved);
}

} // namespace

bool VaultIndexedCard::isSameCard(const VaultIndexedCard &saved) const
{
    const CardFieldItem &other = saved.m_item;
    if (m_item.kind() != other.kind())
        return false;
    if (m_item.cardID() == other.cardID())
        return true;

    switch (m_item.kind()) {
    case CardFieldItem::Kind::placed: {
        const ZettelCard &s = *m_item.placedCard();
        const ZettelCard &e = *other.placedCard();
        if (s.uuid && e.uuid) {
            const QString uuid = trimBlanksAndLineEnds(*s.uuid).toLower();
            if (!uuid.isEmpty() && uuid == trimBlanksAndLineEnds(*e.uuid).toLower())
                return true;
        }
        return caseInsensitiveEqual(s.zettelID, e.zettelID);
    }
    case CardFieldItem::Kind::unplaced:
        return uuidsMatch(m_item.unplacedCard()->uuid, other.unplacedCard()->uuid);
    case CardFieldItem::Kind::literature: {
        const LiteratureNote &s = *m_item.literatureNote();
        const LiteratureNote &e = *other.literatureNote();
        return uuidsMatch(s.uuid, e.uuid) || caseInsensitiveEqual(s.citekey, e.citekey);
    }
    case CardFieldItem::Kind::pendingLiterature: {
        const PendingLiteratureNote &s = *m_item.pendingLiteratureNote();
        const PendingLiteratureNote &e = *other.pendingLiteratureNote();
        if (uuidsMatch(s.uuid, e.uuid))
            return true;
        const QString sourceID = trimBlanksAndLineEnds(s.pendingSourceID);
        return !sourceID.isEmpty() && caseInsensitiveEqual(sourceID, e.pendingSourceID);
    }
    }
    return false;
}

QList<VaultIndexedCard> makeIndexedCards(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes)
{
    QList<VaultIndexedCard> cards;
    cards.reserve(placedCards.size() + inboxCards.size() + literatureNotes.size() + pendingLiteratureNotes.size());
    for (const ZettelCard &card : placedCards)
        cards.append(VaultIndexedCard(CardFieldItem(card)));
    for (const UnplacedCard &card : inboxCards)
        cards.append(VaultIndexedCard(CardFieldItem(card)));
    for (const LiteratureNote &note : literatureNotes)
        cards.append(VaultIndexedCard(CardFieldItem(note)));
    for (const PendingLiteratureNote &note : pendingLiteratureNotes)
        cards.append(VaultIndexedCard(CardFieldItem(note)));
    return cards;
}

} // namespace sarvinel
