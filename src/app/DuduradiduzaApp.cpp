#include "app/DuduradiduzaApp.h"

#include "app/LaunchVault.h"
#include "app/WorkbenchKeyEventBridge.h"
#include "app/WindowRegistry.h"
#include "app/WorkbenchWindow.h"

#include <QMainWindow>

namespace sarvinel {

namespace {

// Placeholder content of a window whose views have not been built yet.
QMainWindow *makeTitledWindow(const QString &title)
{
    auto *window = new QMainWindow;
    window->setWindowTitle(title);
    window->resize(900, 600);
    return window;
}

} // namespace

DuduradiduzaApp::DuduradiduzaApp()
    : m_launchVault(launchVaultURL())
{
    // Window tabbing does not exist on this platform.
    WorkbenchKeyEventBridge::shared().installKeyEventMonitor();
    registerSecondaryWindows();
}

DuduradiduzaApp::~DuduradiduzaApp()
{
    delete m_mainWindow.data();
}

void DuduradiduzaApp::registerSecondaryWindows()
{
    WindowRegistry &registry = WindowRegistry::shared();
    registry.registerWindow(QString::fromLatin1(writingAssemblyWindowID),
        [] { return makeTitledWindow(QStringLiteral("Writing Assembly")); });
    registry.registerWindow(QString::fromLatin1(vaultMapWindowID),
        [] { return makeTitledWindow(QStringLiteral("Vault Map")); });
}

WorkbenchWindow *DuduradiduzaApp::showMainWindow()
{
    if (!m_mainWindow)
        m_mainWindow = new WorkbenchWindow(m_launchVault);
    m_mainWindow->show();
    return m_mainWindow.data();
}

} // namespace sarvinel
