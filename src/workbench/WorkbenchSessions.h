#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

class VaultIndex;

// Where the workbench publishes its open vault for the Writing Assembly and
// Vault Map windows. The application connects it to the two process-wide
// sessions; a workbench made without one (a test, or before those windows
// exist) publishes to nobody. All calls come on the main thread.
class WorkbenchSessions {
public:
    virtual ~WorkbenchSessions() = default;

    // The Writing Assembly's vault and index, and why the vault could not be
    // loaded (then the index is empty and the window says so).
    virtual void setWritingAssemblyVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<QString> &loadError) = 0;
    // The Vault Map's vault and index; the map builds its display model from
    // the index's placed cards. A load error as above.
    virtual void setVaultMapVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<QString> &loadError) = 0;
    // The map keeps the ids that belong to cards of its current index.
    virtual void setVaultMapPinnedCardIDs(const QList<QString> &cardIDs) = 0;
    // The workbench's index as it is now, just before the map is asked to
    // focus a card: saves and new cards reach the map otherwise only with
    // the next refresh. Passed on only where the map holds another index.
    virtual void catchUpVaultMap(const QString &vaultURL, const VaultIndex &index) = 0;
};

// Publishes to nobody.
class NoWorkbenchSessions final : public WorkbenchSessions {
public:
    void setWritingAssemblyVault(const QString &, const VaultIndex &, const std::optional<QString> &) override {}
    void setVaultMapVault(const QString &, const VaultIndex &, const std::optional<QString> &) override {}
    void setVaultMapPinnedCardIDs(const QList<QString> &) override {}
    void catchUpVaultMap(const QString &, const VaultIndex &) override {}
};

} // namespace sarvinel
