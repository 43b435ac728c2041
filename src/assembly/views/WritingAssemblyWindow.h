#pragma once

#include "workbench/WritingAssemblyWindowParts.h"

#include <QMainWindow>
#include <QSizeF>
#include <QString>

#include <optional>

class QStackedWidget;

namespace sarvinel {

class WritingAssemblySaveFailureBar;
class WritingAssemblySession;
class VaultNotLoadedView;
class WritingAssemblyWorkspaceView;

// The size of the canvas the window gives its workspace.
inline constexpr QSizeF writingAssemblyCanvasSize{2400, 1800};

// The "Writing Assembly" window: the workspace of the session's vault, the
// no-vault placeholder with its own open panel, or, for a vault that could
// not be loaded, the sentence that says why (never its boards with every
// card missing); above them, while the boards could not be saved, why.
// When it is shown while the session has no vault it opens the one its
// vault source restores (the launch vault, or else the remembered one) by
// itself. Its panels, commands and settings are handed in.
class WritingAssemblyWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 720;

    WritingAssemblyWindow(WritingAssemblyWindowParts parts, WritingAssemblySession &session,
                          QSizeF canvasSize = writingAssemblyCanvasSize, QWidget *parent = nullptr);
    ~WritingAssemblyWindow() override;

    // Asks for a folder, opens it in the session and remembers it.
    void openVault();
    // Opens the vault the source restores unless the session has one.
    void restoreVaultOnAppear();

    // The workspace, once the session has a vault; nullptr before.
    WritingAssemblyWorkspaceView *workspace() const { return m_workspace; }
    // The page that says why the session's vault could not be loaded.
    VaultNotLoadedView *loadErrorView() const { return m_loadError; }
    // The bar that says the boards could not be saved (hidden while they are).
    WritingAssemblySaveFailureBar *saveFailureBar() const { return m_saveFailure; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateContent();

    WritingAssemblyWindowParts m_parts;
    WritingAssemblySession &m_session;
    QSizeF m_canvasSize;
    WritingAssemblySaveFailureBar *m_saveFailure = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_placeholder = nullptr;
    VaultNotLoadedView *m_loadError = nullptr;
    WritingAssemblyWorkspaceView *m_workspace = nullptr;
};

} // namespace sarvinel
