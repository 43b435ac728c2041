/*
 * Gives index entries and their links hashes that agree with their memberwise equality, and sorts
 * entries by title.
 */
#include "store/IndexEntry.h"

#include "platform/TextCompare.h"

#include <algorithm>

namespace sarvinel {

size_t qHash(const IndexEntryLink &link, size_t seed)
{
    return qHashMulti(seed, link.zettelID, link.title);
}

size_t qHash(const IndexEntry &entry, size_t seed)
{
    // The drawer's order is not part of the value: combine its pairs
    // without regard to order.
    size_t metadataHash = 0;
    // Addition commutes, so two equal hashes that iterate in different orders still reach the same
    // sum.
    for (auto it = entry.metadata.cbegin(); it != entry.metadata.cend(); ++it)
        metadataHash += qHashMulti(0, it.key(), it.value());
    size_t hash = qHashMulti(seed, entry.id, entry.title, metadataHash, entry.links.size());
    // Links chain through the running hash, so their order counts, as it does when two lists are
    // compared.
    for (const IndexEntryLink &link : entry.links)
        hash = qHashMulti(hash, link.zettelID, link.title);
    return qHashMulti(hash, entry.fileURL);
}

bool precedesInIndexEntryOrder(const IndexEntry &a, const IndexEntry &b)
{
    return standardCompare(a.title, b.title) < 0;
}

void sortIndexEntries(QList<IndexEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), precedesInIndexEntryOrder);
}

} // namespace sarvinel
