/*
 * Follows the links stored in the display model by one step, with no state of its own. A sibling
 * step goes up to the parent and back down through its child list, so it needs both nodes in the
 * model.
 */
#include "map/VaultMapKeyboardSteps.h"

namespace sarvinel {

std::optional<VaultMapDisplayNodeID> vaultMapTreeStep(const VaultMapDisplayModel &model,
    const VaultMapDisplayNodeID &from, VaultMapTreeStep step)
{
    const auto node = model.nodesByID.constFind(from);
    if (node == model.nodesByID.cend())
        return std::nullopt;
    switch (step) {
    case VaultMapTreeStep::parent:
        return node->parentID;
    case VaultMapTreeStep::firstChild:
        return node->childIDs.isEmpty() ? std::nullopt : std::optional(node->childIDs.first());
    case VaultMapTreeStep::previousSibling:
    case VaultMapTreeStep::nextSibling: {
        if (!node->parentID)
            return std::nullopt;
        const auto parent = model.nodesByID.constFind(*node->parentID);
        if (parent == model.nodesByID.cend())
            return std::nullopt;
        const qsizetype at = parent->childIDs.indexOf(from);
        const qsizetype to = at + (step == VaultMapTreeStep::nextSibling ? 1 : -1);
        // When the parent does not list `from`, indexOf gives −1 and a next step would make `to`
        // 0, a valid index, so `at` is tested too.
        if (at < 0 || to < 0 || to >= parent->childIDs.size())
            return std::nullopt;
        return parent->childIDs.at(to);
    }
    }
    return std::nullopt;
}

} // namespace sarvinel
