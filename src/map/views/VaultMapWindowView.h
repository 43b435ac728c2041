#pragma once

#include "map/VaultMapSession.h"
#include "map/views/VaultMapWorkspaceView.h"
#include "workbench/SecondaryWindowVaultSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace sarvinel {

class EmptyVaultView;
class VaultNotLoadedView;

// The single "Vault Map" window: the map workspace while the shared session
// holds a vault, else the "No Vault Open" placeholder whose Open Vault
// button chooses a folder for the map. Shown without a vault, it loads the
// vault its source restores (the launch vault, else the remembered one).
// All loading is the session's, the folder dialog and the remembering the
// source's; the window reads no vault file. Closing it discards the workspace, so the
// next showing starts afresh on the origin.
class VaultMapWindowView final : public QWidget {
    Q_OBJECT

public:
    VaultMapWindowView(SecondaryWindowVaultSource vaultSource, VaultMapSession &session, QWidget *parent = nullptr);

    // Loads the vault the source restores while the session holds none;
    // run whenever the window is shown.
    void restoreVaultIfNeeded();
    // The placeholder's action: choose a folder, load it into the map and
    // remember it for the next start.
    void openVault();

    // The workspace while a vault is shown; nullptr otherwise.
    VaultMapWorkspaceView *workspaceView() const { return m_workspace; }
    EmptyVaultView *emptyVaultView() const { return m_emptyVault; }
    VaultNotLoadedView *loadErrorView() const { return m_loadError; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showContent();

    SecondaryWindowVaultSource m_vaultSource;
    VaultMapSession &m_session;
    QStackedLayout *m_layout = nullptr;
    EmptyVaultView *m_emptyVault = nullptr;
    VaultNotLoadedView *m_loadError = nullptr;
    QPointer<VaultMapWorkspaceView> m_workspace;
};

} // namespace sarvinel
