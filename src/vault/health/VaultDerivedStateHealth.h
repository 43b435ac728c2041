#pragma once

#include "index/VaultIndex.h"
#include "vault/health/VaultHealthFileAccess.h"
#include "vault/health/VaultHealthReport.h"

namespace sarvinel {

// Confirms the fresh working index and checks the saved Writing Assembly
// references against the vault's placed cards.
VaultHealthSection checkDerivedStateHealth(const VaultIndex &index, const QString &vaultURL,
                                           const VaultHealthFileAccess &files = VaultHealthFileAccess::standard());

} // namespace sarvinel
