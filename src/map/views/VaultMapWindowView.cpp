#include "map/views/VaultMapWindowView.h"

#include "map/views/VaultMapWorkspaceView.h"
#include "ui/VaultPlaceholderViews.h"
#include "ui/WindowOwnKeys.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QStackedLayout>

namespace sarvinel {

namespace {

// The window is a plain widget, which tools would be told is a filler;
// it is a window (a frame) like the program's other windows.
QAccessibleInterface *mapWindowFactory(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<VaultMapWindowView *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

VaultMapWindowView::VaultMapWindowView(SecondaryWindowVaultSource vaultSource, VaultMapSession &session, QWidget *parent)
    : QWidget(parent)
    , m_vaultSource(std::move(vaultSource))
    , m_session(session)
{
    setWindowTitle(tr("Vault Map"));
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(mapWindowFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setMinimumSize(760, 760);
    // The workspace and its Open Card action come and go with the vault
    // shown; its key is the window's all the while.
    setWindowOwnKeys(this, {VaultMapWorkspaceView::openCardKey()});
    resize(980, 860);
    m_layout = new QStackedLayout(this);
    m_emptyVault = new EmptyVaultView([this] { openVault(); }, this);
    m_emptyVault->setObjectName(QStringLiteral("vaultMap.noVaultOpen"));
    m_layout->addWidget(m_emptyVault);
    m_loadError = new VaultNotLoadedView(QString(), this);
    m_loadError->setObjectName(QStringLiteral("vaultMap.loadError"));
    m_layout->addWidget(m_loadError);
    // A vault is set field by field; the workspace is built once all of
    // them are in place, so it starts with the new model.
    connect(&m_session, &VaultMapSession::vaultPublished, this, &VaultMapWindowView::showContent);
    // A cleared error comes with a vault, which `vaultPublished` shows.
    connect(&m_session, &VaultMapSession::loadErrorChanged, this, [this] {
        if (m_session.loadError())
            showContent();
    });
    showContent();
}

void VaultMapWindowView::showContent()
{
    // A vault that could not be read is not shown as a map without cards.
    if (const std::optional<QString> &error = m_session.loadError()) {
        m_loadError->setDescription(*error);
        m_layout->setCurrentWidget(m_loadError);
        return;
    }
    if (!m_session.vaultURL()) {
        m_layout->setCurrentWidget(m_emptyVault);
        return;
    }
    if (!m_workspace) {
        m_workspace = new VaultMapWorkspaceView(m_session, this);
        m_layout->addWidget(m_workspace);
    }
    m_layout->setCurrentWidget(m_workspace);
}

void VaultMapWindowView::restoreVaultIfNeeded()
{
    if (m_session.vaultURL())
        return;
    if (const std::optional<QString> vaultURL = m_vaultSource.vaultToRestore())
        m_session.load(*vaultURL);
}

void VaultMapWindowView::openVault()
{
    const std::optional<QString> folder = m_vaultSource.chooseFolder(this);
    if (!folder)
        return;
    m_session.load(*folder);
    m_vaultSource.remember(*folder);
}

void VaultMapWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showContent();
    restoreVaultIfNeeded();
}

void VaultMapWindowView::closeEvent(QCloseEvent *event)
{
    // The window is only hidden and shown again later; its map must start
    // afresh then, as a newly opened window would.
    if (m_workspace) {
        m_layout->removeWidget(m_workspace);
        m_workspace->deleteLater();
        m_workspace = nullptr;
    }
    m_layout->setCurrentWidget(m_emptyVault);
    QWidget::closeEvent(event);
}

} // namespace sarvinel
