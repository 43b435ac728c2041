#pragma once

#include <QString>

#include <array>
#include <optional>

namespace sarvinel {

// The five tabs of the context rail in strip order (Ctrl+1 to Ctrl+5 select
// them).
enum class ContextRailTab { vault, index, nearby, pin, bib };

inline constexpr std::array<ContextRailTab, 5> allContextRailTabs{
    ContextRailTab::vault, ContextRailTab::index, ContextRailTab::nearby, ContextRailTab::pin, ContextRailTab::bib};

// "vault", "index", "nearby", "pin" or "bib".
QString rawValue(ContextRailTab tab);
std::optional<ContextRailTab> contextRailTabFromRawValue(const QString &rawValue);
// The text on the tab and its accessibility label: "Vault", "Index",
// "Nearby", "Pin" or "Bib".
QString title(ContextRailTab tab);
// The tab after (forward) or before the given one in strip order; none past
// either end, there is no wrap-around.
std::optional<ContextRailTab> adjacentContextRailTab(bool forward, ContextRailTab tab);

// How the placement rail finds an anchor card.
enum class AnchorFinderMode { suggestions, search, browse };

} // namespace sarvinel
