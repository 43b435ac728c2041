#pragma once

#include "index/VaultIndex.h"
#include "platform/FileStamp.h"
#include "search/CardFieldItem.h"
#include "vault/VaultSession.h"
#include "workbench/VaultLoading.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

// Reads the vault again after files changed, away from the main thread:
// `index` patched for the changed files (the status keeps its fields but
// counts the new index's card files), or a full load of the vault when no
// file is named or the index cannot be patched; then the saved pins against
// the new index. Never fails.
LoadedVault refreshVaultSnapshot(const std::optional<QSet<QString>> &changedURLs, const VaultIndex &index,
    const QString &vaultURL, const VaultStatus &status);

// What the window changed that a refresh in flight must not undo.
//
// Files reported changed (by a command of the window or from disk) stay owed
// until a refresh that re-read them is applied, so a refresh that is
// superseded or cancelled drops no change from the index: the next one
// re-reads its files too. Card saves and new cards patched into the index
// while a refresh read the disk are patched again into that refresh's
// result.
class PendingIndexChanges {
public:
    // These files changed (none: something changed, no file is known, so
    // only a full load will do).
    void addChanged(const std::optional<QSet<QString>> &changedURLs);

    // A refresh about to read the disk: every file owed (none: a full load)
    // and a mark of the saves seen so far.
    struct Refresh {
        std::optional<QSet<QString>> changedURLs;
        std::shared_ptr<const quint64> mark;
        // The files the saves patched in were read back from, by path, as
        // they stood then; see `withoutFilesAsSaved`.
        QHash<QString, FileStamp> filesAsSaved;
    };
    Refresh beginRefresh();
    // `refresh` is applied: its files are in the index now, and the saves
    // made since it began are patched into `index`.
    VaultIndex finishRefresh(const Refresh &refresh, VaultIndex index);

    // A saved card was patched into the index; `readBackStamp` is its file
    // as the save read the card back, when known.
    void recordSave(const CardFieldItem &saved, const std::optional<FileStamp> &readBackStamp = std::nullopt);
    // A placed card a command wrote was put into the index.
    void recordNewCard(const ZettelCard &card);

private:
    struct PatchedCard {
        quint64 number = 0;
        CardFieldItem card;
        // Put into the index as a new card, not saved over one it held.
        bool isNew = false;
    };
    void recordPatch(PatchedCard patch);

    QSet<QString> m_owedURLs;
    bool m_fullLoadOwed = false;
    quint64 m_sequence = 0;
    // The saves and new cards since the oldest refresh still in flight.
    QList<PatchedCard> m_patches;
    QList<std::weak_ptr<const quint64>> m_marks;
    QHash<QString, FileStamp> m_filesAsSaved;
};

// `changedURLs` without the files that still stand as a save patched into
// the index read them back (`filesAsSaved`, by path): the index holds what
// they hold, and reading them again is the echo of the window's own save,
// which for a long card costs a whole parse. Stamps are compared here, off
// the window's thread.
QSet<QString> withoutFilesAsSaved(QSet<QString> changedURLs, const QHash<QString, FileStamp> &filesAsSaved);

} // namespace sarvinel
