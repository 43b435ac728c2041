#pragma once

#include "vault/health/FileCloudStateProvider.h"
#include "vault/health/VaultHealthReport.h"

namespace sarvinel {

// What the structure check reads of the vault's status, counted on disk.
struct VaultHealthStatusFacts {
    bool isReadable = false;
    bool hasCardsDirectory = false;
    qsizetype markdownFileCount = 0;

    bool operator==(const VaultHealthStatusFacts &) const = default;
};

// Readability, the cards folder and the number of Markdown files: always three items.
VaultHealthSection checkVaultStructureHealth(const VaultHealthStatusFacts &status, const QString &vaultURL);

// Walks the visible files below the vault folder and reports unresolved
// versions, transfer errors and files that are not on this computer.
VaultHealthSection checkSynchronizationHealth(const QString &vaultURL, FileCloudStateProvider &provider);
// The same with the provider for local folders.
VaultHealthSection checkSynchronizationHealth(const QString &vaultURL);

} // namespace sarvinel
