#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QDateTime>
#include <QString>

namespace sarvinel {

// The full, read-only check of an open vault: a fresh working index of its
// own and one walk of the vault folder (from which its status counts the
// Markdown files on disk) are made once, then the six sections run in
// order. The workbench's index is neither
// consulted nor replaced, and no vault file is written. Blocks on the file
// system, so never call it on the main thread. Throws nothing: every
// problem becomes an item.
VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt);

} // namespace sarvinel
