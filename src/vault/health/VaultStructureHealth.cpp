/*
 * Turns what is known of a vault folder into two report sections. The structure section uses the
 * status's flags and count and searches the walk's card entries for linked files. The
 * synchronization section asks a provider about each walked entry, sorts the paths into lists and
 * writes its findings after the loop. Both can take a walk from the caller, so one pass over the
 * disk serves the two; the shorter overloads make their own walk first.
 */
#include "vault/health/VaultStructureHealth.h"

#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>

namespace sarvinel {
namespace {

using Status = VaultHealthCheckItem::Status;
using Kind = VaultHealthSection::Kind;

// The Markdown files below the cards folder that are symbolic links, in
// the walk's order. The load skips them (it never leaves the vault through
// a link), so the check names them: nothing else would. Hidden entries,
// the trash and linked folders are passed over as the load passes them
// over.
QStringList linkedCardFiles(const QString &cardsFolder, std::span<const VaultWalkEntry> cardEntries)
{
    // The slash keeps sibling folders out: "/v/cards/a.md" matches "/v/cards/",
    // "/v/cards-old/a.md" does not.
    const QString prefix = cardsFolder + u'/';
    QStringList links;
    for (const VaultWalkEntry &entry : cardEntries) {
        if (entry.kind != FolderEntry::Kind::symbolicLink || !hasMarkdownExtension(entry.path)
            || !entry.path.startsWith(prefix))
            continue;
        const QStringView below = QStringView(entry.path).sliced(prefix.size());
        // The folders between the cards folder and the file name: "box/trash/a.md" has its last
        // slash at 9, which leaves "box/trash". A file directly in the cards folder has no slash,
        // and the -1 is raised to 0 so that this part is empty.
        const QStringView folders = below.left(std::max<qsizetype>(below.lastIndexOf(u'/'), 0));
        // Whole folder names are compared, so "trash" counts at any depth but "trash-notes" does
        // not.
        const bool inTrash = !folders.isEmpty() && folders.split(u'/').contains(QStringView(u"trash"));
        if (!inTrash)
            links.append(entry.path);
    }
    return links;
}

} // namespace

VaultHealthSection checkVaultStructureHealth(const VaultStatus &status, const QString &vaultURL)
{
    return checkVaultStructureHealth(status, vaultURL, VaultFolderWalk::of(vaultURL));
}

VaultHealthSection checkVaultStructureHealth(
    const VaultStatus &status, const QString &vaultURL, const VaultFolderWalk &walk)
{
    VaultHealthSection section{Kind::structure, {}};
    section.items.append(VaultHealthCheckItem::make(status.isReadable ? Status::passed : Status::error,
        status.isReadable ? QCoreApplication::translate("VaultStructureHealth", "Vault folder is readable")
                          : QCoreApplication::translate("VaultStructureHealth", "Vault folder cannot be read"),
        vaultURL, vaultURL));

    // The detail names the cards folder as a folder, with its trailing "/".
    const QString cardsFolder = appendingPathComponent(vaultURL, u"cards");
    const QString cardsDetail = cardsFolder + QLatin1Char('/');
    // Without a cards folder there is nothing to show there, so the items below lead to the vault
    // folder instead.
    const QString revealed = status.hasCardsDirectory ? cardsFolder : vaultURL;
    section.items.append(VaultHealthCheckItem::make(status.hasCardsDirectory ? Status::passed : Status::error,
        status.hasCardsDirectory ? QCoreApplication::translate("VaultStructureHealth", "Cards folder is present")
                                 : QCoreApplication::translate("VaultStructureHealth", "Cards folder is missing"),
        cardsDetail, revealed));

    // Passes whatever the count, zero included; a missing cards folder is already reported by the
    // item before.
    section.items.append(VaultHealthCheckItem::make(Status::passed,
        QCoreApplication::translate("VaultStructureHealth", "Markdown card files inspected"),
        QCoreApplication::translate("VaultStructureHealth", "%1 files were read from the cards folder.")
            .arg(formatHealthCount(status.markdownFileCount)),
        revealed));

    // The detail shows the path from the vault folder, such as "cards/a.md" for "/v/cards/a.md",
    // while the item keeps the full path to reveal.
    for (const QString &link : linkedCardFiles(cardsFolder, walk.cardEntries())) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultStructureHealth", "Card file is a symbolic link"),
            QCoreApplication::translate("VaultStructureHealth",
                "\u201C%1\u201D was not read: a card file that is a symbolic link is left out, so that nothing "
                "outside the vault is read or written through it. Put the file itself in its place.")
                .arg(oneLineText(QDir(vaultURL).relativeFilePath(link))),
            link));
    }
    return section;
}

VaultHealthSection checkSynchronizationHealth(
    const QString &vaultURL, const VaultFolderWalk &walk, FileCloudStateProvider &provider)
{
    VaultHealthSection section{Kind::synchronization, {}};
    const auto &entries = walk.vaultEntries();
    // A missing list differs from an empty one. Without a list the section ends with this single
    // warning; with an empty list it goes on and gets the two passed items, the second with a
    // count of 0.
    if (!entries) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultStructureHealth", "File availability could not be inspected"),
            QCoreApplication::translate("VaultStructureHealth",
                "The vault folder could not be enumerated for sync availability and unresolved versions."),
            vaultURL));
        return section;
    }

    qsizetype ordinaryFiles = 0;
    QStringList transferErrors;
    QStringList placeholders;
    QStringList conflicts;
    for (const auto &entry : *entries) {
        const auto state = provider.state(entry);
        // An entry without a state, or not known to be a regular file, is neither counted nor
        // asked for versions.
        if (!state || state->isRegularFile != true)
            continue;
        ++ordinaryFiles;
        // An error goes before the placeholder test, so a file that has an error and is not
        // downloaded is listed once, under errors. A file being downloaded without an error is in
        // neither list.
        if (state->downloadingError || state->uploadingError) {
            transferErrors.append(entry.path);
        } else if (state->isUbiquitous == true && state->isDownloading != true
                   && state->downloadingStatus == FileCloudState::DownloadingStatus::notDownloaded) {
            placeholders.append(entry.path);
        }
        // Asked apart from the transfer state, so a file can be a conflict and also have an error
        // or be a placeholder. No answer is passed over like an empty one.
        const auto versions = provider.unresolvedConflictVersions(entry.path);
        if (versions && !versions->isEmpty())
            conflicts.append(entry.path);
    }

    if (conflicts.isEmpty()) {
        section.items.append(VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate("VaultStructureHealth", "No unresolved file versions found"),
            QCoreApplication::translate(
                "VaultStructureHealth", "The check found no sync conflict versions requiring an explicit choice."),
            vaultURL));
    }
    // Conflicts get one item per file, while transfer errors and placeholders share one item each,
    // with the number of files and the first path to reveal. Three conflicts and 40 placeholders
    // make four warnings.
    for (const auto &file : conflicts) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultStructureHealth", "Unresolved file versions require review"),
            QCoreApplication::translate("VaultStructureHealth",
                "Sarvinel preserved the competing versions and did not choose or merge them automatically."),
            file));
    }
    if (!transferErrors.isEmpty()) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultStructureHealth", "Sync transfer errors were reported"),
            QCoreApplication::translate("VaultStructureHealth", "%1 vault files report a download or upload error.")
                .arg(formatHealthCount(transferErrors.size())),
            transferErrors.first()));
    }
    if (!placeholders.isEmpty()) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultStructureHealth", "Vault files are not downloaded"),
            QCoreApplication::translate("VaultStructureHealth",
                "%1 vault files are currently placeholders. Choose Keep Downloaded in File Manager or Files "
                "before relying on offline access.")
                .arg(formatHealthCount(placeholders.size())),
            placeholders.first()));
    }
    // Conflicts play no part here: a vault whose only finding is a conflict gets that warning and
    // this passed item.
    if (transferErrors.isEmpty() && placeholders.isEmpty()) {
        section.items.append(VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate("VaultStructureHealth", "Vault files are available"),
            QCoreApplication::translate("VaultStructureHealth",
                "%1 ordinary vault files were inspected without a reported transfer error or unavailable "
                "placeholder.")
                .arg(formatHealthCount(ordinaryFiles)),
            vaultURL));
    }
    return section;
}

VaultHealthSection checkSynchronizationHealth(const QString &vaultURL, FileCloudStateProvider &provider)
{
    return checkSynchronizationHealth(vaultURL, VaultFolderWalk::of(vaultURL), provider);
}

VaultHealthSection checkSynchronizationHealth(const QString &vaultURL)
{
    // One walk is given to both the provider and the check, so this overload does not go through
    // the folder twice.
    const VaultFolderWalk walk = VaultFolderWalk::of(vaultURL);
    LocalFileCloudStateProvider provider(walk);
    return checkSynchronizationHealth(vaultURL, walk, provider);
}

} // namespace sarvinel
