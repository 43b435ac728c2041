#pragma once

#include "vault/health/FileCloudStateProvider.h"
#include "vault/health/VaultHealthIndexFacts.h"
#include "vault/health/VaultHealthInputs.h"
#include "vault/health/VaultHealthReport.h"
#include "vault/health/VaultStructureHealth.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace sarvinel {

// What a health check run reads through the vault session and the index.
struct VaultHealthServices {
    // The vault's status with its Markdown files counted on disk.
    std::function<VaultHealthStatusFacts(const QString &vaultURL)> inspectStatus;
    // A fresh working index of the vault folder (the empty index when the
    // folder cannot be read); never the workbench's own index.
    std::function<VaultHealthIndexFacts(const QString &vaultURL)> loadWorkingIndex;
    // The hand-off's own strict manifest decoding by default.
    PendingManifestDecoder decodePendingManifest = decodePendingManifestNoteFileNames;
    VaultHealthFileAccess files = VaultHealthFileAccess::standard();
    // One provider per run; the local provider when unset.
    std::function<std::unique_ptr<FileCloudStateProvider>()> makeCloudStateProvider;
};

// The full, read-only check of an open vault: its status and working index
// are computed once, then the six sections run in order. Blocks on the file
// system, so never call it on the main thread. Throws nothing: every
// problem becomes an item.
VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt,
                                      const VaultHealthServices &services);

} // namespace sarvinel
