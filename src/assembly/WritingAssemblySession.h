#pragma once

#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/WritingAssemblyState.h"
#include "index/VaultIndex.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

struct ZettelCard;

// What the Writing Assembly window works on: the vault it follows, that
// vault's index and the state of its boards. The main window feeds it with
// setVault after every load and refresh of its vault; the window's views
// change the state and call saveState after each change. Lives on the main
// thread; its signals follow each change.
//
// The boards are loaded from the vault when the vault changes. Until they
// arrive the state still holds the previous vault's boards, so saves are
// held back and cards added to the pool wait for the loaded boards; loads
// and saves run one at a time in the order asked for. A board file changed
// on disk while the session follows its vault is loaded again on the next
// setVault, unless a save failed and the boards are unsaved; cards added
// to the pool meanwhile wait for that reading too. A save never replaces a
// file the session did not read without keeping it aside first.
//
// A save that fails keeps the state as it is, unsaved: the failure is told
// (saveFailure) until a later save writes the whole state, which the next
// change and the end of the program each try.
class WritingAssemblySession : public QObject {
    Q_OBJECT

public:
    explicit WritingAssemblySession(QObject *parent = nullptr);
    ~WritingAssemblySession() override;

    // The one session of the process, made on first use, on the main thread.
    static WritingAssemblySession &shared();

    const std::optional<QString> &vaultURL() const { return m_vaultURL; }
    const VaultIndex &vaultIndex() const { return m_vaultIndex; }
    const WritingAssemblyState &state() const { return m_state; }
    // Why the vault followed now could not be loaded; absent once it loads.
    // While it is set the index is empty, so the boards' cards read as
    // missing: the window shows the sentence instead and nothing is saved.
    const std::optional<QString> &loadError() const { return m_loadError; }

    // Follows the vault: takes the index, refreshes the card snapshots and
    // lays out every board; loads the boards when the URL differs (as text)
    // from the one followed so far. Never saves. `loadError` says why the
    // vault could not be loaded (its index is then empty).
    void setVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<QString> &loadError = std::nullopt);
    // Builds an index of the folder in the background, then setVault; a
    // folder that cannot be read gives the empty index and its error. A
    // vault set (or loaded) meanwhile wins: the index built is dropped.
    void load(const QString &vaultURL);
    // Writes the whole state as it is now, after the saves asked for
    // before; returns at once. Nothing without a vault, while its boards
    // are loading or while it could not be loaded. A failure is kept as
    // saveFailure.
    void saveState();
    // Saves like saveState, keeping the board file as it stands aside first
    // even when the session read or wrote it: for a change the user made
    // over one that a board file read meanwhile brought in unseen, so that
    // the other change is kept somewhere. Still asked for after a save that
    // failed, until one is written.
    void saveStateKeepingFileAside();
    // Why the latest save of the boards failed, naming the board file and
    // the cause, while the state it was to write is still unsaved; absent
    // once a save wrote the state (or another vault's boards replaced it).
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }
    // For the end of the program: adds the cards still waiting for boards
    // being read, saves the state again when the last save failed, and
    // waits until every queued save has run; saveFailure then
    // tells whether the state is still unsaved. Blocks; never asks anything.
    void finishSaving();
    // Puts a reference to the card at the end of the active board's pool
    // unless the board holds the card already, then saves. While boards are
    // being read (loaded, or read again after a change on disk) the card
    // waits for them, and joins them as the index holds it then.
    void addCardToPool(const ZettelCard &card);
    // Changes the state in place, for the views; they call saveState after.
    void updateState(const std::function<void(WritingAssemblyState &)> &change);
    // Asks whoever listens to open the card with this address.
    void requestOpenCard(const QString &zettelID);

    // Blocks until the queued loads and saves have run; their results reach
    // the session through the event loop. For tests.
    void waitForPersistence();

signals:
    void vaultURLChanged();
    void vaultIndexChanged();
    void loadErrorChanged();
    void stateChanged();
    // saveFailure changed: a failure began, ended or has another cause; a
    // retry that fails the same way is no change.
    void saveFailureChanged();
    void openCardRequested(const QString &zettelID);

private:
    void reloadState(const QString &vaultURL);
    void reloadIfChangedOnDisk(const QString &vaultURL);
    // Takes in boards read for the vault followed now, their cards as its
    // index holds them.
    void applyLoadedBoards(const QString &vaultURL, const WritingAssemblyLoadedBoards &loaded);
    void addToActiveBoard(const ZettelCard &card);
    // The card as the index holds it now: a card added while boards were
    // read may have been changed by a later setVault (retitled, moved, given
    // a UUID), which refreshed the boards of that time but not the card.
    ZettelCard cardAsIndexHoldsIt(const ZettelCard &card) const;
    // Adds the cards that waited for boards being read, once none are, and
    // saves; cards meant for a vault the session has left are dropped.
    void addWaitingPoolCards();
    bool boardsAreLoading() const;
    void applySaveResult(quint64 request, const QString &vaultURL, const WritingAssemblySaveResult &result);
    void setSaveFailure(const std::optional<QString> &failure);

    std::optional<QString> m_vaultURL;
    VaultIndex m_vaultIndex;
    std::optional<QString> m_loadError;
    // Counts the vaults set and the loads begun: a load that lands after
    // either is stale.
    quint64 m_vaultGeneration = 0;
    WritingAssemblyState m_state = WritingAssemblyState::makeDefault();
    // The vault whose boards `m_state` holds, and the digests of the board
    // file contents the session took in from it or wrote to it since.
    std::optional<QString> m_boardsVaultURL;
    QSet<QByteArray> m_ownContents;
    // Cards added while their vault's boards were being read.
    QList<std::pair<QString, ZettelCard>> m_pendingPoolAdds;
    // Readings of a board file changed on disk that are under way.
    int m_diskReloads = 0;
    quint64 m_saveRequests = 0;
    // The latest save asked for and the newest one whose result was taken
    // in: results arrive in order, but finishSaving takes one in ahead of
    // the event loop, which then still delivers it and those before it.
    QFuture<WritingAssemblySaveResult> m_lastSave;
    QString m_lastSaveVaultURL;
    quint64 m_settledSaveRequest = 0;
    std::optional<QString> m_saveFailure;
    // Whether the next save keeps the board file aside whatever it holds.
    bool m_keepFileAside = false;
    // Last, so that it is destroyed first and waits for its queue.
    WritingAssemblyPersistence m_persistence;
};

} // namespace sarvinel
