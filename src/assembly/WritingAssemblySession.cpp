#include "assembly/WritingAssemblySession.h"

#include "assembly/WritingAssemblyBoardFile.h"
#include "assembly/WritingAssemblyDropRules.h"
#include "index/VaultIndexLoading.h"
#include "model/CardKinds.h"
#include "platform/BackgroundWork.h"

#include <QCoreApplication>

namespace sarvinel {

WritingAssemblySession::WritingAssemblySession(QObject *parent)
    : QObject(parent)
{
}

WritingAssemblySession::~WritingAssemblySession() = default;

WritingAssemblySession &WritingAssemblySession::shared()
{
    // Kept for the life of the process.
    static auto *const session = new WritingAssemblySession;
    return *session;
}

void WritingAssemblySession::setVault(const QString &vaultURL, const VaultIndex &index,
    const std::optional<QString> &loadError)
{
    const bool sameVault = m_vaultURL == vaultURL;
    ++m_vaultGeneration;
    if (m_loadError != loadError) {
        m_loadError = loadError;
        emit loadErrorChanged();
    }
    m_vaultURL = vaultURL;
    emit vaultURLChanged();
    m_vaultIndex = index;
    emit vaultIndexChanged();
    updateState([&index](WritingAssemblyState &state) {
        state.refreshCardReferences(index);
        state.layoutBoards(writingAssemblyCardSize);
    });
    if (!sameVault)
        reloadState(vaultURL);
    else if (!boardsAreLoading())
        reloadIfChangedOnDisk(vaultURL);
}

void WritingAssemblySession::load(const QString &vaultURL)
{
    struct Loaded {
        VaultIndex index;
        std::optional<QString> error;
    };
    // The main window may set its vault while this folder is read. Its vault
    // stays: the Main Box opens the cards of the boards in that vault's
    // index, not in an older reading or in another folder.
    const quint64 generation = ++m_vaultGeneration;
    runInBackground<Loaded>(
        this,
        [vaultURL] {
            if (std::optional<QString> error = vaultFolderAccessError(vaultURL))
                return Loaded{VaultIndex::empty(), error};
            return Loaded{loadWorkingVaultIndex(vaultURL), std::nullopt};
        },
        [this, vaultURL, generation](const Loaded &loaded) {
            if (generation == m_vaultGeneration)
                setVault(vaultURL, loaded.index, loaded.error);
        },
        // The boards are still read; the window shows why their cards are missing.
        [this, vaultURL, generation](const QString &sentence) {
            if (generation == m_vaultGeneration)
                setVault(vaultURL, VaultIndex::empty(), sentence);
        });
}

void WritingAssemblySession::reloadState(const QString &vaultURL)
{
    m_persistence.enqueueLoad(vaultURL).then(
        this, [this, vaultURL](const WritingAssemblyLoadedBoards &loaded) {
            // A later setVault moved on to another vault: these boards are stale.
            if (m_vaultURL != vaultURL)
                return;
            applyLoadedBoards(vaultURL, loaded);
            addWaitingPoolCards();
        });
}

void WritingAssemblySession::addWaitingPoolCards()
{
    if (boardsAreLoading() || m_diskReloads > 0)
        return;
    const QList<std::pair<QString, ZettelCard>> pending = std::exchange(m_pendingPoolAdds, {});
    bool added = false;
    for (const auto &[pendingVaultURL, card] : pending) {
        // Cards meant for a vault the session has left are dropped.
        if (pendingVaultURL == m_vaultURL) {
            addToActiveBoard(cardAsIndexHoldsIt(card));
            added = true;
        }
    }
    if (added)
        saveState();
}

ZettelCard WritingAssemblySession::cardAsIndexHoldsIt(const ZettelCard &card) const
{
    // Found as the boards' references are refreshed; a card the index no
    // longer has is added as it was, to read as missing like theirs.
    const std::optional<ZettelCard> now =
        cardForAssemblyReference(WritingAssemblyCardReference::make(card), m_vaultIndex);
    return now ? *now : card;
}

void WritingAssemblySession::reloadIfChangedOnDisk(const QString &vaultURL)
{
    // Unsaved boards are never replaced by the file's: the next save that
    // succeeds writes them and keeps the file's version aside.
    if (m_saveFailure)
        return;
    const quint64 savesBefore = m_saveRequests;
    ++m_diskReloads;
    m_persistence.enqueueLoad(vaultURL).then(this, [this, vaultURL, savesBefore](const WritingAssemblyLoadedBoards &loaded) {
        --m_diskReloads;
        // Only boards read from a usable file the session neither read nor
        // wrote replace the state, and only when nothing was saved since:
        // that save wrote the state the user sees and kept the file aside.
        // A save that failed before the load (its result arrives first)
        // left the state unsaved: it stays.
        if (m_vaultURL == vaultURL && m_boardsVaultURL == vaultURL && m_saveRequests == savesBefore && !m_saveFailure
            && loaded.bytes && !m_ownContents.contains(WritingAssemblyPersistence::contentDigest(*loaded.bytes)))
            applyLoadedBoards(vaultURL, loaded);
        addWaitingPoolCards();
    });
}

void WritingAssemblySession::applyLoadedBoards(const QString &vaultURL, const WritingAssemblyLoadedBoards &loaded)
{
    // Boards of another vault take the place of unsaved ones: what failed
    // to save there is no longer this state's.
    if (m_boardsVaultURL != vaultURL) {
        setSaveFailure(std::nullopt);
        m_keepFileAside = false;
    }
    m_boardsVaultURL = vaultURL;
    m_ownContents.clear();
    if (loaded.bytes)
        m_ownContents.insert(WritingAssemblyPersistence::contentDigest(*loaded.bytes));
    m_state = loaded.state;
    emit stateChanged();
    // Against the index the session holds now, not the one it held when the
    // reading began: the vault may have been set again meanwhile, with cards
    // moved to other addresses, and the boards would name them as they were.
    updateState([this](WritingAssemblyState &state) {
        state.refreshCardReferences(m_vaultIndex);
        state.layoutBoards(writingAssemblyCardSize);
    });
}

bool WritingAssemblySession::boardsAreLoading() const
{
    return m_vaultURL && m_boardsVaultURL != m_vaultURL;
}

void WritingAssemblySession::saveState()
{
    // Boards shown against a vault that could not be read hold no true
    // card snapshots: the file keeps what it has.
    if (!m_vaultURL || boardsAreLoading() || m_loadError)
        return;
    const quint64 request = ++m_saveRequests;
    // Encoded in the queue, off this thread. The content counts as the
    // session's own once encoded, whether it is written or not: the queue
    // counts it for later saves, and the session learns it before the
    // result of any load queued after it.
    const bool keepFileAside = std::exchange(m_keepFileAside, false);
    m_lastSave = m_persistence.enqueueStateSave(m_state, *m_vaultURL, m_ownContents,
        keepFileAside ? KeptBoardFile::always : KeptBoardFile::foreignOnly);
    m_lastSaveVaultURL = *m_vaultURL;
    m_lastSave.then(this,
        [this, request, vaultURL = *m_vaultURL, keepFileAside](const WritingAssemblySaveResult &result) {
            // The file may not have been kept: the save that writes the
            // state again keeps it instead.
            if (keepFileAside && result.failure && m_boardsVaultURL == vaultURL)
                m_keepFileAside = true;
            applySaveResult(request, vaultURL, result);
        });
}

void WritingAssemblySession::saveStateKeepingFileAside()
{
    m_keepFileAside = true;
    saveState();
}

void WritingAssemblySession::applySaveResult(quint64 request, const QString &vaultURL,
    const WritingAssemblySaveResult &result)
{
    if (result.digest)
        m_ownContents.insert(*result.digest);
    // An older result than the one taken in already says nothing new, and
    // one for boards since replaced by another vault's is not theirs.
    if (request <= m_settledSaveRequest || m_boardsVaultURL != vaultURL)
        return;
    m_settledSaveRequest = request;
    setSaveFailure(result.failure);
}

void WritingAssemblySession::setSaveFailure(const std::optional<QString> &failure)
{
    if (m_saveFailure == failure)
        return;
    m_saveFailure = failure;
    emit saveFailureChanged();
}

void WritingAssemblySession::finishSaving()
{
    // Cards still waiting for boards being read join them before the end:
    // the readings finish on the queue, and their results, which add the
    // cards and save, are taken in now rather than by the event loop.
    if (!m_pendingPoolAdds.isEmpty()) {
        m_persistence.waitForIdle();
        QCoreApplication::sendPostedEvents(this);
    }
    if (m_saveFailure)
        saveState();
    m_persistence.waitForIdle();
    if (m_saveRequests > m_settledSaveRequest && m_lastSave.isValid() && m_lastSave.isFinished()
        && m_lastSave.resultCount() > 0)
        applySaveResult(m_saveRequests, m_lastSaveVaultURL, m_lastSave.result());
}

void WritingAssemblySession::addCardToPool(const ZettelCard &card)
{
    // Added to the boards the file holds: a reading of a file changed on
    // disk that is under way comes first, so that the add does not write
    // the older boards over it.
    if (boardsAreLoading() || m_diskReloads > 0) {
        m_pendingPoolAdds.append({*m_vaultURL, card});
        return;
    }
    addToActiveBoard(card);
    saveState();
}

void WritingAssemblySession::addToActiveBoard(const ZettelCard &card)
{
    const auto index = m_state.activeBoardIndex();
    const auto reference = WritingAssemblyCardReference::make(card);
    if (!index || m_state.boards.at(*index).containsCardReference(reference))
        return;
    updateState([&](WritingAssemblyState &state) { state.boards[*index].pool.append(reference); });
}

void WritingAssemblySession::updateState(const std::function<void(WritingAssemblyState &)> &change)
{
    change(m_state);
    emit stateChanged();
}

void WritingAssemblySession::requestOpenCard(const QString &zettelID)
{
    emit openCardRequested(zettelID);
}

void WritingAssemblySession::waitForPersistence()
{
    m_persistence.waitForIdle();
}

} // namespace sarvinel
