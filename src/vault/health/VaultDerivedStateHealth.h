#pragma once

#include "vault/health/VaultHealthInputs.h"
#include "vault/health/VaultHealthReport.h"

namespace sarvinel {

// Confirms the fresh working index and checks the saved Writing Assembly
// references against the vault's placed cards.
VaultHealthSection checkDerivedStateHealth(const VaultHealthIndexFacts &index, const QString &vaultURL,
                                           const VaultHealthFileAccess &files);

} // namespace sarvinel
