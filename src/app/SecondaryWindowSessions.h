#pragma once

#include "index/VaultIndex.h"
#include "workbench/WorkbenchSessions.h"

#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

class VaultMapSession;
class WritingAssemblySession;

// Hands the workbench's open vault to the Writing Assembly and Vault Map
// sessions. A session starts following once its window is first asked for:
// until then only the latest publication is kept (the index is shared, so
// keeping it costs nothing), because laying out every board and building
// the map's display model after each save would slow every edit for a
// window nobody has opened. `followWritingAssembly` and `followVaultMap`
// hand over what was kept and forward every later publication at once.
class SecondaryWindowSessions final : public WorkbenchSessions {
public:
    SecondaryWindowSessions(WritingAssemblySession &writingAssembly, VaultMapSession &vaultMap);

    void setWritingAssemblyVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<QString> &loadError) override;
    void setVaultMapVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<QString> &loadError) override;
    void setVaultMapPinnedCardIDs(const QList<QString> &cardIDs) override;
    void catchUpVaultMap(const QString &vaultURL, const VaultIndex &index) override;

    void followWritingAssembly();
    void followVaultMap();

private:
    struct Publication {
        QString vaultURL;
        VaultIndex index;
        std::optional<QString> loadError;
    };

    WritingAssemblySession &m_writingAssembly;
    VaultMapSession &m_vaultMap;
    bool m_followingWritingAssembly = false;
    bool m_followingVaultMap = false;
    std::optional<Publication> m_keptWritingAssemblyVault;
    std::optional<Publication> m_keptVaultMapVault;
    QList<QString> m_vaultMapPins;
};

} // namespace sarvinel
