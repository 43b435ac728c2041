#include "app/DuduradiduzaApp.h"

#include "app/CaretBlinkTimeout.h"
#include "app/LaunchVault.h"
#include "app/UnsavedWorkGuard.h"
#include "app/ApplicationCommandRouting.h"
#include "app/ApplicationMenus.h"
#include "app/WorkbenchKeyEventBridge.h"
#include "app/WindowPlacement.h"
#include "app/WindowRegistry.h"
#include "app/WorkbenchWindow.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyWindow.h"
#include "map/VaultMapSession.h"
#include "map/views/VaultMapWindowView.h"
#include "ui/DefaultColormapWindows.h"
#include "ui/ReadablePlaceholders.h"
#include "ui/FocusRingOverlay.h"

#include <QImageReader>
#include <QMainWindow>

namespace sarvinel {

namespace {

std::optional<StartedVaultLoad> launchVaultLoad(
    const std::optional<QString> &launchVault, std::optional<StartedVaultLoad> started)
{
    if (!launchVault)
        return std::nullopt;
    if (started && started->folderURL == *launchVault)
        return started;
    return startVaultLoad(*launchVault);
}

} // namespace

DuduradiduzaApp::DuduradiduzaApp(std::optional<StartedVaultLoad> startedLaunchLoad)
    : m_launchVault(launchVaultURL())
    , m_launchVaultLoad(launchVaultLoad(m_launchVault, std::move(startedLaunchLoad)))
    , m_sessions(std::make_unique<SecondaryWindowSessions>(WritingAssemblySession::shared(), VaultMapSession::shared()))
    , m_menus(std::make_unique<ApplicationMenus>())
    , m_caretBlinkTimeout(std::make_unique<CaretBlinkTimeout>())
{
    // Window tabbing does not exist on this platform.
    WorkbenchKeyEventBridge::shared().installKeyEventMonitor();
    FocusRingOverlay::install();
    DefaultColormapWindows::install();
    ReadablePlaceholders::install();
    registerSecondaryWindows();
    connectOpenRequests();
    // However the program ends (the last window closed, a quit, a
    // termination signal), boards whose save failed are tried once more
    // and queued saves are written before it does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &WritingAssemblySession::shared(),
        [] { WritingAssemblySession::shared().finishSaving(); });
    // Qt refuses to decode images above 128 MB of pixels by default, which
    // rules out ordinary photos of a modern camera; the previews of a card
    // read only files of a bounded size anyway.
    QImageReader::setAllocationLimit(1024);
}

DuduradiduzaApp::~DuduradiduzaApp()
{
    delete m_mainWindow.data();
    WindowRegistry::shared().setWindowPreparer({});
}

void DuduradiduzaApp::registerSecondaryWindows()
{
    WindowRegistry &registry = WindowRegistry::shared();
    // Every window carries the menus, so that they and their shortcuts
    // work there too, also once the workbench is closed; each window opens
    // within the screen's available area.
    registry.setWindowPreparer([menus = m_menus.get()](QWidget *window) {
        menus->prepareWindow(window);
        new WindowPlacement(window);
        UnsavedWorkGuard::shared().watchWindow(window);
    });
    registry.registerWindow(QString::fromLatin1(writingAssemblyWindowID),
        [this] {
            m_sessions->followWritingAssembly();
            return new WritingAssemblyWindow(makeWritingAssemblyWindowParts(WritingAssemblySession::shared(),
                                                 m_launchVault, std::make_unique<FileDialogWritingAssemblyPanels>()),
                WritingAssemblySession::shared());
        });
    registry.registerWindow(QString::fromLatin1(vaultMapWindowID), [this] {
        m_sessions->followVaultMap();
        return new VaultMapWindowView(
            rememberingVaultSource(m_launchVault, chooseVaultMapFolder), VaultMapSession::shared());
    });
}

void DuduradiduzaApp::connectOpenRequests()
{
    QObject::connect(&WritingAssemblySession::shared(), &WritingAssemblySession::openCardRequested,
        &WritingAssemblySession::shared(), [this](const QString &zettelID) {
            if (!m_mainWindow)
                return;
            m_mainWindow->workbench().state().openCardLinkTarget(zettelID);
            bringMainWindowForward();
        });
    QObject::connect(&VaultMapSession::shared(), &VaultMapSession::openNodeRequested, &VaultMapSession::shared(),
        [this](const VaultMapNodeID &nodeID) {
            if (!m_mainWindow)
                return;
            m_mainWindow->workbench().state().openVaultMapNode(nodeID);
            bringMainWindowForward();
        });
}

void DuduradiduzaApp::bringMainWindowForward()
{
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

WorkbenchWindow *DuduradiduzaApp::showMainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = new WorkbenchWindow(m_launchVault, m_sessions.get());
        if (m_launchVaultLoad) {
            m_mainWindow->workbench().adoptStartedLoad(std::move(*m_launchVaultLoad));
            m_launchVaultLoad.reset();
        }
        UnsavedWorkGuard::shared().watchWindow(m_mainWindow);
        m_menus->installMenus(m_mainWindow->menuBar());
        // The window's minimum size sits on its content, below the menu
        // and tool bars.
        new WindowPlacement(m_mainWindow, m_mainWindow->centralWidget(),
            QString::fromLatin1(workbenchWindowGeometryName));
    }
    m_mainWindow->show();
    return m_mainWindow.data();
}

} // namespace sarvinel
