/*
 * Turns what the projection finds, which is card ids, into rows that point at cards in the lookup.
 * The mode picks the source: suggestions and filter matches bring their own reasons, while
 * browsing gives all rows the same one. The rows borrow their cards, so the table behind the
 * lookup must outlive the returned list.
 */
#include "rail/AnchorCandidates.h"

#include <QCoreApplication>

namespace sarvinel {

namespace {

constexpr int indentationPerSegment = 14;

// Keeps the order of the matches; an id the lookup does not find is dropped, so the result can be
// shorter than the input.
QList<AnchorCandidate> resolved(const PlacedCardLookup &cardsByID, const QList<AnchorCandidateMatch> &matches)
{
    QList<AnchorCandidate> candidates;
    candidates.reserve(matches.size());
    for (const AnchorCandidateMatch &match : matches) {
        if (const ZettelCard *card = cardsByID.find(match.cardID))
            candidates.append({card, match.reason});
    }
    return candidates;
}

} // namespace

// The search mode's value is "Filter", not its enumerator name.
QString rawValue(AnchorFinderMode mode)
{
    switch (mode) {
    case AnchorFinderMode::suggestions:
        return QStringLiteral("Suggestions");
    case AnchorFinderMode::search:
        return QStringLiteral("Filter");
    case AnchorFinderMode::browse:
        return QStringLiteral("Browse");
    }
    return QString();
}

// Compares against rawValue itself, so the two directions cannot drift apart; case counts, and
// "filter" gives no mode.
std::optional<AnchorFinderMode> anchorFinderModeFromRawValue(const QString &text)
{
    for (AnchorFinderMode mode : allAnchorFinderModes) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QList<AnchorCandidate> anchorCandidates(AnchorFinderMode mode, const PlacedCardLookup &cardsByID,
    const VaultAnchorProjection &projection, const UnplacedCard &unplacedCard, const QString &filterText)
{
    switch (mode) {
    case AnchorFinderMode::suggestions:
        return resolved(cardsByID, projection.candidates(unplacedCard));
    case AnchorFinderMode::search:
        return resolved(cardsByID, projection.filterMatches(filterText));
    case AnchorFinderMode::browse: {
        // The whole box: built here rather than as matches, one reason text
        // shared by every row.
        const QString reason = QCoreApplication::translate("AnchorFinderPanel", "Box order");
        // Each row's reason is an implicitly shared QString, so a large box holds the text once.
        QList<AnchorCandidate> candidates;
        candidates.reserve(projection.browseCardIDs().size());
        for (const QString &id : projection.browseCardIDs()) {
            if (const ZettelCard *card = cardsByID.find(id))
                candidates.append({card, reason});
        }
        return candidates;
    }
    }
    return {};
}

int anchorRowIndentation(const ZettelCard &card, bool isBrowseMode)
{
    if (!isBrowseMode)
        return 0;
    // Three segments give 2 * 14 = 28; one segment, or none, gives 0 because the maximum stops a
    // negative depth.
    return int(std::max<qsizetype>(card.folgezettel.segments.size() - 1, 0)) * indentationPerSegment;
}

QString anchorRowIdentifier(const ZettelCard &card)
{
    return QStringLiteral("anchor.") + card.zettelID;
}

} // namespace sarvinel
