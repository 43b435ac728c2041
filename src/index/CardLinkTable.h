#pragma once

#include "model/CardKinds.h"
#include "search/CardFieldItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

// Which cards of every kind link each address, bear each file name and
// hold artifact references: what finds the cards an edit may touch without
// reading every card. The table over the lists an index was built from is
// made the first time it is asked (a load pays nothing for it); cards saved
// since are kept beside it and answered from their own values.
//
// Answers may include a card more than once, and cards that no longer
// match (callers look at the card itself or treat it as touched), but never
// leave out a card that matches.
class CardLinkTable {
public:
    using ID = CardFieldItem::ID;

    // One card as the table knows it.
    struct Entry {
        ID id;
        QString fileURL;
        // Its card links' targets, lower-cased.
        QStringList linkKeys;
        QStringList artifactDestinations;
    };

    // A table that knows no card.
    CardLinkTable() = default;
    // The table of these lists, made on first use.
    static CardLinkTable of(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
        const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes);

    static Entry entryOf(const CardFieldItem &card);
    // The table after the cards `removed` left (by id) and `added` joined or
    // replaced the cards of their ids.
    CardLinkTable changing(const QList<ID> &removed, const QList<Entry> &added) const;
    // Whether so many cards changed since the table was made that answers
    // slow down: then a table of the current lists is better.
    bool wantsRemaking() const;
    // Makes the table now rather than at its first use; safe on any thread
    // while others read it.
    void prepare() const;

    // Calls `visit` for every card whose links may name one of `keys`
    // (lower-cased addresses).
    void forEachCardLinking(const QSet<QString> &keys, const std::function<void(const Entry &)> &visit) const;
    // Calls `visit` for every card whose file has one of these names.
    void forEachCardNamed(const QSet<QString> &names, const std::function<void(const Entry &)> &visit) const;
    // Calls `visit` for every card with artifact references.
    void forEachCardWithArtifacts(const std::function<void(const Entry &)> &visit) const;

    // A lookup aid derived from the card lists, which an index compares
    // itself: any two tables are alike.
    bool operator==(const CardLinkTable &) const { return true; }

private:
    class Base;

    // Made on first use, shared by every table changed from it.
    std::shared_ptr<Base> m_base;
    // The cards changed since the base was made, by id: their values now,
    // or none for a card that left.
    QHash<ID, std::optional<Entry>> m_changed;
};

} // namespace sarvinel
