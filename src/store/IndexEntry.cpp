#include "store/IndexEntry.h"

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
    for (auto it = entry.metadata.cbegin(); it != entry.metadata.cend(); ++it)
        metadataHash += qHashMulti(0, it.key(), it.value());
    size_t hash = qHashMulti(seed, entry.id, entry.title, metadataHash, entry.links.size());
    for (const IndexEntryLink &link : entry.links)
        hash = qHashMulti(hash, link.zettelID, link.title);
    return qHashMulti(hash, entry.fileURL);
}

} // namespace sarvinel
