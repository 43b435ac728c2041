#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMainWindow;

namespace sarvinel {

// The application: sets up the process-wide facilities, declares the three
// windows (the workbench, "Writing Assembly" and "Vault Map") and shows the
// workbench. The launch vault comes from "--vault".
class DuduradiduzaApp final {
public:
    DuduradiduzaApp();
    ~DuduradiduzaApp();

    // Builds and shows the workbench window; returns it.
    QMainWindow *showMainWindow();

private:
    void registerSecondaryWindows();

    std::optional<QString> m_launchVault;
    std::unique_ptr<QMainWindow> m_mainWindow;
};

} // namespace sarvinel
