#pragma once

#include <QList>

#include <algorithm>
#include <utility>

namespace sarvinel {

// A stable sort that stays well defined when `precedes` is not a strict weak
// ordering (the canvas reading order is not transitive), where std::sort and
// std::stable_sort are undefined. Short lists take an insertion sort that
// moves each element in front of its predecessor for as long as it precedes
// it; lists of `mergeThreshold` elements or more take a stable merge sort.
// Both only ever move an element before another when `precedes` says so, so
// elements that neither precedes keep their order.
template <typename T, typename Precedes>
void safeStableSort(QList<T> &list, Precedes precedes, qsizetype mergeThreshold = 64)
{
    const qsizetype count = list.size();
    if (count < 2)
        return;
    if (count < mergeThreshold) {
        for (qsizetype i = 1; i < count; ++i) {
            for (qsizetype j = i; j > 0 && precedes(list.at(j), list.at(j - 1)); --j)
                std::swap(list[j], list[j - 1]);
        }
        return;
    }
    // Bottom-up merge: runs of width 1, 2, 4 ... merged pairwise into a
    // buffer; the right element is taken only when it strictly precedes.
    QList<T> buffer(count);
    QList<T> *from = &list;
    QList<T> *to = &buffer;
    for (qsizetype width = 1; width < count; width *= 2) {
        for (qsizetype left = 0; left < count; left += 2 * width) {
            const qsizetype middle = std::min(left + width, count);
            const qsizetype right = std::min(left + 2 * width, count);
            qsizetype i = left;
            qsizetype j = middle;
            qsizetype out = left;
            while (i < middle && j < right)
                (*to)[out++] = precedes(from->at(j), from->at(i)) ? from->at(j++) : from->at(i++);
            while (i < middle)
                (*to)[out++] = from->at(i++);
            while (j < right)
                (*to)[out++] = from->at(j++);
        }
        std::swap(from, to);
    }
    if (from != &list)
        list = std::move(*from);
}

} // namespace sarvinel
