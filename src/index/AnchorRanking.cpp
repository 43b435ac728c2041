/*
 * Ranks anchor candidates with a comparison that leaves some of them tied, which is why the sort
 * has to be a stable one.
 */
#include "index/AnchorRanking.h"

#include <algorithm>

namespace sarvinel {

bool precedesInAnchorRanking(const ScoredAnchorCandidate &a, const ScoredAnchorCandidate &b)
{
    if (a.sharedTokenCount != b.sharedTokenCount)
        return a.sharedTokenCount > b.sharedTokenCount;
    return a.folgezettel < b.folgezettel;
}

void sortAnchorCandidates(QList<ScoredAnchorCandidate> &candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), precedesInAnchorRanking);
}

} // namespace sarvinel
