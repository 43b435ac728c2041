/*
 * Turns ids per card into cards per id by a counting sort: count, sum, then place.
 */
#include "index/CardTextNumbering.h"

namespace sarvinel::anchors {

void groupByID(const std::vector<const IdRuns *> &cardRuns, std::size_t idCount, std::vector<qint32> &starts,
    std::vector<qint32> &positions)
{
    // Counts sit one slot late, so summing yields run starts: counts 2, 0, 1 become 0, 2, 2, 3.
    starts.assign(idCount + 1, 0);
    for (const IdRuns *runs : cardRuns) {
        runs->forEachID([&](qint32 id) { ++starts[std::size_t(id) + 1]; });
    }
    for (std::size_t k = 0; k < idCount; ++k)
        starts[k + 1] += starts[k];
    std::vector<qint32> next(starts.cbegin(), starts.cend() - 1);
    positions.resize(std::size_t(starts.back()));
    // Runs on across the lists, so their order decides the card positions.
    qint32 position = 0;
    for (const IdRuns *runs : cardRuns) {
        for (std::size_t card = 0; card + 1 < runs->starts.size(); ++card, ++position) {
            runs->forEachIDInRun(card, [&](qint32 id) { positions[std::size_t(next[std::size_t(id)]++)] = position; });
        }
    }
}

} // namespace sarvinel::anchors
