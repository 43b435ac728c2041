#pragma once

#include "platform/PathNames.h"

#include <QString>

#include <iterator>

namespace sarvinel {

// An item found again after its file may have been renamed, by another
// program or by a save of its title: a rename keeps the item's identity and
// its folder. Of `items`, the only one that `isSameItem` and whose file
// (`fileOf`) lies in `askedFile`'s folder; none when there is none or more
// than one. An item of the same identity in another folder is a copy (in
// another vault opened meanwhile, say) and is never taken for it.
template <typename Items, typename IsSameItem, typename FileOf>
auto renamedItemInFolder(const Items &items, const QString &askedFile, IsSameItem isSameItem, FileOf fileOf)
    -> decltype(&*std::begin(items))
{
    const QString folder = deletingLastPathComponent(askedFile);
    decltype(&*std::begin(items)) found = nullptr;
    for (const auto &item : items) {
        if (!isSameItem(item) || deletingLastPathComponent(fileOf(item)) != folder)
            continue;
        if (found)
            return nullptr;
        found = &item;
    }
    return found;
}

} // namespace sarvinel
