/*
 * Maps rail tabs to their text names and back; the reverse lookup compares with rawValue itself,
 * so both directions share one table.
 */
#include "rail/ContextRailTab.h"

namespace sarvinel {

QString rawValue(ContextRailTab tab)
{
    switch (tab) {
    case ContextRailTab::vault:
        return QStringLiteral("vault");
    case ContextRailTab::index:
        return QStringLiteral("index");
    case ContextRailTab::nearby:
        return QStringLiteral("nearby");
    case ContextRailTab::pin:
        return QStringLiteral("pin");
    case ContextRailTab::bib:
        return QStringLiteral("bib");
    }
    // Reached only by a value that matches no case above.
    return QString();
}

std::optional<ContextRailTab> contextRailTabFromRawValue(const QString &value)
{
    // Matching is exact, case included; unknown text gives no tab.
    for (ContextRailTab tab : allContextRailTabs) {
        if (rawValue(tab) == value)
            return tab;
    }
    return std::nullopt;
}

} // namespace sarvinel
