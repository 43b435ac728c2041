#include "vault/health/VaultHealthCheck.h"

#include "index/VaultIndexLoading.h"
#include "vault/VaultSession.h"
#include "vault/health/VaultBibliographyHealth.h"
#include "vault/health/VaultDerivedStateHealth.h"
#include "vault/health/VaultDiagnosticHealth.h"
#include "vault/health/VaultStructureHealth.h"

namespace sarvinel {

VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt)
{
    const VaultStatus status = makeVaultStatus(vaultURL, vaultURL);
    const VaultIndex index = loadWorkingVaultIndex(vaultURL);

    VaultHealthReport report{QUuid::createUuid(), vaultURL, checkedAt, {}};
    report.sections.append(checkVaultStructureHealth(status, vaultURL));
    report.sections.append(checkSynchronizationHealth(vaultURL));
    report.sections.append(checkIdentityHealth(index.diagnostics()));
    report.sections.append(checkReferenceHealth(index.diagnostics()));
    report.sections.append(checkBibliographyHealth(index, vaultURL));
    report.sections.append(checkDerivedStateHealth(index, vaultURL));
    return report;
}

} // namespace sarvinel
