/*
 * Clears a vault of the files that interrupted replacements left, in three steps: the paths a
 * caller already found among the cards, the index entry writes, and the folders listed here with
 * the depth to search each.
 */
#include "index/AbandonedVaultWrites.h"

#include "bibliography/PendingBibliographySources.h"
#include "model/VaultStateFolder.h"
#include "platform/FileReplacement.h"
#include "platform/PathNames.h"
#include "search/ImageImport.h"
#include "store/IndexEntryFiles.h"

#include <QFile>
#include <QFileInfo>

namespace sarvinel {

void removeAbandonedVaultWrites(const QString &vaultURL, const QStringList &cardTreeReplacements)
{
    for (const QString &path : cardTreeReplacements) {
        // The name is tested here again, so a path that doesn't fit stays. A failed removal is
        // passed over and the rest goes on.
        if (isAbandonedReplacementFile(lastPathComponent(path)))
            QFile::remove(path);
    }
    removeAbandonedIndexEntryWrites(vaultURL);
    // The state folder holds the conflict copies below it.
    const QString stateFolder = appendingPathComponent(vaultURL, vaultStateFolderName);
    const struct {
        QString folder;
        FolderDepth depth;
    } folders[] = {
        {stateFolder, FolderDepth::folderAndBelow},
        {imagesFolderURL(vaultURL), FolderDepth::folderOnly},
        {pendingBibliographyImportFolder(vaultURL), FolderDepth::folderOnly},
    };
    for (const auto &[folder, depth] : folders) {
        // A vault need not have all of these folders.
        if (QFileInfo(folder).isDir())
            removeAbandonedReplacementFiles(folder, depth);
    }
}

} // namespace sarvinel
