/*
 * Holds one card of four kinds behind a shared pointer to a const variant, so copying an item
 * copies a pointer. Fields that every kind has are read by visiting the variant; what differs by
 * kind is chosen by a switch on kind(). The with… methods leave the shared value alone: they copy
 * the card, alter the copy and wrap it in a new item. isSameCard goes by identifiers, while
 * equality and hashing go by the whole value, so an edited card can be the same card and still be
 * unequal.
 */
#include "search/CardFieldItem.h"

#include "platform/Graphemes.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

// Inbox file names begin with a "yyyyMMddHHmmss" stamp, which is what the
// list shows for them.
constexpr qsizetype inboxDisplayIDLength = 14;

// Trims and lower-cases, so " AB-1 " and "ab-1" compare equal; a blank uuid becomes empty, which
// isSameCard tests for.
QString normalizedUUID(const QString &uuid)
{
    return trimBlanksAndLineEnds(uuid).toLower();
}

} // namespace

CardFieldItem::CardFieldItem()
{
    // Default items all share this one card, so making many of them allocates once. The pointer
    // must not stay null: kind() and the visits dereference it unchecked.
    static const std::shared_ptr<const Card> emptyCard = std::make_shared<const Card>(ZettelCard{});
    m_card = emptyCard;
}

CardFieldItem::CardFieldItem(ZettelCard card)
    : m_card(std::make_shared<const Card>(std::move(card)))
{
}

CardFieldItem::CardFieldItem(UnplacedCard card)
    : m_card(std::make_shared<const Card>(std::move(card)))
{
}

CardFieldItem::CardFieldItem(LiteratureNote note)
    : m_card(std::make_shared<const Card>(std::move(note)))
{
}

CardFieldItem::CardFieldItem(PendingLiteratureNote note)
    : m_card(std::make_shared<const Card>(std::move(note)))
{
}

const QString &CardFieldItem::cardID() const
{
    // The lambda's return type is spelled out because a deduced one would be a QString copy,
    // leaving the method with a dangling reference. The reference holds as long as some item
    // shares the card.
    return std::visit([](const auto &card) -> const QString & { return card.id; }, *m_card);
}

const QString &CardFieldItem::title() const
{
    return std::visit([](const auto &card) -> const QString & { return card.title; }, *m_card);
}

CardFieldItem CardFieldItem::withTitle(const QString &title) const
{
    // The lambda takes the card by value, which makes the copy to change; its static type then
    // selects the constructor of the same kind.
    return std::visit(
        [&](auto card) {
            card.title = title;
            return CardFieldItem(std::move(card));
        },
        *m_card);
}

// Kinds are not compared here: the result keeps this item's kind whatever the other's is.
CardFieldItem CardFieldItem::withFileOf(const CardFieldItem &other) const
{
    return std::visit(
        [&](auto card) {
            card.id = other.cardID();
            card.fileURL = other.fileURL();
            return CardFieldItem(std::move(card));
        },
        *m_card);
}

const QString &CardFieldItem::body() const
{
    return std::visit([](const auto &card) -> const QString & { return card.body; }, *m_card);
}

const QString &CardFieldItem::fileURL() const
{
    return std::visit([](const auto &card) -> const QString & { return card.fileURL; }, *m_card);
}

QString CardFieldItem::fileName() const
{
    return lastPathComponent(fileURL());
}

QString CardFieldItem::displayID() const
{
    // There is no default label, so a compiler can warn when a new kind is left out here.
    switch (kind()) {
    case Kind::placed:
        return placedCard()->zettelID;
    case Kind::unplaced:
        return graphemePrefix(fileName(), inboxDisplayIDLength);
    case Kind::literature:
        return literatureNote()->citekey;
    case Kind::pendingLiterature:
        return pendingLiteratureNote()->displayKey();
    }
    return QString();
}

bool CardFieldItem::isSameCard(const CardFieldItem &other) const
{
    // Items of different kinds are never the same card, even with equal ids. Past this test the
    // pointers for the other item's kind are not null.
    if (kind() != other.kind())
        return false;
    if (cardID() == other.cardID())
        return true;

    switch (kind()) {
    case Kind::placed: {
        const ZettelCard &first = *placedCard();
        const ZettelCard &second = *other.placedCard();
        // The uuids decide only when both are there and not blank; in every
        // other case the addresses do.
        if (first.uuid && second.uuid) {
            const QString uuid = normalizedUUID(*first.uuid);
            if (!uuid.isEmpty() && uuid == normalizedUUID(*second.uuid))
                return true;
        }
        return caseInsensitiveEqual(first.zettelID, second.zettelID);
    }
    case Kind::unplaced:
        return caseInsensitiveEqual(unplacedCard()->uuid, other.unplacedCard()->uuid);
    case Kind::literature: {
        const LiteratureNote &first = *literatureNote();
        const LiteratureNote &second = *other.literatureNote();
        return caseInsensitiveEqual(first.uuid, second.uuid) || caseInsensitiveEqual(first.citekey, second.citekey);
    }
    case Kind::pendingLiterature: {
        const PendingLiteratureNote &first = *pendingLiteratureNote();
        const PendingLiteratureNote &second = *other.pendingLiteratureNote();
        if (caseInsensitiveEqual(first.uuid, second.uuid))
            return true;
        const QString sourceID = trimBlanksAndLineEnds(first.pendingSourceID);
        // A blank source id matches nothing; otherwise two notes that both lack one would count as
        // the same.
        return !sourceID.isEmpty() && caseInsensitiveEqual(sourceID, second.pendingSourceID);
    }
    }
    return false;
}

bool CardFieldItem::operator==(const CardFieldItem &other) const
{
    // Copies share a pointer, so the first test spares them the comparison field by field.
    return m_card == other.m_card || *m_card == *other.m_card;
}

size_t qHash(const CardFieldItem::ID &id, size_t seed)
{
    return qHashMulti(seed, int(id.kind), id.id);
}

size_t qHash(const CardFieldItem &item, size_t seed)
{
    // The kind goes in as the seed for the card's hash. The global qHash is named explicitly
    // because the overloads in this namespace hide it for a plain int.
    const size_t kindHash = ::qHash(int(item.kind()), seed);
    return std::visit([kindHash](const auto &card) { return qHash(card, kindHash); }, *item.m_card);
}

} // namespace sarvinel
