#include "workbench/VaultRefresh.h"

#include "index/VaultIndexRefresh.h"
#include "index/VaultIndexedCard.h"

namespace sarvinel {

LoadedVault refreshVaultSnapshot(const std::optional<QSet<QString>> &changedURLs, const VaultIndex &index,
    const QString &vaultURL, const VaultStatus &status)
{
    LoadedVault loaded;
    std::optional<VaultIndex> patched;
    if (changedURLs)
        patched = refreshIndexForChangedFiles(index, *changedURLs, vaultURL);
    if (patched) {
        loaded.status = status;
        loaded.status.markdownFileCount = int(patched->cardDocumentURLs().size());
        loaded.index = std::move(*patched);
        // As after a full load: the window's first use of the link table
        // (the Nearby tab's count at the next selection) finds it made.
        loaded.index.prepareForEditsInBackground();
    } else {
        VaultProjectionSnapshot snapshot = loadVaultProjectionSnapshot(vaultURL);
        loaded.status = std::move(snapshot.status);
        loaded.index = std::move(snapshot.index);
    }
    loadSavedPins(loaded, vaultURL);
    return loaded;
}

void PendingIndexChanges::addChanged(const std::optional<QSet<QString>> &changedURLs)
{
    if (changedURLs)
        m_owedURLs.unite(*changedURLs);
    else
        m_fullLoadOwed = true;
}

PendingIndexChanges::Refresh PendingIndexChanges::beginRefresh()
{
    auto mark = std::make_shared<const quint64>(m_sequence);
    m_marks.append(mark);
    return Refresh{m_fullLoadOwed ? std::nullopt : std::optional(m_owedURLs), std::move(mark), m_filesAsSaved};
}

VaultIndex PendingIndexChanges::finishRefresh(const Refresh &refresh, VaultIndex index)
{
    if (refresh.changedURLs) {
        m_owedURLs.subtract(*refresh.changedURLs);
    } else {
        // A full load read every file there was when it began.
        m_owedURLs.clear();
        m_fullLoadOwed = false;
    }
    for (const PatchedCard &patch : std::as_const(m_patches)) {
        if (patch.number < *refresh.mark)
            continue;
        const ZettelCard *placed = patch.card.placedCard();
        // A save of a card the refresh no longer holds leaves it out (the
        // card was deleted meanwhile); a new card goes in either way.
        if (placed && patch.isNew)
            index = index.insertPlacedCard(*placed);
        else if (placed)
            index = index.applyPlacedCardEdit(*placed);
        else
            index = index.applyCardEdit(VaultIndexedCard(patch.card));
    }
    return index;
}

void PendingIndexChanges::recordSave(const CardFieldItem &saved, const std::optional<FileStamp> &readBackStamp)
{
    // Whatever the file held before, the index now holds the card read back
    // from it, or, without a stamp, a card no stamp vouches for.
    const QString path = normalizedFileURLPath(saved.fileURL());
    if (readBackStamp)
        m_filesAsSaved.insert(path, *readBackStamp);
    else
        m_filesAsSaved.remove(path);

    recordPatch({0, saved, false});
}

void PendingIndexChanges::recordNewCard(const ZettelCard &card)
{
    recordPatch({0, CardFieldItem(card), true});
}

void PendingIndexChanges::recordPatch(PatchedCard patch)
{
    m_marks.removeIf([](const std::weak_ptr<const quint64> &mark) { return mark.expired(); });
    if (m_marks.isEmpty()) {
        // No refresh is reading the disk: nothing can undo this patch.
        m_patches.clear();
        return;
    }
    quint64 oldest = m_sequence;
    for (const auto &mark : std::as_const(m_marks))
        oldest = std::min(oldest, *mark.lock());
    m_patches.removeIf([oldest](const PatchedCard &entry) { return entry.number < oldest; });
    patch.number = m_sequence++;
    m_patches.append(std::move(patch));
}

QSet<QString> withoutFilesAsSaved(QSet<QString> changedURLs, const QHash<QString, FileStamp> &filesAsSaved)
{
    if (filesAsSaved.isEmpty())
        return changedURLs;
    changedURLs.removeIf([&](const QString &url) {
        const QString path = normalizedFileURLPath(url);
        const auto saved = filesAsSaved.constFind(path);
        return saved != filesAsSaved.cend() && FileStamp::of(path) == *saved;
    });
    return changedURLs;
}

} // namespace sarvinel
