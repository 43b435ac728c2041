#pragma once

#include <QPointer>
#include <QString>

#include <optional>

namespace sarvinel {

class WorkbenchWindow;

// The application: sets up the process-wide facilities, declares the three
// windows (the workbench, "Writing Assembly" and "Vault Map") and shows the
// workbench. The launch vault comes from "--vault".
class DuduradiduzaApp final {
public:
    DuduradiduzaApp();
    ~DuduradiduzaApp();

    // Builds and shows the workbench window; returns it. Closing the window
    // deletes it; a later call builds a new one.
    WorkbenchWindow *showMainWindow();

private:
    void registerSecondaryWindows();

    std::optional<QString> m_launchVault;
    QPointer<WorkbenchWindow> m_mainWindow;
};

} // namespace sarvinel
