#pragma once

#include "model/FolgezettelID.h"

#include <QList>
#include <QString>

namespace sarvinel {

// A placed card proposed as the anchor for an inbox card, with the number
// of tokens the two share.
struct ScoredAnchorCandidate {
    QString cardID;
    QString reason;
    int sharedTokenCount = 0;
    FolgezettelID folgezettel;

    bool operator==(const ScoredAnchorCandidate &) const = default;
};

// Anchor ranking: more shared tokens first, equal counts in Folgezettel
// order. No file-name step: candidates at one address keep their order.
bool precedesInAnchorRanking(const ScoredAnchorCandidate &a, const ScoredAnchorCandidate &b);
void sortAnchorCandidates(QList<ScoredAnchorCandidate> &candidates);

} // namespace sarvinel
