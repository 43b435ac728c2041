#include "vault/health/VaultHealthCheck.h"

#include "vault/health/VaultBibliographyHealth.h"
#include "vault/health/VaultDerivedStateHealth.h"
#include "vault/health/VaultDiagnosticHealth.h"

namespace sarvinel {

VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt,
                                      const VaultHealthServices &services)
{
    Q_ASSERT(services.inspectStatus && services.loadWorkingIndex);
    const VaultHealthStatusFacts status = services.inspectStatus(vaultURL);
    const VaultHealthIndexFacts index = services.loadWorkingIndex(vaultURL);
    std::unique_ptr<FileCloudStateProvider> provider = services.makeCloudStateProvider
        ? services.makeCloudStateProvider()
        : std::make_unique<LocalFileCloudStateProvider>();

    VaultHealthReport report{QUuid::createUuid(), vaultURL, checkedAt, {}};
    report.sections.append(checkVaultStructureHealth(status, vaultURL));
    report.sections.append(checkSynchronizationHealth(vaultURL, *provider));
    report.sections.append(checkIdentityHealth(index.diagnostics));
    report.sections.append(checkReferenceHealth(index.diagnostics));
    report.sections.append(checkBibliographyHealth(index, vaultURL, services.files, services.decodePendingManifest));
    report.sections.append(checkDerivedStateHealth(index, vaultURL, services.files));
    return report;
}

} // namespace sarvinel
