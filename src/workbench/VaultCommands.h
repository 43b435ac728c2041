#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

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

    // What checkVaultHealth runs in the background (the full check), for
    // tests that make it fail.
    using HealthCheckRunner = std::function<VaultHealthReport(const QString &vaultURL, const QDateTime &checkedAt)>;
    void setHealthCheckRunner(HealthCheckRunner runner) { m_runHealthCheck = std::move(runner); }

private:
    Workbench &m_workbench;
    HealthCheckRunner m_runHealthCheck;
};

} // namespace sarvinel
