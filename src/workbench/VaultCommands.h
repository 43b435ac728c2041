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
// start, right after the load has begun. The three that may replace the
// open vault by another first ask whether the window may leave it.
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
    // A health sheet row's reveal. The path is as the check found it: an
    // item moved, renamed or deleted since is reported, not handed to the
    // file manager, which would show nothing or another place silently.
    void revealHealthCheckItem(const QString &path);

    // What checkVaultHealth runs in the background (the full check), for
    // tests that make it fail.
    // Asked once a folder is chosen and before the window leaves its open
    // vault for it: false keeps the vault (and what is unsaved in it). The
    // window's owner sets it; without one the window always may.
    using LeaveVaultConfirmation = std::function<bool()>;
    void setConfirmLeavingVault(LeaveVaultConfirmation confirm) { m_confirmLeavingVault = std::move(confirm); }

    using HealthCheckRunner = std::function<VaultHealthReport(const QString &vaultURL, const QDateTime &checkedAt)>;
    void setHealthCheckRunner(HealthCheckRunner runner) { m_runHealthCheck = std::move(runner); }

private:
    // True when opening `folder` leaves no vault or the user lets it go.
    bool mayReplaceVaultWith(const QString &folder) const;

    Workbench &m_workbench;
    LeaveVaultConfirmation m_confirmLeavingVault;
    HealthCheckRunner m_runHealthCheck;
};

} // namespace sarvinel
