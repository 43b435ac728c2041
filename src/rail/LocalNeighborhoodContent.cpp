#include "rail/LocalNeighborhoodContent.h"

#include "model/CardOrders.h"
#include "platform/TextCompare.h"

#include <QSet>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int branchColorCount = 5;
// The most links out that are counted with the rest of the content: a few
// milliseconds at most.
constexpr qsizetype outgoingLinksCountedAtOnce = 4096;

bool startsWithSegments(const FolgezettelSegments &segments, const FolgezettelSegments &prefix)
{
    return segments.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), segments.cbegin());
}

// A link target in lower case. Targets are nearly always lower-case
// addresses already, and lower-casing each anew made a copy per link: for a
// card of tens of thousands of links, tens of milliseconds of the window's
// time whenever it was selected.
QString lowered(const QString &target)
{
    const bool isLowerASCII = std::all_of(target.cbegin(), target.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 && !(u >= u'A' && u <= u'Z');
    });
    return isLowerASCII ? target : target.toLower();
}

// The links of other cards to the selected card's address, by occurrence:
// only the cards the index's link table names are read, so choosing another
// card costs no walk over the vault.
qsizetype incomingLinks(const ZettelCard &selected, const VaultIndex &index)
{
    const QString key = selected.zettelID.toLower();
    qsizetype count = 0;
    for (const ZettelCard *card : index.placedCardsLinkingTo(key)) {
        if (card->id == selected.id)
            continue;
        for (const CardLinkReference &link : card->references.cardLinks) {
            if (lowersTo(link.targetZettelID, key))
                ++count;
        }
    }
    return count;
}

} // namespace

qsizetype outgoingLinkCount(const ZettelCard &selected, const VaultIndex &index)
{
    qsizetype count = 0;
    for (const CardLinkReference &link : selected.references.cardLinks) {
        const ZettelCard *target = index.placedCardAtZettelID(lowered(link.targetZettelID));
        if (target && target->id != selected.id)
            ++count;
    }
    return count;
}

LocalNeighborhoodContent localNeighborhoodContent(const std::optional<ZettelCard> &selectedCard,
    const CardNeighborhood &neighborhood, const VaultIndex &index, OutgoingLinkCounting counting)
{
    LocalNeighborhoodContent content;
    if (!selectedCard)
        return content;

    content.parent = neighborhood.parent;
    content.besideCards = neighborhood.siblings;
    content.besideCards.append(*selectedCard);
    sortCardsInBoxOrder(content.besideCards);
    content.directChildren = neighborhood.directChildren;

    QSet<QString> childIDs;
    for (const ZettelCard &child : neighborhood.directChildren)
        childIDs.insert(child.id);
    for (const ZettelCard &card : neighborhood.descendants) {
        if (!childIDs.contains(card.id))
            content.deeperCards.append(card);
    }

    QList<ZettelCard> childrenInBoxOrder = neighborhood.directChildren;
    sortCardsInBoxOrder(childrenInBoxOrder);
    for (qsizetype position = 0; position < childrenInBoxOrder.size(); ++position)
        content.childBranchMarkers.insert(childrenInBoxOrder[position].id, BranchMarker{int(position % branchColorCount)});
    // A later child overwrites what an earlier one set (twins, for one).
    for (const ZettelCard &child : childrenInBoxOrder) {
        const BranchMarker marker = content.childBranchMarkers.value(child.id);
        for (const ZettelCard &card : std::as_const(content.deeperCards)) {
            if (startsWithSegments(card.folgezettel.segments, child.folgezettel.segments))
                content.deeperBranchMarkers.insert(card.id, marker);
        }
    }

    content.incomingLinkCount = incomingLinks(*selectedCard, index);
    if (counting == OutgoingLinkCounting::always
        || selectedCard->references.cardLinks.size() <= outgoingLinksCountedAtOnce)
        content.outgoingLinkCount = outgoingLinkCount(*selectedCard, index);
    else
        content.outgoingLinkCount.reset();
    return content;
}

} // namespace sarvinel
