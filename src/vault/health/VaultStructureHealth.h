#pragma once

#include "vault/VaultSession.h"
#include "vault/health/FileCloudStateProvider.h"
#include "vault/health/VaultFolderWalk.h"
#include "vault/health/VaultHealthReport.h"

namespace sarvinel {

// Readability, the cards folder and the number of Markdown files: always
// these three items, from the status's flags and its Markdown count, which
// the runner has counted on disk. Then a warning for each card file below
// the cards folder that is a symbolic link, which no load reads.
VaultHealthSection checkVaultStructureHealth(
    const VaultStatus &status, const QString &vaultURL, const VaultFolderWalk &walk);
// The same after a walk of its own.
VaultHealthSection checkVaultStructureHealth(const VaultStatus &status, const QString &vaultURL);

// Reports unresolved versions, transfer errors and files that are not on
// this computer among the visible files of the vault's walk.
VaultHealthSection checkSynchronizationHealth(
    const QString &vaultURL, const VaultFolderWalk &walk, FileCloudStateProvider &provider);
// The same after a walk of its own.
VaultHealthSection checkSynchronizationHealth(const QString &vaultURL, FileCloudStateProvider &provider);
// The same with the provider for local folders.
VaultHealthSection checkSynchronizationHealth(const QString &vaultURL);

} // namespace sarvinel
