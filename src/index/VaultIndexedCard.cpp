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

bool isSameStoredCard(const ZettelCard &stored, const ZettelCard &saved)
{
    if (stored.id == saved.id)
        return true;
    if (stored.uuid && saved.uuid) {
        const QString uuid = trimBlanksAndLineEnds(*stored.uuid).toLower();
        if (!uuid.isEmpty() && uuid == trimBlanksAndLineEnds(*saved.uuid).toLower())
            return true;
    }
    return caseInsensitiveEqual(stored.zettelID, saved.zettelID);
}

bool isSameStoredCard(const UnplacedCard &stored, const UnplacedCard &saved)
{
    return stored.id == saved.id || uuidsMatch(stored.uuid, saved.uuid);
}

bool isSameStoredCard(const LiteratureNote &stored, const LiteratureNote &saved)
{
    return stored.id == saved.id || uuidsMatch(stored.uuid, saved.uuid)
        || caseInsensitiveEqual(stored.citekey, saved.citekey);
}

bool isSameStoredCard(const PendingLiteratureNote &stored, const PendingLiteratureNote &saved)
{
    if (stored.id == saved.id || uuidsMatch(stored.uuid, saved.uuid))
        return true;
    const QString sourceID = trimBlanksAndLineEnds(stored.pendingSourceID);
    return !sourceID.isEmpty() && caseInsensitiveEqual(sourceID, saved.pendingSourceID);
}

bool VaultIndexedCard::isSameCard(const VaultIndexedCard &saved) const
{
    const CardFieldItem &other = saved.m_item;
    if (m_item.kind() != other.kind())
        return false;
    switch (m_item.kind()) {
    case CardFieldItem::Kind::placed:
        return isSameStoredCard(*m_item.placedCard(), *other.placedCard());
    case CardFieldItem::Kind::unplaced:
        return isSameStoredCard(*m_item.unplacedCard(), *other.unplacedCard());
    case CardFieldItem::Kind::literature:
        return isSameStoredCard(*m_item.literatureNote(), *other.literatureNote());
    case CardFieldItem::Kind::pendingLiterature:
        return isSameStoredCard(*m_item.pendingLiteratureNote(), *other.pendingLiteratureNote());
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
