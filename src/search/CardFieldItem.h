#pragma once

#include "model/CardKinds.h"

#include <QHashFunctions>
#include <QString>

#include <memory>
#include <variant>

namespace sarvinel {

// The one item type of the workbench: a card of any of the four kinds.
// Selection, pins, search results and the context rail all deal in it.
// Copies are cheap: the card value is shared, never changed.
class CardFieldItem {
public:
    enum class Kind { placed, unplaced, literature, pendingLiterature };

    // What is remembered instead of an item: the kind and the card's id
    // (its file path). Carries no card data, so it survives reloads.
    struct ID {
        Kind kind = Kind::placed;
        QString id;

        static ID placed(const QString &id) { return ID{Kind::placed, id}; }
        static ID unplaced(const QString &id) { return ID{Kind::unplaced, id}; }
        static ID literature(const QString &id) { return ID{Kind::literature, id}; }
        static ID pendingLiterature(const QString &id) { return ID{Kind::pendingLiterature, id}; }

        bool operator==(const ID &) const = default;
    };

    // An empty placed card; only there so that items can live in containers.
    CardFieldItem();
    explicit CardFieldItem(ZettelCard card);
    explicit CardFieldItem(UnplacedCard card);
    explicit CardFieldItem(LiteratureNote note);
    explicit CardFieldItem(PendingLiteratureNote note);

    Kind kind() const { return Kind(m_card->index()); }

    // The wrapped card when the item is of that kind, else null.
    const ZettelCard *placedCard() const { return std::get_if<ZettelCard>(m_card.get()); }
    const UnplacedCard *unplacedCard() const { return std::get_if<UnplacedCard>(m_card.get()); }
    const LiteratureNote *literatureNote() const { return std::get_if<LiteratureNote>(m_card.get()); }
    const PendingLiteratureNote *pendingLiteratureNote() const
    {
        return std::get_if<PendingLiteratureNote>(m_card.get());
    }

    ID id() const { return ID{kind(), cardID()}; }
    // The wrapped card's own id (its file path).
    const QString &cardID() const;
    // The identifier shown beside the title: the address, the inbox time
    // stamp, the citekey or the pending key.
    QString displayID() const;
    const QString &title() const;
    const QString &body() const;
    const QString &fileURL() const;
    // The last path component of the card's file.
    QString fileName() const;

    // The same card with another title.
    CardFieldItem withTitle(const QString &title) const;
    // The same card in the file `other` is read from: `other`'s id and file,
    // everything else of this value. For items of one kind.
    CardFieldItem withFileOf(const CardFieldItem &other) const;

    // Whether the two items designate the same card although their values
    // may differ, such as a card before and after an edit.
    bool isSameCard(const CardFieldItem &other) const;

    // Same kind and equal card values, field by field.
    bool operator==(const CardFieldItem &other) const;

private:
    using Card = std::variant<ZettelCard, UnplacedCard, LiteratureNote, PendingLiteratureNote>;
    std::shared_ptr<const Card> m_card;

    friend size_t qHash(const CardFieldItem &item, size_t seed);
};

size_t qHash(const CardFieldItem::ID &id, size_t seed = 0);
size_t qHash(const CardFieldItem &item, size_t seed = 0);

// Where keyboard focus sits in the Main Box.
enum class MainBoxFocusMode { search, resultList, title, body };

} // namespace sarvinel
