#pragma once

#include "workbench/SecondaryWindowVaultSource.h"
#include "workbench/WritingAssemblyExportCommands.h"
#include "workbench/WritingAssemblyLayoutSettings.h"
#include "workbench/WritingAssemblyPanels.h"

#include <QString>

#include <memory>
#include <optional>

namespace sarvinel {

class WritingAssemblySession;

// What the Writing Assembly window is handed and keeps: where it gets a
// vault, its panels, the export commands of its workspace (their dialogs
// belong to the window that takes them) and the layout settings. Made
// here for the application and by the tests with their own panels; the
// window makes none of it.
struct WritingAssemblyWindowParts {
    SecondaryWindowVaultSource vaultSource;
    // Before the commands, which use them until they are gone.
    std::unique_ptr<WritingAssemblyPanels> panels;
    std::unique_ptr<WritingAssemblyExportCommands> exportCommands;
    std::unique_ptr<WritingAssemblyLayoutSettings> layoutSettings;
};

// The parts over `session` with `panels`: the vault folder is chosen in the
// panels and remembered in the user settings; shown without a vault, the
// window opens `launchVaultURL`, else the remembered vault.
WritingAssemblyWindowParts makeWritingAssemblyWindowParts(WritingAssemblySession &session,
    std::optional<QString> launchVaultURL, std::unique_ptr<WritingAssemblyPanels> panels);

} // namespace sarvinel
