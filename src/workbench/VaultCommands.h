#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

namespace sarvinel {

class Workbench;

// The commands on the vault as a whole: create a vault or the tutorial demo
// vault, open one, show its folder in the file manager, reload it and check
// its health. The three that load a vault remember its folder for the next
// start, right after the load has begun.
class VaultCommands final : public QObject {
    Q_OBJECT

public:
    explicit VaultCommands(Workbench &workbench);

    void createVault();
    void createTutorialVault();
    void openVault();
    void revealVaultInFinder();
    void reloadVault();
    // Also the health sheet's "Check Again".
    void checkVaultHealth();

private:
    Workbench &m_workbench;
};

} // namespace sarvinel
