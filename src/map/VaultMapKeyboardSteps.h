#pragma once

#include "map/VaultMapDisplayModel.h"

#include <optional>

namespace sarvinel {

// A step of the map's focus along the tree, as the arrow keys take it.
enum class VaultMapTreeStep { parent, firstChild, previousSibling, nextSibling };

// The node one step from `from` along the display model's tree: its parent
// (none for the origin), its first child in map card order, or the sibling
// before or after it among its parent's children. None where the tree ends
// in that direction or the model does not hold `from`.
std::optional<VaultMapDisplayNodeID> vaultMapTreeStep(const VaultMapDisplayModel &model,
    const VaultMapDisplayNodeID &from, VaultMapTreeStep step);

} // namespace sarvinel
