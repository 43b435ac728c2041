/*
 * Loads a vault folder into a snapshot of index and status, and remembers the folder between runs.
 * One coordinated read covers both loading the index and inspecting the folder; a file error there
 * becomes a snapshot with an empty index and a message. The counts in the status share one way of
 * listing a folder. An id from beginRequest() stops matching as soon as another request begins,
 * which tells a late result from the current one.
 */
#include "vault/VaultSession.h"

#include "index/VaultIndexLoading.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace sarvinel {

namespace {

// Hidden entries (a leading ".") are never listed.
QFileInfoList visibleEntries(const QString &folderURL)
{
    // System adds broken links and special files, which Qt otherwise leaves out. The order does
    // not matter, as the entries are only counted.
    return QDir(folderURL).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
}

// Adds to `count` so that one counter runs through the whole recursion. A folder "x.md" holding
// "a.md" adds 2, once for its own name and once for its content.
void countMarkdownFilesIn(const QString &folderURL, int &count)
{
    for (const QFileInfo &entry : visibleEntries(folderURL)) {
        const QString path = appendingPathComponent(folderURL, entry.fileName());
        if (pathExtension(entry.fileName()).toLower() == u"md")
            ++count;
        // A link to a folder is not followed, so the walk stays in the vault.
        if (entry.isDir() && !entry.isSymLink())
            countMarkdownFilesIn(path, count);
    }
}

VaultProjectionSnapshot failedSnapshot(const QString &vaultURL, const QString &error)
{
    // The URL is set even though the load failed, so hasVault() still holds.
    return VaultProjectionSnapshot{makeVaultStatus(vaultURL, vaultURL), VaultIndex::empty(), error};
}

} // namespace

const VaultStatus &VaultStatus::empty()
{
    static const VaultStatus status;
    return status;
}

QUuid VaultReloadGeneration::beginRequest()
{
    const QUuid id = QUuid::createUuid();
    currentRequestID = id;
    return id;
}

bool VaultReloadGeneration::isCurrentReloadRequest(const QUuid &requestID) const
{
    return currentRequestID && *currentRequestID == requestID;
}

int countMarkdownFiles(const QString &folderURL)
{
    int count = 0;
    if (QFileInfo(folderURL).isDir())
        countMarkdownFilesIn(folderURL, count);
    return count;
}

VaultStatus makeVaultStatus(const QString &folderURL, const QString &vaultURL, std::optional<int> markdownFileCount)
{
    VaultStatus status;
    status.url = vaultURL;
    // The disk is inspected at `folderURL` only; `vaultURL` is just stored in the status.
    const QFileInfo folder(folderURL);
    status.isReadable = folder.exists() && folder.isReadable();
    const QString cards = appendingPathComponent(folderURL, u"cards");
    status.hasCardsDirectory = QFileInfo(cards).isDir();
    // Asked of the system, which also answers for a read-only mount.
    status.isReadOnly = status.isReadable
        && (!folder.isWritable() || (status.hasCardsDirectory && !QFileInfo(cards).isWritable()));
    for (const QFileInfo &entry : visibleEntries(folderURL)) {
        // A symbolic link is neither a folder nor a file here.
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            ++status.topLevelDirectoryCount;
        else if (entry.isFile())
            ++status.topLevelFileCount;
    }
    // The test is for a given count, not for its value: a given 0 is kept and nothing is counted
    // on disk.
    status.markdownFileCount = markdownFileCount
        ? *markdownFileCount
        : countMarkdownFiles(status.hasCardsDirectory ? cards : folderURL);
    return status;
}

VaultProjectionSnapshot loadVaultProjectionSnapshot(const QString &vaultURL)
{
    try {
        return coordinatedRead(vaultURL, [&](const QString &grantedURL) {
            VaultIndex index = loadVaultIndex(grantedURL, vaultURL);
            index.prepareForEditsInBackground();
            // The card count must be read before the index is moved from in the next statement.
            VaultStatus status = makeVaultStatus(grantedURL, vaultURL, int(index.cardDocumentURLs().size()));
            return VaultProjectionSnapshot{std::move(status), std::move(index), std::nullopt};
        });
    } catch (const FileError &error) {
        return failedSnapshot(vaultURL, error.description());
    } catch (const FileReadError &error) {
        return failedSnapshot(vaultURL, error.description());
    }
}

std::optional<QString> preferredInitialCardID(const QList<ZettelCard> &cards)
{
    // A valid address wins over position: with an invalid card first and a valid one second, the
    // second is chosen.
    for (const ZettelCard &card : cards) {
        if (card.folgezettel.conformance.kind == FolgezettelID::Conformance::Kind::valid)
            return card.id;
    }
    if (!cards.isEmpty())
        return cards.first().id;
    return std::nullopt;
}

// The remembered folder is stored as its path in UTF-8: paths do not follow
// a moved folder, so stored data is never stale, and data that no longer
// names a folder is dropped.
void rememberVaultFolder(const QString &folderURL)
{
    QSettings settings;
    // Stored as a byte array, the only type restoreRememberedVault() accepts.
    settings.setValue(QLatin1String(rememberedVaultSettingsKey), folderURL.toUtf8());
}

std::optional<QString> restoreRememberedVault()
{
    QSettings settings;
    const QString key = QLatin1String(rememberedVaultSettingsKey);
    const QVariant stored = settings.value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QString path = QString::fromUtf8(stored.toByteArray());
    // A relative path would name a different folder depending on the working directory, so it is
    // dropped like a missing one.
    if (!path.isEmpty() && QFileInfo(path).isAbsolute() && QFileInfo(path).isDir())
        return path;
    settings.remove(key);
    return std::nullopt;
}

} // namespace sarvinel
