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
    VaultIndex index;
    std::optional<QString> loadError;
    try {
        index = loadWorkingVaultIndex(vaultURL);
    } catch (const FileError &error) {
        loadError = error.description();
    }

    // One walk of the vault serves the count of its Markdown files, the
    // structure and the synchronization sections. It is made after the
    // load, so that its list of paths is not held beside the load's work.
    const VaultFolderWalk walk = VaultFolderWalk::of(vaultURL);
    const VaultStatus status = makeVaultStatus(vaultURL, vaultURL, walk.markdownFileCount());
    LocalFileCloudStateProvider provider(walk);

    VaultHealthReport report{QUuid::createUuid(), vaultURL, checkedAt, {}};
    report.sections.append(checkVaultStructureHealth(status, vaultURL, walk));
    report.sections.append(checkSynchronizationHealth(vaultURL, walk, provider));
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
