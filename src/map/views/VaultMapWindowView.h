#pragma once

#include "map/VaultMapSession.h"
#include "map/views/VaultMapWorkspaceView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace sarvinel {

class EmptyVaultView;
class VaultNotLoadedView;

// The single "Vault Map" window: the map workspace while the shared session
// holds a vault, else the "No Vault Open" placeholder whose Open Vault
// button chooses a folder for the map. Shown without a vault, it loads the
// launch vault, else the remembered one. All loading is the session's; the
// window reads no vault file. Closing it discards the workspace, so the
// next showing starts afresh on the origin.
class VaultMapWindowView final : public QWidget {
    Q_OBJECT

public:
    // Asks the user for a vault folder; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(QWidget *parent)>;

    VaultMapWindowView(std::optional<QString> initialVaultURL, VaultMapSession &session, QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // Loads the launch vault, else the remembered vault, while the session
    // holds none; run whenever the window is shown.
    void restoreVaultIfNeeded();
    // The placeholder's action: choose a folder, load it into the map and
    // remember it for the next start.
    void openVault();

    // The workspace while a vault is shown; nullptr otherwise.
    VaultMapWorkspaceView *workspaceView() const { return m_workspace; }
    EmptyVaultView *emptyVaultView() const { return m_emptyVault; }
    VaultNotLoadedView *loadErrorView() const { return m_loadError; }

    // The standard folder dialog: folders only, new folders allowed.
    static std::optional<QString> chooseVaultFolder(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showContent();

    std::optional<QString> m_initialVaultURL;
    VaultMapSession &m_session;
    FolderChooser m_chooseFolder = chooseVaultFolder;
    QStackedLayout *m_layout = nullptr;
    EmptyVaultView *m_emptyVault = nullptr;
    VaultNotLoadedView *m_loadError = nullptr;
    QPointer<VaultMapWorkspaceView> m_workspace;
};

} // namespace sarvinel
