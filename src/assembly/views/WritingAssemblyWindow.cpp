/*
 * Shows one of three pages beneath the save failure bar: the placeholder without a vault, the
 * error page when there is a load error, and otherwise the workspace. updateContent chooses from
 * the session's state, once at construction and again when the vault or the load error changes.
 * Vaults are loaded by restoreVaultOnAppear when the window is shown and by openVault when the
 * placeholder asks; neither switches the page itself, which is left to the session's signals.
 */
#include "assembly/views/WritingAssemblyWindow.h"

#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblySaveFailureBar.h"
#include "assembly/views/WritingAssemblyWorkspaceView.h"
#include "ui/VaultPlaceholderViews.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace sarvinel {

WritingAssemblyWindow::WritingAssemblyWindow(WritingAssemblyWindowParts parts, WritingAssemblySession &session,
                                             QSizeF canvasSize, QWidget *parent)
    : QMainWindow(parent)
    , m_parts(std::move(parts))
    , m_session(session)
    , m_canvasSize(canvasSize)
{
    // Goes through the member, since the parameter has already been moved from.
    m_parts.exportCommands->setDialogParent(this);
    setObjectName(QStringLiteral("writingAssembly.window"));
    setWindowTitle(tr("Writing Assembly"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(1280, 800);
    // The save failure bar stands above whatever page shows.
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_saveFailure = new WritingAssemblySaveFailureBar(m_session, content);
    column->addWidget(m_saveFailure);
    m_stack = new QStackedWidget(content);
    column->addWidget(m_stack, 1);
    m_placeholder = new EmptyVaultView([this] { openVault(); }, m_stack);
    m_stack->addWidget(m_placeholder);
    m_loadError = new VaultNotLoadedView(QString(), m_stack);
    m_loadError->setObjectName(QStringLiteral("writingAssembly.loadError"));
    m_stack->addWidget(m_loadError);
    setCentralWidget(content);
    connect(&m_session, &WritingAssemblySession::vaultURLChanged, this, &WritingAssemblyWindow::updateContent);
    connect(&m_session, &WritingAssemblySession::loadErrorChanged, this, &WritingAssemblyWindow::updateContent);
    updateContent();
}

WritingAssemblyWindow::~WritingAssemblyWindow()
{
    // The workspace uses the export commands and settings of the parts,
    // which go before the window's children do.
    delete m_workspace;
}

void WritingAssemblyWindow::updateContent()
{
    // Tested before the error, so without a vault the placeholder shows even if a load error is
    // set.
    if (!m_session.vaultURL()) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    if (const std::optional<QString> &error = m_session.loadError()) {
        m_loadError->setDescription(*error);
        m_stack->setCurrentWidget(m_loadError);
        return;
    }
    // Built the first time a vault is there without an error, then kept in the stack and reused
    // for later vaults.
    if (!m_workspace) {
        m_workspace = new WritingAssemblyWorkspaceView(
            m_session, m_canvasSize, *m_parts.exportCommands, *m_parts.layoutSettings, m_stack);
        m_stack->addWidget(m_workspace);
    }
    m_stack->setCurrentWidget(m_workspace);
    // The placeholder's title is only for the empty window.
    setWindowTitle(tr("Writing Assembly"));
}

void WritingAssemblyWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    restoreVaultOnAppear();
}

void WritingAssemblyWindow::restoreVaultOnAppear()
{
    // A window can be shown more than once, so a vault already in the session is left as it is.
    if (m_session.vaultURL())
        return;
    if (const std::optional<QString> candidate = m_parts.vaultSource.vaultToRestore())
        m_session.load(*candidate);
}

void WritingAssemblyWindow::openVault()
{
    const std::optional<QString> folder = m_parts.vaultSource.chooseFolder(this);
    // No folder chosen: the session and the remembered folder stay unchanged.
    if (!folder)
        return;
    m_session.load(*folder);
    // Only a chosen folder is remembered; a restored one came from this same source.
    m_parts.vaultSource.remember(*folder);
}

} // namespace sarvinel
