/*
 * Builds the window's parts around one session, with a single panels object serving both the vault
 * source and the export commands.
 */
#include "workbench/WritingAssemblyWindowParts.h"

namespace sarvinel {

WritingAssemblyWindowParts makeWritingAssemblyWindowParts(WritingAssemblySession &session,
    std::optional<QString> launchVaultURL, std::unique_ptr<WritingAssemblyPanels> panels)
{
    WritingAssemblyWindowParts parts;
    // Taken before the move below, which empties `panels` but leaves the object at the same
    // address.
    WritingAssemblyPanels *chooser = panels.get();
    parts.vaultSource = rememberingVaultSource(std::move(launchVaultURL),
        [chooser](QWidget *parent) { return chooser->chooseVaultFolder(parent); });
    // Must also precede the move, as it dereferences `panels`. The dialog parent stays null until
    // setDialogParent() is called.
    parts.exportCommands = std::make_unique<WritingAssemblyExportCommands>(session, *panels, nullptr);
    parts.panels = std::move(panels);
    parts.layoutSettings = std::make_unique<WritingAssemblyLayoutSettings>();
    return parts;
}

} // namespace sarvinel
