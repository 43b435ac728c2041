#include "vault/health/VaultHealthCheck.h"

#include "index/VaultIndexLoading.h"
#include "platform/FileError.h"
#include "vault/VaultSession.h"
#include "vault/health/VaultBibliographyHealth.h"
#include "vault/health/VaultDerivedStateHealth.h"
#include "vault/health/VaultDiagnosticHealth.h"
#include "vault/health/VaultStructureHealth.h"

#include <QCoreApplication>

namespace sarvinel {

VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt)
{
    const VaultStatus status = makeVaultStatus(vaultURL, vaultURL);
    VaultIndex index;
    std::optional<QString> loadError;
    try {
        index = loadWorkingVaultIndex(vaultURL);
    } catch (const FileError &error) {
        loadError = error.description();
    }

    VaultHealthReport report{QUuid::createUuid(), vaultURL, checkedAt, {}};
    report.sections.append(checkVaultStructureHealth(status, vaultURL));
    report.sections.append(checkSynchronizationHealth(vaultURL));
    report.sections.append(checkIdentityHealth(index.diagnostics()));
    report.sections.append(checkReferenceHealth(index.diagnostics()));
    report.sections.append(checkBibliographyHealth(index, vaultURL));
    VaultHealthSection derivedState = checkDerivedStateHealth(index, vaultURL);
    if (loadError) {
        // The sections above ran on no cards; this says why, in place of the
        // item that confirms the rebuilt index.
        derivedState.items.first() = VaultHealthCheckItem::make(VaultHealthCheckItem::Status::error,
            QCoreApplication::translate("VaultHealthCheck", "Working index could not be rebuilt"), *loadError,
            vaultURL);
    }
    report.sections.append(derivedState);
    return report;
}

} // namespace sarvinel
