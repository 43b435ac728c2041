#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "index/BoxChange.h"
#include "index/CardLinkTable.h"
#include "index/CardNeighborhood.h"
#include "index/DeferredVaultMapProjection.h"
#include "index/PlacedCardTable.h"
#include "index/VaultAnchorProjection.h"
#include "index/VaultContextProjection.h"
#include "index/VaultIndexDiagnostic.h"
#include "index/VaultIndexEntryProjection.h"
#include "index/VaultIndexedCard.h"
#include "index/VaultMapProjection.h"
#include "index/VaultValidation.h"
#include "model/CardKinds.h"
#include "search/CardFieldSearchIndex.h"
#include "search/CardFieldSearchSource.h"
#include "store/IndexEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

// What one single-card edit does to the search index: a newly written card
// is inserted, an edited card replaces the records of the same card.
struct VaultSearchIndexMutation {
    enum class Kind { insert, replace };

    Kind kind = Kind::replace;
    CardFieldItem item;
    // The one stored card the item replaces, if any: only its record is
    // superseded, never that of another card sharing its uuid or key.
    std::optional<CardFieldItem::ID> replacedID;

    static VaultSearchIndexMutation insert(CardFieldItem item) { return {Kind::insert, std::move(item), {}}; }
    static VaultSearchIndexMutation replace(CardFieldItem item, std::optional<CardFieldItem::ID> replacedID)
    {
        return {Kind::replace, std::move(item), std::move(replacedID)};
    }

    bool operator==(const VaultSearchIndexMutation &) const = default;
};

// The raw material of a vault index: the card lists in any order and what
// else a load found.
struct VaultIndexSources {
    QList<ZettelCard> placedCards;
    QList<UnplacedCard> inboxCards;
    QList<LiteratureNote> literatureNotes;
    QList<PendingLiteratureNote> pendingLiteratureNotes;
    QList<IndexEntry> indexEntries;
    BibTeXBibliography bibliography = BibTeXBibliography::empty();
    std::optional<QString> sourceVaultURL;
    // What the load itself found wrong: files that did not become cards.
    QList<VaultIndexDiagnostic> parseDiagnostics;
    // The card document files of the vault; when absent, the files of the
    // cards.
    std::optional<QSet<QString>> cardDocumentURLs;
    // The same as a list, which a build makes the set of beside the rest:
    // a load lists its files rather than hashing them all before the build.
    std::optional<QStringList> cardDocumentURLList;
};

// Everything known about the open vault, as one immutable value: the card
// lists in their canonical orders, lookup tables by id, address and uuid,
// the Index entries and the search index. Copies are cheap (the data are
// shared); every load, refresh and edit makes a new value.
class VaultIndex final : public CardFieldSearchSource {
public:
    // The empty index, used while no vault is open.
    VaultIndex();
    static const VaultIndex &empty();

    const BibTeXBibliography &bibliography() const { return d->bibliography; }
    const QList<IndexEntry> &indexEntries() const override { return d->indexEntries; }
    // Every problem found: the parse diagnostics and the rules' findings, in
    // diagnostic order.
    const QList<VaultIndexDiagnostic> &diagnostics() const { return d->diagnostics; }
    // The load's own diagnostics in the order found, kept for rebuilds.
    const QList<VaultIndexDiagnostic> &parseDiagnostics() const { return d->parseDiagnostics; }
    const CardFieldSearchIndex &cardFieldSearchIndex() const override { return d->cardFieldSearchIndex; }
    // The placed cards in box order.
    const PlacedCardList &cards() const { return d->cards; }
    // The inbox cards, newest first.
    const QList<UnplacedCard> &unplacedCards() const { return d->unplacedCards; }
    const QList<LiteratureNote> &literatureNotes() const { return d->literatureNotes; }
    const QList<PendingLiteratureNote> &pendingLiteratureNotes() const { return d->pendingLiteratureNotes; }
    // Placed cards by id (file path).
    const PlacedCardTable &cardsByID() const { return d->cardsByID; }
    // Placed cards by lower-cased address; the first in box order wins.
    const PlacedCardTable &cardsByZettelID() const { return d->cardsByZettelID; }
    const ZettelCard *placedCardAtZettelID(const QString &lowerCasedAddress) const override
    {
        const auto card = d->cardsByZettelID.constFind(lowerCasedAddress);
        return card == d->cardsByZettelID.cend() ? nullptr : &*card;
    }
    // The placed cards with at least one card link to this lower-cased
    // address, each once, in no set order: looked up in the table of links,
    // not found by reading every card.
    QList<const ZettelCard *> placedCardsLinkingTo(const QString &lowerCasedAddress) const;
    // Placed cards by trimmed, lower-cased uuid; blank uuids have no entry.
    const PlacedCardTable &cardsByUUID() const { return d->cardsByUUID; }
    // Notes by trimmed, lower-cased uuid, an empty key included.
    const QHash<QString, LiteratureNote> &literatureNotesByUUID() const { return d->literatureNotesByUUID; }
    const QHash<QString, PendingLiteratureNote> &pendingLiteratureNotesByUUID() const
    {
        return d->pendingLiteratureNotesByUUID;
    }
    // The lower-cased address of every placed card.
    const QSet<QString> &occupiedZettelIDs() const { return d->occupiedZettelIDs; }
    const QSet<QString> &cardDocumentURLs() const { return d->cardDocumentURLs; }
    const QList<VaultIndexedCard> &indexedCards() const { return d->indexedCards; }
    const QHash<VaultIndexedCardID, VaultIndexedCard> &indexedCardsByID() const { return d->indexedCardsByID; }
    const QHash<QString, VaultIndexedCard> &indexedCardsByZettelID() const { return d->indexedCardsByZettelID; }
    const std::optional<QString> &sourceVaultURL() const { return d->sourceVaultURL; }

    // Read models of the placed cards: neighbourhoods in the Folgezettel
    // tree, the Vault tab's roots, recent cards and hubs, and anchors for
    // placing an inbox card.
    const CardNeighborhoodProjection &neighborhoodProjection() const { return d->neighborhoodProjection; }
    const VaultContextProjection &contextProjection() const { return d->contextProjection; }
    const VaultAnchorProjection &anchorProjection() const { return d->anchorProjection; }
    // The Index tab's query model and the reference graph of the map.
    const VaultIndexEntryProjection &indexEntryProjection() const { return d->indexEntryProjection; }
    // Made when first read: no window reads it.
    const VaultMapProjection &vaultMapProjection() const { return d->vaultMapProjection.value(); }

    // Lookups by card id; absent for an absent id or a card of another kind.
    std::optional<ZettelCard> card(const std::optional<QString> &id) const;
    std::optional<UnplacedCard> unplacedCard(const std::optional<QString> &id) const;
    std::optional<LiteratureNote> literatureNote(const std::optional<QString> &id) const;
    std::optional<PendingLiteratureNote> pendingLiteratureNote(const std::optional<QString> &id) const;

    // A saved card of any kind takes the place of every stored card that is
    // the same card; the index is rebuilt, the search index patched.
    VaultIndex applyCardEdit(const VaultIndexedCard &saved) const;
    // A newly written placed card is added; the index is rebuilt, the
    // search index patched.
    VaultIndex insertPlacedCard(const ZettelCard &card) const;
    // The placed card of this id left the box (its file is gone); the index
    // is patched for it. This index when it holds no such card.
    VaultIndex removingPlacedCard(const QString &id) const;
    // The inbox card of this id left the inbox (its file is gone); the index
    // is patched for it. This index when it holds no such card.
    VaultIndex removingUnplacedCard(const QString &id) const;
    // The index with a new inbox card, whose file and uuid no card of this
    // index holds (the caller checks): the same as a build over the lists
    // with it.
    VaultIndex insertingUnplacedCard(const UnplacedCard &card) const;
    // A saved placed card: patched in place when it keeps the address and
    // uuid of the stored card it replaces, else `applyCardEdit`.
    VaultIndex applyPlacedCardEdit(const ZettelCard &saved) const;
    // The in-place path: the saved card at the stored card's position, the
    // tables and the search index patched for that one card.
    VaultIndex updatePlacedCardInPlace(const ZettelCard &stored, const ZettelCard &saved) const;
    // A placed card read again from its own file, patched in place when it
    // keeps its title, place, address and uuid, with every table following
    // it (as a build would give them); absent when it cannot be patched so.
    std::optional<VaultIndex> replacingRereadPlacedCard(const ZettelCard &reread) const;
    // The full build over new card lists, keeping what no card edit can
    // change, with the search index patched by the mutation.
    // `change`, when given, tells how `placedCards` (then already in box
    // order) differ from this index's cards, so that what is derived from
    // them can be patched instead of made again.
    // The card that left the box and the one that joined it, by position.
    using PlacedCardChange = BoxChange;
    VaultIndex rebuildFromCardLists(QList<ZettelCard> placedCards, QList<UnplacedCard> inboxCards,
        QList<LiteratureNote> literatureNotes, QList<PendingLiteratureNote> pendingLiteratureNotes,
        const std::optional<VaultSearchIndexMutation> &mutation,
        const std::optional<QSet<QString>> &cardDocumentURLs,
        const std::optional<EditedCardFiles> &edited = std::nullopt,
        const std::optional<PlacedCardChange> &change = std::nullopt) const;
    // The search index for new (sorted) card lists: built afresh without a
    // mutation, else this index's search index with the one change applied.
    CardFieldSearchIndex patchSearchIndex(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
        const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes,
        const std::optional<VaultSearchIndexMutation> &mutation) const;

    // The raw material this index was built from, its card lists in their
    // sorted order: a build of it derives the same tables and projections.
    VaultIndexSources sources() const;

    // Makes the lookup aids that single-card edits, refreshes and the count
    // of the links into a card use, which are otherwise made by the first of
    // them, on the background thread: the first edit or selection after a
    // load then waits for none of it.
    void prepareForEditsInBackground() const;

    bool operator==(const VaultIndex &other) const;

private:
    // Fields in the order equality compares them.
    struct Data {
        BibTeXBibliography bibliography = BibTeXBibliography::empty();
        QList<IndexEntry> indexEntries;
        QList<VaultIndexDiagnostic> diagnostics;
        CardFieldSearchIndex cardFieldSearchIndex;
        DeferredVaultMapProjection vaultMapProjection;
        PlacedCardList cards;
        QList<UnplacedCard> unplacedCards;
        QList<LiteratureNote> literatureNotes;
        QList<PendingLiteratureNote> pendingLiteratureNotes;
        PlacedCardTable cardsByID;
        PlacedCardTable cardsByZettelID;
        PlacedCardTable cardsByUUID;
        QHash<QString, LiteratureNote> literatureNotesByUUID;
        QHash<QString, PendingLiteratureNote> pendingLiteratureNotesByUUID;
        QSet<QString> occupiedZettelIDs;
        QSet<QString> cardDocumentURLs;
        QList<VaultIndexedCard> indexedCards;
        QHash<VaultIndexedCardID, VaultIndexedCard> indexedCardsByID;
        QHash<QString, VaultIndexedCard> indexedCardsByZettelID;
        std::optional<QString> sourceVaultURL;
        CardNeighborhoodProjection neighborhoodProjection;
        VaultContextProjection contextProjection;
        VaultAnchorProjection anchorProjection;
        VaultIndexEntryProjection indexEntryProjection;
        QList<VaultIndexDiagnostic> parseDiagnostics;
        // Which cards link each address, for patches.
        CardLinkTable cardLinks;

        bool operator==(const Data &) const = default;
    };

    explicit VaultIndex(std::shared_ptr<const Data> data)
        : d(std::move(data))
    {
    }
    // Sorts the card lists and derives from them (and the Index entries,
    // bibliography and parse diagnostics already in place) every table,
    // projection and diagnostic, and the search index that `searchIndex`
    // makes of the sorted lists. The independent parts are derived at once
    // on several threads. With `edited`, the diagnostics are `previous`
    // patched for the edited cards.
    // With `before` and `change`, the placed cards are `before`'s changed so,
    // in box order, and what is derived from them alone is patched.
    static void deriveFromCardLists(Data &data, const std::function<CardFieldSearchIndex(const Data &)> &searchIndex,
        const EditedCardFiles *edited = nullptr, const QList<VaultIndexDiagnostic> *previous = nullptr,
        const Data *before = nullptr, const PlacedCardChange *change = nullptr);
    // Everything derived from the sorted lists, made anew.
    static void deriveFromSortedLists(Data &data, const std::function<CardFieldSearchIndex(const Data &)> &searchIndex,
        const EditedCardFiles *edited, const QList<VaultIndexDiagnostic> *previous);
    // Everything derived from the sorted lists, the placed cards' parts
    // patched from `before` for the change of one placed card.
    static void patchFromPlacedCardChange(Data &data,
        const std::function<CardFieldSearchIndex(const Data &)> &searchIndex, const EditedCardFiles *edited,
        const QList<VaultIndexDiagnostic> *previous, const Data &before, const PlacedCardChange &change);
    // The lookup tables of the indexed cards.
    static void deriveIndexedCardTables(Data &data);
    // The lookup tables of the sorted placed cards and literature notes.
    static void derivePlacedCardTables(Data &data);
    // The same from `before`'s tables, for placed cards changed so.
    static void patchTables(Data &data, const Data &before, const PlacedCardChange &change);
    // The link table of `data`'s lists: `before` with the cards `removed`
    // gone and `added` joined, or made anew from the lists after many changes.
    static void changeCardLinks(Data &data, const CardLinkTable &before, const QList<CardFieldItem::ID> &removed,
        const QList<CardLinkTable::Entry> &added);
    // The parse diagnostics and every rule's findings over the sorted lists;
    // with `edited`, `previous` patched for the edited cards.
    static void deriveDiagnostics(Data &data, const EditedCardFiles *edited = nullptr,
        const QList<VaultIndexDiagnostic> *previous = nullptr);
    // Whether the saved card can take the stored card's place at `position`
    // without moving in box order or changing its address or uuid key.
    bool staysInPlace(const ZettelCard &stored, const ZettelCard &saved, qsizetype position) const;
    VaultIndex patchedInPlace(const ZettelCard &stored, const ZettelCard &saved, bool everywhere) const;
    // The rebuild after an edit that left the placed cards as they are: what
    // is derived from them alone is kept, the rest derived again.
    VaultIndex rebuildKeepingPlacedCards(QList<UnplacedCard> inboxCards, QList<LiteratureNote> literatureNotes,
        QList<PendingLiteratureNote> pendingLiteratureNotes, const VaultSearchIndexMutation &mutation,
        const QSet<QString> &cardDocumentURLs, const EditedCardFiles &edited, qsizetype replacedPosition) const;
    // `edited` with what a placed card leaving the box (`removed`, if any)
    // and `inserted` (if any) joining it tell the duplicate rules: the
    // addresses after the change, and whether neither card shares a key with
    // another.
    EditedCardFiles withPlacedKeys(EditedCardFiles edited, const ZettelCard *removed,
        const ZettelCard *inserted) const;
    // The diagnostics after the stored card was replaced in place by the
    // saved one; the parse diagnostics follow the card to its new file.
    static QList<VaultIndexDiagnostic> diagnosticsAfterInPlaceEdit(Data &data, const ZettelCard &stored,
        const ZettelCard &saved);

    std::shared_ptr<const Data> d;

    friend VaultIndex buildVaultIndex(VaultIndexSources sources);
};

// Builds a complete index: sorts every list into its canonical order and
// derives the tables and the search index from the sorted lists.
VaultIndex buildVaultIndex(VaultIndexSources sources);

} // namespace sarvinel
