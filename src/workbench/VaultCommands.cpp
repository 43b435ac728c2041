/*
 * Runs the commands that act on a whole vault. Creating and opening follow one path: choose a
 * folder, ask through `mayReplaceVaultWith`, then load the vault and remember its folder, with
 * creation first running a worker through the command frame. Cancelling the panel or refusing to
 * leave ends the command before anything is created or loaded. The health check runs in the
 * background instead, and ties its result to a request ID kept in the workbench state, so that a
 * result overtaken by a newer check is dropped.
 */
#include "workbench/VaultCommands.h"

#include "workbench/DesktopHandOff.h"
#include "workbench/FilePanels.h"
#include "workbench/SystemOpener.h"
#include "vault/VaultCreation.h"
#include "vault/VaultSession.h"
#include "vault/health/VaultHealthCheck.h"
#include "index/BackgroundRelease.h"
#include "platform/BackgroundWork.h"
#include "platform/HeapTuning.h"
#include "workbench/CommandFrame.h"
#include "workbench/Workbench.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sarvinel {

namespace {

// The user's Documents folder, when there is one.
std::optional<QString> documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a standard folder that was never created, so its existence is tested as well.
    if (folder.isEmpty() || !QDir(folder).exists())
        return std::nullopt;
    return folder;
}

// The folder that holds the open vault, when a vault is open: a new vault
// proposed there sits beside it, never inside it.
std::optional<QString> openVaultParentFolder(const std::optional<QString> &openVault)
{
    if (!openVault)
        return std::nullopt;
    // `cleanPath` drops a trailing slash first. For `/home/a/vault/` the parent is then `/home/a`;
    // uncleaned, the path would count as a folder with an empty file name and give `/home/a/vault`
    // itself.
    const QString parent = QFileInfo(QDir::cleanPath(*openVault)).absolutePath();
    // A vault at the root `/` is its own parent, so it has no folder beside it to propose.
    if (parent == QDir::cleanPath(*openVault) || !QFileInfo(parent).isDir())
        return std::nullopt;
    return parent;
}

} // namespace

// The full check is the default runner, so `checkVaultHealth` has one to call without
// `setHealthCheckRunner`.
VaultCommands::VaultCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
    , m_runHealthCheck(runVaultHealthCheck)
{
}

void VaultCommands::createVault()
{
    // The panels' own default is the open vault, where no new vault belongs.
    std::optional<QString> startFolder = openVaultParentFolder(m_workbench.state().vaultStatus().url);
    // Reached when no vault is open or its parent cannot be used. If Documents is missing too, the
    // panel gets no start folder and uses its own default.
    if (!startFolder)
        startFolder = documentsFolder();
    const std::optional<QString> folder = m_workbench.filePanels().chooseFolder(
        {{QStringLiteral("panel.createVault"), tr("Create Duduradiduza Vault"),
             tr("Choose or create an empty folder for the new vault."), tr("Create Vault")},
            startFolder});
    if (!folder || !mayReplaceVaultWith(*folder))
        return;
    CardCommand<UnplacedCard> command;
    // The namespace is spelled out because the member `createVault` hides the free function of the
    // same name. The folder is captured by value, since the local optional ends with this method.
    command.worker = [folder = *folder] { return sarvinel::createVault(folder, QDateTime::currentDateTimeUtc()); };
    command.lane = CommandLane::independent;
    command.failurePrefix = tr("Could not create vault: ");
    // The starter card the worker returned becomes the selection of the load, so the new vault
    // opens on it.
    command.succeeded = [this, folder = *folder](const UnplacedCard &starter) {
        m_workbench.loadVault(folder, CardFieldItem::ID::unplaced(starter.id));
        rememberVaultFolder(folder);
        m_workbench.state().setSelectedContextRailTab(ContextRailTab::nearby);
        m_workbench.focusSearchField();
    };
    m_workbench.commandFrame().run(std::move(command));
}

void VaultCommands::createTutorialVault()
{
    // The order is the reverse of `createVault`: Documents comes first, and the folder beside the
    // open vault is only the fallback.
    std::optional<QString> startFolder = documentsFolder();
    if (!startFolder)
        startFolder = openVaultParentFolder(m_workbench.state().vaultStatus().url);
    const std::optional<SavePanelAnswer> answer = m_workbench.filePanels().chooseSaveLocation(
        {{QStringLiteral("panel.createTutorialVault"), tr("Create Tutorial Demo Vault"),
             tr("Choose where to create a disposable tutorial vault."), tr("Create Tutorial Vault")},
            tr("Duduradiduza Tutorial Vault"), startFolder, std::nullopt});
    if (!answer || !mayReplaceVaultWith(answer->path))
        return;
    // Creating the tutorial yields no card to select. The worker's `true` only fills the result
    // type, and the success handler ignores it.
    CardCommand<bool> command;
    command.worker = [folder = answer->path] {
        sarvinel::createTutorialVault(folder);
        return true;
    };
    command.lane = CommandLane::independent;
    command.failurePrefix = tr("Could not create tutorial vault: ");
    command.succeeded = [this, folder = answer->path](bool) {
        m_workbench.loadVault(folder, std::nullopt);
        rememberVaultFolder(folder);
        m_workbench.state().setSelectedContextRailTab(ContextRailTab::vault);
        m_workbench.focusSearchField();
    };
    m_workbench.commandFrame().run(std::move(command));
}

void VaultCommands::openVault()
{
    const std::optional<QString> folder = m_workbench.filePanels().chooseFolder({{QStringLiteral("panel.openVault"),
        tr("Open Duduradiduza Vault"), tr("Choose the folder that contains your card files."), tr("Open Vault")},
        std::nullopt});
    if (!folder || !mayReplaceVaultWith(*folder))
        return;
    m_workbench.loadVault(*folder, std::nullopt);
    rememberVaultFolder(*folder);
    m_workbench.focusSearchField();
}

bool VaultCommands::mayReplaceVaultWith(const QString &folder) const
{
    // Opening the open vault again reloads it and keeps what is unsaved.
    const std::optional<QString> &open = m_workbench.state().vaultStatus().url;
    // The tests run from left to right, so the confirmation is called only when a vault is open,
    // the chosen folder differs from it and a confirmation was set. With `/v/a` open, choosing
    // `/v/a` asks nothing, while choosing `/v/b` does.
    return !open || *open == folder || !m_confirmLeavingVault || m_confirmLeavingVault();
}

void VaultCommands::revealVaultInFinder()
{
    const std::optional<QString> folder =
        m_workbench.commandFrame().requireOpenVault(tr("Open a vault before revealing it in File Manager."));
    if (folder)
        m_workbench.systemOpener().revealInFileManager(*folder);
}

void VaultCommands::reloadVault()
{
    const std::optional<QString> folder =
        m_workbench.commandFrame().requireOpenVault(tr("Open a vault before reloading it."));
    if (!folder)
        return;
    WorkbenchState &state = m_workbench.state();
    // The current selection is passed along, so a reload tries to come back to the same item.
    m_workbench.loadVault(*folder, state.selectedCardFieldItemID());
    // The selection is read again after the call instead of being reused, because starting the
    // load may have changed it.
    if (const std::optional<CardFieldItem::ID> selected = state.selectedCardFieldItemID())
        state.requestScroll(*selected);
}

void VaultCommands::revealHealthCheckItem(const QString &path)
{
    revealFileIfPresent(m_workbench, path, tr("No longer found since the vault health check: ") + path);
}

void VaultCommands::checkVaultHealth()
{
    WorkbenchState &state = m_workbench.state();
    // The earlier report and failure are cleared before the new check starts, so the sheet does
    // not show an old result beside a running check.
    state.setVaultHealthCheckPresented(true);
    state.setVaultHealthReport(std::nullopt);
    state.setVaultHealthCheckFailure(std::nullopt);
    const std::optional<QString> folder = state.vaultStatus().url;
    // Without a vault there is nothing to run: the sheet gets its report at once and no background
    // work is started.
    if (!folder) {
        state.setCheckingVaultHealth(false);
        state.setVaultHealthReport(makeNoVaultHealthReport(QDateTime::currentDateTimeUtc()));
        return;
    }
    // Each check gets a new ID, stored before the work starts, and both handlers compare their own
    // copy with it.
    const QUuid requestID = QUuid::createUuid();
    state.setVaultHealthRequestID(requestID);
    state.setCheckingVaultHealth(true);
    // The folder and the runner are copied into the work, so opening another vault or setting
    // another runner meanwhile does not alter a check under way.
    runInBackground<VaultHealthReport>(
        this,
        [folder = *folder, run = m_runHealthCheck] {
            VaultHealthReport report = run(folder, QDateTime::currentDateTimeUtc());
            // The check built a whole index of its own and freed it; its
            // pages go back to the system once the frees it handed to the
            // release thread are done, instead of staying with the process
            // (nearly a gigabyte at 100,000 cards, more with each check).
            releaseInBackground(returnFreedHeapToSystem);
            return report;
        },
        [this, requestID](const VaultHealthReport &report) {
            // If check A is still running when B starts, the state holds B's ID. A's result then
            // fails the comparison and also leaves the checking flag alone, which stays on until B
            // lands.
            WorkbenchState &state = m_workbench.state();
            // A newer check owns the sheet.
            if (state.vaultHealthRequestID() != requestID)
                return;
            state.setVaultHealthReport(report);
            state.setCheckingVaultHealth(false);
        },
        [this, requestID](const QString &description) {
            WorkbenchState &state = m_workbench.state();
            // An overtaken check must not show its failure either, or it would end the newer
            // check's progress display.
            if (state.vaultHealthRequestID() != requestID)
                return;
            // The sheet is what the user looks at: it says why it stays
            // without a report.
            state.setVaultHealthCheckFailure(description);
            state.setCheckingVaultHealth(false);
        });
}

} // namespace sarvinel
