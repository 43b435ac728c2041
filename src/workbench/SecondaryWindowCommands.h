#pragma once

#include <QObject>

#include <functional>

namespace sarvinel {

class CommandFrame;
class VaultMapSession;
class WorkbenchState;
class WritingAssemblySession;

// The two secondary windows as the workbench's commands reach them. A
// session left out is the process-wide one, taken when a command runs.
struct SecondaryWindows {
    WritingAssemblySession *writingAssembly = nullptr;
    VaultMapSession *vaultMap = nullptr;
    // Opens (or raises) the Vault Map window; the application sets it.
    std::function<void()> openVaultMapWindow;
};

// Handing the selected card to the Writing Assembly and the Vault Map.
class SecondaryWindowCommands final : public QObject {
    Q_OBJECT

public:
    SecondaryWindowCommands(WorkbenchState &state, CommandFrame &frame, SecondaryWindows windows,
        QObject *parent = nullptr);

    // Puts the selected placed card into the active board's pool (once);
    // the board file is saved by the Writing Assembly. Opens no window.
    void addSelectedCardToWritingAssembly();
    // Asks the map to focus the selected placed card, or its origin when
    // none is selected, and opens the map window. Needs no vault.
    void openVaultMap();

    void setOpenVaultMapWindow(std::function<void()> open) { m_windows.openVaultMapWindow = std::move(open); }

private:
    WorkbenchState &m_state;
    CommandFrame &m_frame;
    SecondaryWindows m_windows;
};

} // namespace sarvinel
