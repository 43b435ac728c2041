#pragma once

#include "index/VaultIndex.h"

#include <QString>

#include <optional>

namespace sarvinel {

// Where the time of one load went, in milliseconds; filled on request for
// the load benchmark. Card files are read and parsed together on several
// threads while one of them reads the bibliography and the Index entries:
// that stage's time is split between `reading` (which also holds listing
// the files), `parsing`, `bibliography` and `indexEntries` by the time the
// threads spent in each.
struct VaultLoadTimings {
    double reading = 0;
    double parsing = 0;
    double bibliography = 0;
    double indexEntries = 0;
    double build = 0;
};

// The file URL `url` re-expressed under `vaultURL` when it lies under
// `scanRoot` (compared by standardised path components; the root may be
// the whole path); any other URL unchanged.
QString rebasedFileURL(const QString &url, const QString &scanRoot, const QString &vaultURL);

// Reads the vault at `scanRoot` (a folder the caller already holds a
// coordinated read of) into an index whose file URLs lie under `vaultURL`:
// every card file becomes a card of its kind or a parse diagnostic, and
// the bibliography, the Index entries and the pending-source hand-off are
// read. Never throws; blocks while it reads, so it runs off the main
// thread. Card files are read and parsed on several threads; the result
// is the same as a serial load.
VaultIndex loadVaultIndex(const QString &scanRoot, const QString &vaultURL, VaultLoadTimings *timings = nullptr);

// Why a vault folder cannot be loaded at all: it is missing, is not a
// folder, or may not be read. None for a readable folder. Every window that
// loads a vault shows this sentence rather than a vault without cards.
std::optional<QString> vaultFolderAccessError(const QString &vaultURL);

// The same under a coordinated read of the vault folder of its own. Throws
// FileError when the read cannot be coordinated: a vault that could not be
// read must not look like a vault without cards.
VaultIndex loadWorkingVaultIndex(const QString &vaultURL);

} // namespace sarvinel
