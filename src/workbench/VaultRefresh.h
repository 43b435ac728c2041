#pragma once

#include "index/VaultIndex.h"
#include "search/CardFieldItem.h"
#include "vault/VaultSession.h"
#include "workbench/VaultLoading.h"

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
// Files written by commands whose refresh was superseded before it was
// applied are carried into the next refresh, so no change drops out of the
// index. Card saves patched into the index while a refresh read the disk are
// patched again into that refresh's result.
class PendingIndexChanges {
public:
    // A refresh about to read the disk: the files it must re-read (its own
    // plus those no refresh has applied yet) and a mark of the saves seen.
    struct Refresh {
        QSet<QString> changedURLs;
        std::shared_ptr<const quint64> mark;
    };
    Refresh beginRefresh(const QSet<QString> &changedURLs);
    // A command changed these files; its refresh has not been applied yet.
    void addUnapplied(const QSet<QString> &changedURLs) { m_unappliedURLs.unite(changedURLs); }
    // `refresh` is applied: its files are in the index now, and the saves
    // made since it began are patched into `index`.
    VaultIndex finishRefresh(const Refresh &refresh, VaultIndex index);

    // A saved card was patched into the index.
    void recordSave(const CardFieldItem &saved);

private:
    QSet<QString> m_unappliedURLs;
    quint64 m_sequence = 0;
    // The saves since the oldest refresh still in flight, with their numbers.
    QList<std::pair<quint64, CardFieldItem>> m_saves;
    QList<std::weak_ptr<const quint64>> m_marks;
};

} // namespace sarvinel
