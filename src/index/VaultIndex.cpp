#include "index/VaultIndex.h"

#include "index/CardOrders.h"
#include "index/VaultValidation.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

using ID = CardFieldItem::ID;

// Lookup tables keep the first value for a repeated key.
template<typename Value>
void insertFirst(QHash<QString, Value> &table, const QString &key, const Value &value)
{
    if (!table.contains(key))
        table.insert(key, value);
}

std::optional<QString> normalizedUUID(const std::optional<QString> &uuid)
{
    if (!uuid)
        return std::nullopt;
    return trimBlanksAndLineEnds(*uuid).toLower();
}

QString uuidKey(const QString &uuid)
{
    return trimBlanksAndLineEnds(uuid).toLower();
}

} // namespace

VaultIndex::VaultIndex()
    : d(empty().d)
{
}

const VaultIndex &VaultIndex::empty()
{
    static const VaultIndex emptyIndex = buildVaultIndex(VaultIndexSources{});
    return emptyIndex;
}

void VaultIndex::deriveFromCardLists(Data &data)
{
    sortCardsInBoxOrder(data.cards);
    sortInboxCards(data.unplacedCards);
    sortLiteratureNotes(data.literatureNotes);
    sortPendingLiteratureNotes(data.pendingLiteratureNotes);

    data.indexedCards = makeIndexedCards(data.cards, data.unplacedCards, data.literatureNotes,
        data.pendingLiteratureNotes);
    data.indexedCardsByID.clear();
    data.indexedCardsByID.reserve(data.indexedCards.size());
    data.indexedCardsByZettelID.clear();
    data.indexedCardsByZettelID.reserve(data.cards.size());
    for (const VaultIndexedCard &card : std::as_const(data.indexedCards)) {
        const VaultIndexedCardID key = card.key();
        if (!data.indexedCardsByID.contains(key))
            data.indexedCardsByID.insert(key, card);
        if (const ZettelCard *placed = card.item().placedCard())
            insertFirst(data.indexedCardsByZettelID, placed->zettelID.toLower(), card);
    }

    data.cardsByID.clear();
    data.cardsByZettelID.clear();
    data.cardsByUUID.clear();
    data.occupiedZettelIDs.clear();
    data.cardsByID.reserve(data.cards.size());
    data.cardsByZettelID.reserve(data.cards.size());
    data.occupiedZettelIDs.reserve(data.cards.size());
    for (const ZettelCard &card : std::as_const(data.cards)) {
        const QString zettelKey = card.zettelID.toLower();
        insertFirst(data.cardsByID, card.id, card);
        insertFirst(data.cardsByZettelID, zettelKey, card);
        if (card.uuid) {
            const QString key = uuidKey(*card.uuid);
            if (!key.isEmpty())
                insertFirst(data.cardsByUUID, key, card);
        }
        data.occupiedZettelIDs.insert(zettelKey);
    }

    data.literatureNotesByUUID.clear();
    for (const LiteratureNote &note : std::as_const(data.literatureNotes))
        insertFirst(data.literatureNotesByUUID, uuidKey(note.uuid), note);
    data.pendingLiteratureNotesByUUID.clear();
    for (const PendingLiteratureNote &note : std::as_const(data.pendingLiteratureNotes))
        insertFirst(data.pendingLiteratureNotesByUUID, uuidKey(note.uuid), note);

    data.neighborhoodProjection = makeNeighborhoodProjection(data.cards);
    data.contextProjection = makeContextProjection(data.cards);
    data.anchorProjection = makeAnchorRecords(data.cards);
}

void VaultIndex::deriveDiagnostics(Data &data)
{
    data.diagnostics = vaultDiagnostics(data.parseDiagnostics, data.cards, data.unplacedCards, data.literatureNotes,
        data.pendingLiteratureNotes, data.bibliography);
}

VaultIndex buildVaultIndex(VaultIndexSources sources)
{
    auto data = std::make_shared<VaultIndex::Data>();
    data->cards = std::move(sources.placedCards);
    data->unplacedCards = std::move(sources.inboxCards);
    data->literatureNotes = std::move(sources.literatureNotes);
    data->pendingLiteratureNotes = std::move(sources.pendingLiteratureNotes);
    data->indexEntries = std::move(sources.indexEntries);
    sortIndexEntries(data->indexEntries);
    VaultIndex::deriveFromCardLists(*data);

    if (sources.cardDocumentURLs) {
        data->cardDocumentURLs = std::move(*sources.cardDocumentURLs);
    } else {
        for (const VaultIndexedCard &card : std::as_const(data->indexedCards))
            data->cardDocumentURLs.insert(card.fileURL());
    }
    data->sourceVaultURL = std::move(sources.sourceVaultURL);
    data->bibliography = std::move(sources.bibliography);
    data->parseDiagnostics = std::move(sources.parseDiagnostics);
    data->cardFieldSearchIndex = CardFieldSearchIndex::build(data->cards, data->unplacedCards,
        data->literatureNotes, data->pendingLiteratureNotes);
    VaultIndex::deriveDiagnostics(*data);
    return VaultIndex(std::move(data));
}

std::optional<ZettelCard> VaultIndex::card(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    if (const auto found = d->cardsByID.constFind(*id); found != d->cardsByID.cend())
        return *found;
    return std::nullopt;
}

std::optional<UnplacedCard> VaultIndex::unplacedCard(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::unplaced(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().unplacedCard())
        return std::nullopt;
    return *found->item().unplacedCard();
}

std::optional<LiteratureNote> VaultIndex::literatureNote(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::literature(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().literatureNote())
        return std::nullopt;
    return *found->item().literatureNote();
}

std::optional<PendingLiteratureNote> VaultIndex::pendingLiteratureNote(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::pendingLiterature(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().pendingLiteratureNote())
        return std::nullopt;
    return *found->item().pendingLiteratureNote();
}

CardFieldSearchIndex VaultIndex::patchSearchIndex(const QList<ZettelCard> &placedCards,
    const QList<UnplacedCard> &inboxCards, const QList<LiteratureNote> &literatureNotes,
    const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const std::optional<VaultSearchIndexMutation> &mutation) const
{
    if (!mutation)
        return CardFieldSearchIndex::build(placedCards, inboxCards, literatureNotes, pendingLiteratureNotes);

    QList<ID> mainIDs;
    mainIDs.reserve(placedCards.size() + inboxCards.size());
    for (const ZettelCard &card : placedCards)
        mainIDs.append(ID::placed(card.id));
    for (const UnplacedCard &card : inboxCards)
        mainIDs.append(ID::unplaced(card.id));
    QList<ID> literatureIDs;
    literatureIDs.reserve(literatureNotes.size());
    for (const LiteratureNote &note : literatureNotes)
        literatureIDs.append(ID::literature(note.id));
    QList<ID> pendingLiteratureIDs;
    pendingLiteratureIDs.reserve(pendingLiteratureNotes.size());
    for (const PendingLiteratureNote &note : pendingLiteratureNotes)
        pendingLiteratureIDs.append(ID::pendingLiterature(note.id));

    const CardFieldSearchIndex &current = d->cardFieldSearchIndex;
    if (mutation->kind == VaultSearchIndexMutation::Kind::insert)
        return current.insertingRecord(mutation->item, mainIDs, literatureIDs, pendingLiteratureIDs);
    return current.replacingRecord(mutation->item, mainIDs, literatureIDs, pendingLiteratureIDs);
}

VaultIndex VaultIndex::rebuildFromCardLists(QList<ZettelCard> placedCards, QList<UnplacedCard> inboxCards,
    QList<LiteratureNote> literatureNotes, QList<PendingLiteratureNote> pendingLiteratureNotes,
    const std::optional<VaultSearchIndexMutation> &mutation,
    const std::optional<QSet<QString>> &cardDocumentURLs) const
{
    auto data = std::make_shared<Data>();
    data->indexEntries = d->indexEntries;
    data->bibliography = d->bibliography;
    data->parseDiagnostics = d->parseDiagnostics;
    data->sourceVaultURL = d->sourceVaultURL;
    data->cardDocumentURLs = cardDocumentURLs ? *cardDocumentURLs : d->cardDocumentURLs;
    data->cards = std::move(placedCards);
    data->unplacedCards = std::move(inboxCards);
    data->literatureNotes = std::move(literatureNotes);
    data->pendingLiteratureNotes = std::move(pendingLiteratureNotes);
    deriveFromCardLists(*data);
    data->cardFieldSearchIndex = patchSearchIndex(data->cards, data->unplacedCards, data->literatureNotes,
        data->pendingLiteratureNotes, mutation);
    deriveDiagnostics(*data);
    return VaultIndex(std::move(data));
}

namespace {

// The saved card in the place of every stored card of its kind that is the
// same card; the file URLs of the cards it replaces leave the set. Cards of
// other kinds are never the same card, so their lists stay as they are.
template<typename Card>
QList<Card> withSavedCard(const QList<Card> &stored, const Card &saved, QSet<QString> &urls)
{
    QList<Card> cards;
    cards.reserve(stored.size());
    for (const Card &card : stored) {
        if (isSameStoredCard(card, saved)) {
            urls.remove(card.fileURL);
            cards.append(saved);
        } else {
            cards.append(card);
        }
    }
    return cards;
}

} // namespace

VaultIndex VaultIndex::applyCardEdit(const VaultIndexedCard &saved) const
{
    // The stored cards come from the lists, not from `indexedCards`, which an
    // in-place edit may have left with a card's previous value.
    const CardFieldItem &item = saved.item();
    QSet<QString> urls = d->cardDocumentURLs;
    QList<ZettelCard> placedCards = d->cards;
    QList<UnplacedCard> inboxCards = d->unplacedCards;
    QList<LiteratureNote> literatureNotes = d->literatureNotes;
    QList<PendingLiteratureNote> pendingLiteratureNotes = d->pendingLiteratureNotes;
    switch (item.kind()) {
    case CardFieldItem::Kind::placed:
        placedCards = withSavedCard(d->cards, *item.placedCard(), urls);
        break;
    case CardFieldItem::Kind::unplaced:
        inboxCards = withSavedCard(d->unplacedCards, *item.unplacedCard(), urls);
        break;
    case CardFieldItem::Kind::literature:
        literatureNotes = withSavedCard(d->literatureNotes, *item.literatureNote(), urls);
        break;
    case CardFieldItem::Kind::pendingLiterature:
        pendingLiteratureNotes = withSavedCard(d->pendingLiteratureNotes, *item.pendingLiteratureNote(), urls);
        break;
    }
    urls.insert(saved.fileURL());
    return rebuildFromCardLists(std::move(placedCards), std::move(inboxCards), std::move(literatureNotes),
        std::move(pendingLiteratureNotes), VaultSearchIndexMutation::replace(item), urls);
}

VaultIndex VaultIndex::insertPlacedCard(const ZettelCard &card) const
{
    QList<ZettelCard> placedCards = d->cards;
    placedCards.append(card);
    QSet<QString> urls = d->cardDocumentURLs;
    urls.insert(card.fileURL);
    return rebuildFromCardLists(std::move(placedCards), d->unplacedCards, d->literatureNotes,
        d->pendingLiteratureNotes, VaultSearchIndexMutation::insert(CardFieldItem(card)), urls);
}

VaultIndex VaultIndex::applyPlacedCardEdit(const ZettelCard &saved) const
{
    for (const ZettelCard &stored : d->cards) {
        if (!isSameStoredCard(stored, saved))
            continue;
        if (caseInsensitiveEqual(stored.zettelID, saved.zettelID) && normalizedUUID(stored.uuid) == normalizedUUID(saved.uuid))
            return updatePlacedCardInPlace(stored, saved);
        break;
    }
    return applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));
}

VaultIndex VaultIndex::updatePlacedCardInPlace(const ZettelCard &stored, const ZettelCard &saved) const
{
    qsizetype position = -1;
    for (qsizetype i = 0; i < d->cards.size(); ++i) {
        if (d->cards.at(i).id == stored.id) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));

    auto data = std::make_shared<Data>(*d);
    data->cards[position] = saved;

    const bool contentOnly = saved.id == stored.id && saved.title == stored.title && saved.zettelID == stored.zettelID
        && saved.isHub() == stored.isHub();
    const QString zettelKey = saved.zettelID.toLower();
    const std::optional<QString> savedUUID = normalizedUUID(saved.uuid);
    if (!contentOnly) {
        data->cardsByID.remove(stored.id);
        if (const std::optional<QString> storedUUID = normalizedUUID(stored.uuid))
            data->cardsByUUID.remove(*storedUUID);

        const VaultIndexedCard savedCard{CardFieldItem(saved)};
        for (VaultIndexedCard &card : data->indexedCards) {
            const ZettelCard *placed = card.item().placedCard();
            if (placed && placed->id == stored.id) {
                card = savedCard;
                break;
            }
        }
        data->indexedCardsByID.remove(ID::placed(stored.id));
        data->indexedCardsByID.insert(ID::placed(saved.id), savedCard);
        data->indexedCardsByZettelID.insert(zettelKey, savedCard);
        data->cardDocumentURLs.remove(stored.fileURL);
        data->cardDocumentURLs.insert(saved.fileURL);
    }
    data->cardsByID.insert(saved.id, saved);
    data->cardsByZettelID.insert(zettelKey, saved);
    if (savedUUID && !savedUUID->isEmpty())
        data->cardsByUUID.insert(*savedUUID, saved);

    // Index entries show the titles of the cards filed under a term.
    if (saved.title != stored.title) {
        for (IndexEntry &entry : data->indexEntries) {
            for (IndexEntryLink &link : entry.links) {
                if (caseInsensitiveEqual(link.zettelID, saved.zettelID))
                    link.title = saved.title;
            }
        }
    }

    // A content-only edit changes nothing a neighbourhood is built from but
    // the card's body and drawer, which the neighbourhood may keep as they were.
    if (!contentOnly)
        data->neighborhoodProjection = d->neighborhoodProjection.replacingCard(stored, saved);
    data->contextProjection = d->contextProjection.replacingCard(stored, saved, data->cardsByID, data->cards);
    data->anchorProjection = d->anchorProjection.replacingCard(stored, saved);
    // The load's diagnostics about the stored file follow it to the saved
    // file; of the rule findings about it, only the duplicates (which look
    // at other cards) stay, the card's own rules are asked again.
    const QString storedPath = standardizedPath(stored.fileURL);
    for (VaultIndexDiagnostic &diagnostic : data->parseDiagnostics) {
        if (standardizedPath(diagnostic.fileURL) == storedPath)
            diagnostic.fileURL = saved.fileURL;
    }
    QList<VaultIndexDiagnostic> diagnostics;
    diagnostics.reserve(data->diagnostics.size() + 1);
    for (const VaultIndexDiagnostic &diagnostic : std::as_const(data->diagnostics)) {
        if (standardizedPath(diagnostic.fileURL) != storedPath) {
            diagnostics.append(diagnostic);
        } else if (diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateUUID
                   || diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateZettelID) {
            VaultIndexDiagnostic moved = diagnostic;
            moved.fileURL = saved.fileURL;
            diagnostics.append(std::move(moved));
        }
    }
    diagnostics.append(validatePlacedCard(saved, data->occupiedZettelIDs, data->bibliography));
    sortDiagnostics(diagnostics);
    data->diagnostics = std::move(diagnostics);

    data->cardFieldSearchIndex = d->cardFieldSearchIndex.applyingCardEdit(CardFieldItem(saved));
    return VaultIndex(std::move(data));
}

bool VaultIndex::operator==(const VaultIndex &other) const
{
    return d == other.d || *d == *other.d;
}

} // namespace sarvinel
