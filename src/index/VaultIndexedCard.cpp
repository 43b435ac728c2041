/*
 * Decides which stored card a saved card replaces, and builds the flat list of indexed cards out
 * of the four card kinds. Identity rests on three marks, the id, the uuid and a key that differs
 * by kind, and small overloads for each kind feed one shared template. The position search ranks
 * these marks, while the pairwise test accepts any one of them. The list keeps the kinds in a
 * fixed order with placed cards first, and patchTables relies on this when it uses box positions
 * as indexes into it.
 */
#include "index/VaultIndexedCard.h"

#include "platform/ParallelWork.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

// Below this many cards per thread, starting threads costs more than it saves.
constexpr qsizetype indexedCardsPerThread = 4096;

bool isBlankText(const QString &text)
{
    return trimBlanksAndLineEnds(text).isEmpty();
}

// A stored uuid that is blank never identifies a card.
bool uuidsMatch(const QString &stored, const QString &saved)
{
    return !isBlankText(stored) && caseInsensitiveEqual(stored, saved);
}

bool sameUUID(const ZettelCard &stored, const ZettelCard &saved)
{
    if (!stored.uuid || !saved.uuid)
        return false;
    // Both sides are trimmed and lowercased, so " AB-1" and "ab-1" match, while two blank uuids do
    // not.
    const QString uuid = trimBlanksAndLineEnds(*stored.uuid).toLower();
    return !uuid.isEmpty() && uuid == trimBlanksAndLineEnds(*saved.uuid).toLower();
}

bool sameUUID(const UnplacedCard &stored, const UnplacedCard &saved)
{
    return uuidsMatch(stored.uuid, saved.uuid);
}

bool sameUUID(const LiteratureNote &stored, const LiteratureNote &saved)
{
    return uuidsMatch(stored.uuid, saved.uuid);
}

bool sameUUID(const PendingLiteratureNote &stored, const PendingLiteratureNote &saved)
{
    return uuidsMatch(stored.uuid, saved.uuid);
}

bool sameKey(const ZettelCard &stored, const ZettelCard &saved)
{
    return caseInsensitiveEqual(stored.zettelID, saved.zettelID);
}

// Inbox cards have no key to match by. This overload lets the shared template compile for them,
// and its key pass then finds nothing, leaving id and uuid to decide.
bool sameKey(const UnplacedCard &, const UnplacedCard &)
{
    return false;
}

bool sameKey(const LiteratureNote &stored, const LiteratureNote &saved)
{
    return caseInsensitiveEqual(stored.citekey, saved.citekey);
}

bool sameKey(const PendingLiteratureNote &stored, const PendingLiteratureNote &saved)
{
    // Without the blank check, pending notes that lack a source ID could all pass for the same
    // note.
    const QString sourceID = trimBlanksAndLineEnds(stored.pendingSourceID);
    return !sourceID.isEmpty() && caseInsensitiveEqual(sourceID, saved.pendingSourceID);
}

// Runs one full pass per mark, so a stronger match late in the list beats a weaker one before it:
// id first, then uuid with key, then the first uuid alone, then key alone. With two stored cards
// sharing a uuid under keys "1" and "2", a card saved under a new id with key "2" gives position
// 1, and with key "3" position 0. Gives -1 when nothing matches.
template<typename Card>
qsizetype firstPosition(const QList<Card> &stored, const Card &saved)
{
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.at(i).id == saved.id)
            return i;
    }
    // A uuid that several cards share (a copy of a file) is told apart by
    // the key: the card renamed under its own address is that card.
    qsizetype firstByUUID = -1;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!sameUUID(stored.at(i), saved))
            continue;
        if (sameKey(stored.at(i), saved))
            return i;
        if (firstByUUID < 0)
            firstByUUID = i;
    }
    if (firstByUUID >= 0)
        return firstByUUID;
    // Reached only when no id or uuid matched, so a card whose uuid was changed or removed is
    // still found by its key.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (sameKey(stored.at(i), saved))
            return i;
    }
    return -1;
}

} // namespace

qsizetype replacedCardPosition(const QList<ZettelCard> &stored, const ZettelCard &saved)
{
    return firstPosition(stored, saved);
}

qsizetype replacedCardPosition(const QList<UnplacedCard> &stored, const UnplacedCard &saved)
{
    return firstPosition(stored, saved);
}

qsizetype replacedCardPosition(const QList<LiteratureNote> &stored, const LiteratureNote &saved)
{
    return firstPosition(stored, saved);
}

qsizetype replacedCardPosition(const QList<PendingLiteratureNote> &stored, const PendingLiteratureNote &saved)
{
    return firstPosition(stored, saved);
}

// Unranked, unlike replacedCardPosition: several stored cards can pass this test against one saved
// card.
bool isSameStoredCard(const ZettelCard &stored, const ZettelCard &saved)
{
    return stored.id == saved.id || sameUUID(stored, saved) || sameKey(stored, saved);
}

bool isSameStoredCard(const UnplacedCard &stored, const UnplacedCard &saved)
{
    return stored.id == saved.id || sameUUID(stored, saved);
}

bool isSameStoredCard(const LiteratureNote &stored, const LiteratureNote &saved)
{
    return stored.id == saved.id || sameUUID(stored, saved) || sameKey(stored, saved);
}

bool isSameStoredCard(const PendingLiteratureNote &stored, const PendingLiteratureNote &saved)
{
    return stored.id == saved.id || sameUUID(stored, saved) || sameKey(stored, saved);
}

bool VaultIndexedCard::isSameCard(const VaultIndexedCard &saved) const
{
    const CardFieldItem &other = saved.m_item;
    // The accessors dereferenced below are chosen by this item's kind alone, so both kinds must
    // agree first. Cards of different kinds are never the same, even with equal uuids.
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
    // Each start is the running total of the lists before it. With 3 placed, 2 inbox, 4 literature
    // and 1 pending card the starts are 3, 5 and 9, and index 6 is literature note 1.
    const qsizetype inboxStart = placedCards.size();
    const qsizetype literatureStart = inboxStart + inboxCards.size();
    const qsizetype pendingStart = literatureStart + literatureNotes.size();
    QList<VaultIndexedCard> cards(pendingStart + pendingLiteratureNotes.size());
    const auto itemAt = [&](qsizetype i) {
        if (i < inboxStart)
            return CardFieldItem(placedCards.at(i));
        if (i < literatureStart)
            return CardFieldItem(inboxCards.at(i - inboxStart));
        if (i < pendingStart)
            return CardFieldItem(literatureNotes.at(i - literatureStart));
        return CardFieldItem(pendingLiteratureNotes.at(i - pendingStart));
    };
    // Copying a card touches every one of its texts: a large vault's cards
    // are copied on several threads, each into its own slot.
    VaultIndexedCard *filled = cards.data();
    // The threads write through a pointer taken beforehand, since non-const access to the list
    // itself could detach it. The list already has its final size, so no slot moves while they
    // run.
    forEachChunkInParallel(parallelThreadCount(cards.size(), indexedCardsPerThread), cards.size(),
        [&](qsizetype, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                filled[i] = VaultIndexedCard(itemAt(i));
        });
    return cards;
}

} // namespace sarvinel
