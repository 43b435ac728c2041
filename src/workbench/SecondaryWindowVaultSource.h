#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace sarvinel {

// How a secondary window (the Writing Assembly, the Vault Map) comes by a
// vault of its own while the workbench has handed it none: the vault it
// opens by itself when shown, and the folder the user chooses in its "No
// Vault Open" placeholder, which is remembered for the next start. The
// window only calls these; the dialog and the settings are the
// application's, or a test's.
struct SecondaryWindowVaultSource {
    // The vault to open by itself when shown without one, if any.
    std::function<std::optional<QString>()> vaultToRestore;
    // Asks the user for a vault folder; none when cancelled.
    std::function<std::optional<QString>(QWidget *parent)> chooseFolder;
    // Keeps the chosen folder as the vault to open on the next start.
    std::function<void(const QString &folder)> remember;
};

// The application's source: the launch vault named by "--vault", else the
// remembered vault; the folder from `chooseFolder`, remembered in the user
// settings like the workbench's own.
SecondaryWindowVaultSource rememberingVaultSource(std::optional<QString> launchVaultURL,
    std::function<std::optional<QString>(QWidget *parent)> chooseFolder);

// The Vault Map's folder dialog: folders only, new folders allowed,
// starting in the home folder.
std::optional<QString> chooseVaultMapFolder(QWidget *parent);

} // namespace sarvinel
