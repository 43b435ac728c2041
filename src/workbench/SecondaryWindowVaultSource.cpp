/*
 * Builds the callbacks through which a secondary window gets its vault, and runs the modal folder
 * dialog that can serve as one of them.
 */
#include "workbench/SecondaryWindowVaultSource.h"

#include "vault/VaultSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace sarvinel {

SecondaryWindowVaultSource rememberingVaultSource(std::optional<QString> launchVaultURL,
    std::function<std::optional<QString>(QWidget *parent)> chooseFolder)
{
    SecondaryWindowVaultSource source;
    // A launch vault wins; the remembered one is then not even looked at.
    source.vaultToRestore = [launchVaultURL = std::move(launchVaultURL)] {
        // Only the presence of a launch vault counts: an empty string would still win. Without
        // one, the remembered vault is looked up again at each call.
        return launchVaultURL ? launchVaultURL : restoreRememberedVault();
    };
    source.chooseFolder = std::move(chooseFolder);
    source.remember = [](const QString &folder) { rememberVaultFolder(folder); };
    return source;
}

std::optional<QString> chooseVaultMapFolder(QWidget *parent)
{
    QFileDialog dialog(parent, QCoreApplication::translate("sarvinel::VaultMapWindowView", "Open Duduradiduza Vault"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("sarvinel::VaultMapWindowView", "Open Vault"));
    // Never the process's working folder.
    dialog.setDirectory(QDir::homePath());
    // exec blocks until the dialog closes; cancelling gives no folder, and an accepted dialog
    // gives its first path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace sarvinel
