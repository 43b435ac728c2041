#pragma once

#include "index/VaultIndex.h"
#include "search/CardFieldItem.h"
#include "platform/BackgroundWork.h"
#include "platform/SerialLane.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace sarvinel {

class PendingIndexChanges;
class RefreshIndicator;
class WorkbenchSessions;
class WorkbenchState;

// Where a command's file work runs.
enum class CommandLane {
    // Commands that change files of the open vault: one at a time per
    // window, in the order they started, so two of them never read and
    // write the same file at once.
    openVault,
    // Commands that make a vault or write outside it: on the shared pool,
    // so a long export delays nothing else.
    independent,
};

// One command's row: what varies from command to command.
template <typename Result>
struct CardCommand {
    // The file work, run away from the main thread with inputs captured by
    // value; what it throws is the failure.
    std::function<Result()> worker;
    CommandLane lane = CommandLane::openVault;
    // Put before the failure's description; empty for none.
    QString failurePrefix;
    // The failure alert's title; empty for "Card Error".
    QString failureTitle;
    // The files the worker changed. Without it, the command refreshes
    // nothing and `succeeded` does the rest.
    std::function<QSet<QString>(const Result &)> changedFiles;
    // The selection handed to the refresh.
    std::optional<CardFieldItem::ID> selectionToRestore;
    // The selection handed to the refresh when it depends on the result
    // (the card the worker made); takes the place of `selectionToRestore`.
    std::function<std::optional<CardFieldItem::ID>(const Result &)> selectionAfter;
    // Run with the refreshed index once the refresh has been applied.
    std::function<void(const Result &, const VaultIndex &)> applyAction;
    // Run on the main thread right after success (after the refresh has
    // started, when there is one).
    std::function<void(const Result &)> succeeded;
    // Run on the main thread once the file work is over, before success or
    // failure is handled.
    std::function<void()> ended;
};

// The frame every workbench command that writes files runs in: its
// preconditions on the main thread, its file work in the background, one
// error report, and after a change to the open vault one refresh of the
// changed files that is applied only while it is the newest request for
// the same folder.
class CommandFrame final : public QObject {
    Q_OBJECT

public:
    // `cancelObservedRefresh` drops a delivered-changes refresh that waits.
    CommandFrame(WorkbenchState &state, WorkbenchSessions &sessions, RefreshIndicator &indicator,
        PendingIndexChanges &pendingChanges, std::function<void()> cancelObservedRefresh,
        QObject *parent = nullptr);
    ~CommandFrame() override;

    // The open vault, or none after showing "Card Error" with `message`.
    std::optional<QString> requireOpenVault(const QString &message);
    // Shows "Card Error" with `message`: a failed precondition.
    void failPrecondition(const QString &message);

    // Starts `command` and returns at once. The vault it works on is the
    // one open now.
    template <typename Result>
    void run(CardCommand<Result> command)
    {
        const std::optional<QString> vaultURL = currentVaultURL();
        auto *pool = command.lane == CommandLane::openVault ? m_openVaultLane.pool() : backgroundWorkPool();
        auto worker = std::move(command.worker);
        QString prefix = command.failurePrefix;
        QString title = command.failureTitle;
        std::function<void()> ended = command.ended;
        runInBackground<Result>(
            this, std::move(worker),
            [this, vaultURL, command = std::move(command)](const Result &result) {
                if (command.ended)
                    command.ended();
                if (!command.changedFiles) {
                    if (command.succeeded)
                        command.succeeded(result);
                    return;
                }
                std::function<void(const VaultIndex &)> apply;
                if (command.applyAction)
                    apply = [action = command.applyAction, result](const VaultIndex &index) { action(result, index); };
                const std::optional<CardFieldItem::ID> selection =
                    command.selectionAfter ? command.selectionAfter(result) : command.selectionToRestore;
                refreshAfterCardMutation(command.changedFiles(result), vaultURL, selection, apply);
                if (command.succeeded)
                    command.succeeded(result);
            },
            [this, prefix = std::move(prefix), title = std::move(title), ended = std::move(ended)](
                const QString &description) {
                if (ended)
                    ended();
                reportFailure(prefix + description, title);
            },
            pool);
    }

    // Puts a placed card a command has just written into the index without
    // reading the vault again. A refresh reading the disk meanwhile began
    // from the index without it, so the card is patched into that
    // refresh's result as well.
    void insertWrittenCard(const ZettelCard &card);

    // After a successful change to the open vault: cancels a waiting
    // delivered refresh, takes a new request, stamps the last edit time and
    // refreshes the index for `changedURLs` (and the files of refreshes it
    // supersedes) in the background.
    void refreshAfterCardMutation(const QSet<QString> &changedURLs, const std::optional<QString> &vaultURL,
        const std::optional<CardFieldItem::ID> &selection, const std::function<void(const VaultIndex &)> &apply);

    // Blocks until the commands queued on the open vault's lane have run.
    void waitForCommandWorkers() { m_openVaultLane.waitForDone(); }

    // Whether a refresh after a command is still on its way (applied or
    // found stale once it lands).
    bool isRefreshing() const { return m_refreshesInFlight > 0; }

signals:
    // The last refresh on its way has landed.
    void refreshesSettled();

private:
    class RefreshLanded;
    std::optional<QString> currentVaultURL() const;
    // Under the title "Card Error" when `title` is empty.
    void reportFailure(const QString &message, const QString &title = QString());

    WorkbenchState &m_state;
    WorkbenchSessions &m_sessions;
    RefreshIndicator &m_indicator;
    PendingIndexChanges &m_pendingChanges;
    std::function<void()> m_cancelObservedRefresh;
    SerialLane m_openVaultLane;
    int m_refreshesInFlight = 0;
};

} // namespace sarvinel
