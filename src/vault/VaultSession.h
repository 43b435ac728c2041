#pragma once

#include "index/VaultIndex.h"
#include "model/CardKinds.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace sarvinel {

// What is known about the vault folder on disk.
struct VaultStatus {
    // The folder as the caller gave it; absent while no vault is open.
    std::optional<QString> url;
    bool isReadable = false;
    bool hasCardsDirectory = false;
    int markdownFileCount = 0;
    int topLevelDirectoryCount = 0;
    int topLevelFileCount = 0;
    // Readable, but the folder or its cards folder takes no new files (a
    // read-only mount, missing permissions): no change can be saved.
    bool isReadOnly = false;

    static const VaultStatus &empty();
    // Only the URL decides; the flags and counts do not.
    bool hasVault() const { return url.has_value(); }

    bool operator==(const VaultStatus &) const = default;
};

// One load of a vault: its status and its index.
struct VaultProjectionSnapshot {
    VaultStatus status;
    VaultIndex index;
    // Why the vault could not be loaded, as a sentence for the user; absent
    // when it loaded. A failed load has no cards, yet is no empty vault.
    std::optional<QString> loadError;

    bool operator==(const VaultProjectionSnapshot &) const = default;
};

// The one load request whose result may still be applied; each new
// request retires every earlier one.
struct VaultReloadGeneration {
    std::optional<QUuid> currentRequestID;

    // Stores a new request id and returns it.
    QUuid beginRequest();
    // False for every id while no request is stored.
    bool isCurrentReloadRequest(const QUuid &requestID) const;

    bool operator==(const VaultReloadGeneration &) const = default;
};

// The number of files below `folderURL` whose extension is "md" in any case,
// at any depth, hidden entries skipped; no folder is excluded by name, and
// the extension alone decides (a folder "x.md" counts). 0 when the folder
// cannot be listed.
int countMarkdownFiles(const QString &folderURL);

// Inspects `folderURL` and reports it as `vaultURL`. Without a count, the
// Markdown files of the card folder (the "cards" folder when there is one,
// else the whole vault) are counted on disk. Blocks; never fails.
VaultStatus makeVaultStatus(const QString &folderURL, const QString &vaultURL,
    std::optional<int> markdownFileCount = std::nullopt);

// Loads a vault under one coordinated read: the index, and the status
// whose Markdown count is the number of the index's card document files.
// When the load fails: the empty index, a status counted on disk and the
// error. Blocks; never throws.
VaultProjectionSnapshot loadVaultProjectionSnapshot(const QString &vaultURL);

// The placed card that anchors placement when nothing is selected: the
// first with a valid address, else the first card, else none.
std::optional<QString> preferredInitialCardID(const QList<ZettelCard> &cards);

// The settings key that remembers the last vault folder.
inline constexpr char rememberedVaultSettingsKey[] = "rememberedVaultBookmark";

// Remembers `folderURL` as the vault to open at the next start.
void rememberVaultFolder(const QString &folderURL);
// The remembered vault folder, when one is stored and still names a
// folder. A stored value that is not data is ignored and left in place;
// data that no longer names a folder is removed.
std::optional<QString> restoreRememberedVault();

} // namespace sarvinel
