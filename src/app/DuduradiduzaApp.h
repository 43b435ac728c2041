#pragma once

#include "app/SecondaryWindowSessions.h"
#include "workbench/VaultLoading.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace sarvinel {

class ApplicationMenus;
class CaretBlinkTimeout;
class WorkbenchWindow;

// The application: sets up the process-wide facilities, declares the three
// windows (the workbench, "Writing Assembly" and "Vault Map") and shows the
// workbench. The launch vault comes from "--vault".
class DuduradiduzaApp final {
public:
    // `startedLaunchLoad` is the launch vault's load started before the
    // application object existed (startLaunchVaultLoadEarly), taken over
    // when it is of the launch vault; otherwise the load starts here.
    explicit DuduradiduzaApp(std::optional<StartedVaultLoad> startedLaunchLoad = std::nullopt);
    ~DuduradiduzaApp();

    // Builds and shows the workbench window; returns it. Closing the window
    // deletes it; a later call builds a new one.
    WorkbenchWindow *showMainWindow();

private:
    void registerSecondaryWindows();
    // The Writing Assembly and the Vault Map ask the main window to open a
    // card; it selects the card and comes to the front.
    void connectOpenRequests();
    void bringMainWindowForward();

    std::optional<QString> m_launchVault;
    // The launch vault starts loading before anything else is built; the
    // first workbench window takes the load over.
    std::optional<StartedVaultLoad> m_launchVaultLoad;
    // Outlives every workbench window, which publishes its vault here.
    std::unique_ptr<SecondaryWindowSessions> m_sessions;
    // The menus' actions live as long as the application, so their
    // shortcuts outlive a closed workbench window.
    std::unique_ptr<ApplicationMenus> m_menus;
    // An idle window's caret stops blinking, so that nothing wakes it.
    std::unique_ptr<CaretBlinkTimeout> m_caretBlinkTimeout;
    QPointer<WorkbenchWindow> m_mainWindow;
};

} // namespace sarvinel
