#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QDateTime>
#include <QString>

namespace sarvinel {

// The full, read-only check of an open vault: its status (Markdown files
// counted on disk) and a fresh working index of its own are computed once,
// then the six sections run in order. The workbench's index is neither
// consulted nor replaced, and no vault file is written. Blocks on the file
// system, so never call it on the main thread. Throws nothing: every
// problem becomes an item.
VaultHealthReport runVaultHealthCheck(const QString &vaultURL, const QDateTime &checkedAt);

} // namespace sarvinel
