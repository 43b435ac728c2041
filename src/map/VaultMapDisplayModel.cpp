#include "map/VaultMapDisplayModel.h"

#include "index/VaultMapProjection.h"
#include "map/VaultMapLayout.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>

namespace sarvinel {

namespace {

// Negative, zero or positive as `a` comes before, with or after `b` in map
// card order. Addresses that the address order finds equal but that differ
// in their conformance reason (which parsing never gives) fall to the
// titles too, so the order stays strict weak for the sort.
int compareInMapCardOrder(const ZettelCard &a, const ZettelCard &b)
{
    if (const int order = FolgezettelID::compare(a.folgezettel, b.folgezettel))
        return order;
    return a.title == b.title ? 0 : standardCompare(a.title, b.title);
}

// The kept cards (valid and legacy addresses) in map card order, as
// pointers into `cards`.
std::vector<const ZettelCard *> mapCardsInOrder(const QList<ZettelCard> &cards)
{
    std::vector<const ZettelCard *> kept;
    kept.reserve(size_t(cards.size()));
    for (const ZettelCard &card : cards) {
        if (!card.folgezettel.conformance.isInvalid())
            kept.push_back(&card);
    }
    const auto precedes = [](const ZettelCard *a, const ZettelCard *b) { return compareInMapCardOrder(*a, *b) < 0; };
    // The index hands its cards over in box order, which differs from map
    // card order only among cards at one address: then sorting those runs
    // by title gives what a stable sort of the whole list would.
    bool inAddressOrder = true;
    for (size_t i = 1; i < kept.size() && inAddressOrder; ++i)
        inAddressOrder = FolgezettelID::compare(kept[i - 1]->folgezettel, kept[i]->folgezettel) <= 0;
    if (inAddressOrder) {
        for (size_t begin = 0; begin < kept.size();) {
            size_t end = begin + 1;
            while (end < kept.size() && FolgezettelID::compare(kept[begin]->folgezettel, kept[end]->folgezettel) == 0)
                ++end;
            if (end - begin > 1)
                std::stable_sort(kept.begin() + qsizetype(begin), kept.begin() + qsizetype(end), precedes);
            begin = end;
        }
    } else {
        std::stable_sort(kept.begin(), kept.end(), precedes);
    }
    return kept;
}

QList<VaultMapAuthoredLinkEdge> authoredLinks(
    const std::vector<const ZettelCard *> &cards, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID)
{
    // Lower-cased (not trimmed) address → node; the first card keeps it.
    QHash<QString, VaultMapDisplayNodeID> targets;
    targets.reserve(qsizetype(cards.size()));
    qsizetype linkCount = 0;
    for (const ZettelCard *card : cards) {
        const QString key = card->zettelID.toLower();
        if (!targets.contains(key))
            targets.insert(key, VaultMapDisplayNodeID::placed(card->id));
        linkCount += card->references.cardLinks.size();
    }

    QList<VaultMapAuthoredLinkEdge> links;
    links.reserve(linkCount);
    for (const ZettelCard *card : cards) {
        if (card->references.cardLinks.isEmpty())
            continue;
        const VaultMapDisplayNodeID sourceID = VaultMapDisplayNodeID::placed(card->id);
        const auto source = nodesByID.constFind(sourceID);
        if (source == nodesByID.cend())
            continue;
        for (const CardLinkReference &link : card->references.cardLinks) {
            const auto targetID = targets.constFind(link.targetZettelID.toLower());
            if (targetID == targets.cend() || *targetID == sourceID)
                continue;
            const auto target = nodesByID.constFind(*targetID);
            if (target == nodesByID.cend())
                continue;
            const bool follows = source->parentID == *targetID || target->parentID == sourceID;
            links.append({sourceID, *targetID, link.displayLabel(), link.rawText, follows});
        }
    }
    return links;
}

} // namespace

QString VaultMapDisplayNodeID::description() const
{
    // A card's form is the one the index's map projection gives its placed
    // nodes.
    return isOrigin() ? QStringLiteral("origin") : VaultMapNodeID::placed(cardID).description();
}

size_t qHash(const VaultMapDisplayNodeID &id, size_t seed)
{
    return qHashMulti(seed, int(id.kind), id.cardID);
}

bool VaultMapDisplayNode::operator==(const VaultMapDisplayNode &other) const
{
    return id == other.id && cardID == other.cardID && displayID == other.displayID && title == other.title
        && isHub == other.isHub && depth == other.depth && basePosition.x() == other.basePosition.x()
        && basePosition.y() == other.basePosition.y() && parentID == other.parentID && childIDs == other.childIDs
        && localStep == other.localStep;
}

size_t qHash(const VaultMapDisplayNode &node, size_t seed)
{
    seed = qHashMulti(seed, node.id, node.cardID.value_or(QString()), node.cardID.has_value(), node.displayID,
        node.title, node.isHub, node.depth, node.basePosition.x(), node.basePosition.y());
    seed = qHashMulti(seed, node.parentID.value_or(VaultMapDisplayNodeID()), node.parentID.has_value());
    seed = qHashRange(node.childIDs.cbegin(), node.childIDs.cend(), seed);
    return qHashMulti(seed, node.localStep.p.real, node.localStep.p.imaginary, node.localStep.theta.real,
        node.localStep.theta.imaginary);
}

QString VaultMapDisplayEdge::id() const
{
    return sourceID.description() + u'-' + targetID.description();
}

size_t qHash(const VaultMapDisplayEdge &edge, size_t seed)
{
    return qHashMulti(seed, edge.sourceID, edge.targetID);
}

QString VaultMapAuthoredLinkEdge::id() const
{
    return sourceID.description() + u'-' + targetID.description() + u'-' + rawText;
}

size_t qHash(const VaultMapAuthoredLinkEdge &edge, size_t seed)
{
    return qHashMulti(seed, edge.sourceID, edge.targetID, edge.label, edge.rawText, edge.followsFolgezettelStructure);
}

const VaultMapDisplayModel &VaultMapDisplayModel::empty()
{
    static const VaultMapDisplayModel model;
    return model;
}

bool vaultMapCardPrecedes(const ZettelCard &a, const ZettelCard &b)
{
    return compareInMapCardOrder(a, b) < 0;
}

namespace {

// The origin and the kept cards (in map card order) as nodes of the tree,
// laid out. The tables the tree is worked out with are gone once the nodes
// are made, before the model's own tables and links are: on the main
// thread, a vault of 30,000 cards held both at once.
QList<VaultMapDisplayNode> laidOutNodes(const std::vector<const ZettelCard *> &kept)
{
    const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();

    // Segment list → card id; the first card in map card order keeps it.
    QHash<QList<FolgezettelID::Segment>, QString> addressTable;
    addressTable.reserve(qsizetype(kept.size()));
    for (const ZettelCard *card : kept) {
        if (!addressTable.contains(card->folgezettel.segments))
            addressTable.insert(card->folgezettel.segments, card->id);
    }

    // Each kept card's parent, in the order of `kept`.
    std::vector<VaultMapDisplayNodeID> parents;
    parents.reserve(kept.size());
    VaultMapChildren children;
    for (const ZettelCard *card : kept) {
        const QList<FolgezettelID::Segment> &segments = card->folgezettel.segments;
        VaultMapDisplayNodeID parent = origin;
        // The longest proper prefix that is some card's address.
        for (qsizetype n = segments.size() - 1; n >= 1; --n) {
            const auto hit = addressTable.constFind(segments.first(n));
            if (hit != addressTable.cend()) {
                parent = VaultMapDisplayNodeID::placed(*hit);
                break;
            }
        }
        // The cards are visited in map card order, so every child list is
        // in that order already.
        children[parent].append(VaultMapDisplayNodeID::placed(card->id));
        parents.push_back(std::move(parent));
    }

    const QList<VaultMapDisplayNodeID> roots = children.value(origin);
    const VaultMapPlacements placements = layoutVaultMapTree(roots, children, vaultMapLeafCounts(children), origin);

    QList<VaultMapDisplayNode> nodes;
    nodes.reserve(qsizetype(kept.size()) + 1);
    nodes.append(VaultMapDisplayNode{origin, std::nullopt, QStringLiteral("0"),
        QCoreApplication::translate("VaultMapDisplayModel", "Folgezettel origin"), false, 0, QPointF(0, 0),
        std::nullopt, roots, {}});
    for (size_t i = 0; i < kept.size(); ++i) {
        const ZettelCard &card = *kept[i];
        const VaultMapDisplayNodeID id = VaultMapDisplayNodeID::placed(card.id);
        const VaultMapPlacement placement = placements.value(id);
        nodes.append(VaultMapDisplayNode{id, card.id, card.zettelID, card.title, card.isHub(),
            card.folgezettel.segments.size(), placement.basePosition, parents[i], children.value(id),
            placement.localStep});
    }
    return nodes;
}

} // namespace

VaultMapDisplayModel buildVaultMapDisplayModel(const QList<ZettelCard> &cards)
{
    const std::vector<const ZettelCard *> kept = mapCardsInOrder(cards);
    VaultMapDisplayModel model;
    model.nodes = laidOutNodes(kept);
    model.edges.reserve(model.nodes.size() - 1);
    model.nodesByID.reserve(model.nodes.size());
    for (const VaultMapDisplayNode &node : std::as_const(model.nodes)) {
        if (node.parentID)
            model.edges.append({*node.parentID, node.id});
        if (!model.nodesByID.contains(node.id))
            model.nodesByID.insert(node.id, node);
    }
    model.indexesByID = vaultMapNodeIndexes(model.nodes);
    model.parentIndexes = vaultMapParentIndexes(model.nodes, model.indexesByID);
    model.authoredLinks = authoredLinks(kept, model.nodesByID);
    return model;
}

QList<VaultMapAuthoredLinkEdge> buildVaultMapAuthoredLinks(
    const QList<ZettelCard> &cards, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID)
{
    std::vector<const ZettelCard *> pointers;
    pointers.reserve(size_t(cards.size()));
    for (const ZettelCard &card : cards)
        pointers.push_back(&card);
    return authoredLinks(pointers, nodesByID);
}

QHash<VaultMapDisplayNodeID, qsizetype> vaultMapNodeIndexes(const QList<VaultMapDisplayNode> &nodes)
{
    QHash<VaultMapDisplayNodeID, qsizetype> indexes;
    indexes.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!indexes.contains(nodes.at(i).id))
            indexes.insert(nodes.at(i).id, i);
    }
    return indexes;
}

QList<qsizetype> vaultMapParentIndexes(
    const QList<VaultMapDisplayNode> &nodes, const QHash<VaultMapDisplayNodeID, qsizetype> &indexes)
{
    QList<qsizetype> parents;
    parents.reserve(nodes.size());
    for (const VaultMapDisplayNode &node : nodes)
        parents.append(node.parentID ? indexes.value(*node.parentID, -1) : -1);
    return parents;
}

} // namespace sarvinel
