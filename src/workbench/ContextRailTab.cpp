/*
 * Maps each tab of the context rail to a fixed raw string and to a translated title, and maps raw
 * strings back to tabs. The reverse lookup runs the forward mapping over allContextRailTabs, so
 * the two cannot disagree, and stepping to a neighbour uses positions in that same array. A new
 * tab therefore needs a case in both switches and an entry in the array.
 */
#include "workbench/ContextRailTab.h"

#include <QCoreApplication>

#include <algorithm>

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
    return QString();
}

std::optional<ContextRailTab> contextRailTabFromRawValue(const QString &value)
{
    for (ContextRailTab tab : allContextRailTabs) {
        if (rawValue(tab) == value)
            return tab;
    }
    // The match is exact and case-sensitive: "vault" finds a tab, "Vault" does not.
    return std::nullopt;
}

QString title(ContextRailTab tab)
{
    switch (tab) {
    case ContextRailTab::vault:
        return QCoreApplication::translate("ContextRailTab", "Vault");
    case ContextRailTab::index:
        return QCoreApplication::translate("ContextRailTab", "Index");
    case ContextRailTab::nearby:
        return QCoreApplication::translate("ContextRailTab", "Nearby");
    case ContextRailTab::pin:
        return QCoreApplication::translate("ContextRailTab", "Pin");
    case ContextRailTab::bib:
        return QCoreApplication::translate("ContextRailTab", "Bib");
    }
    return QString();
}

std::optional<ContextRailTab> adjacentContextRailTab(bool forward, ContextRailTab tab)
{
    // Stepped by raw value, as the workbench's tab commands count them.
    const auto current = contextRailTabFromRawValue(rawValue(tab));
    if (!current)
        return std::nullopt;
    const auto position = qsizetype(std::find(allContextRailTabs.begin(), allContextRailTabs.end(), *current)
        - allContextRailTabs.begin());
    const qsizetype next = position + (forward ? 1 : -1);
    // The index is signed so that stepping back from vault gives -1 instead of wrapping to a huge
    // number; with five tabs, stepping forward from bib gives 5. Both yield none.
    if (next < 0 || next >= qsizetype(allContextRailTabs.size()))
        return std::nullopt;
    return allContextRailTabs[std::size_t(next)];
}

} // namespace sarvinel
