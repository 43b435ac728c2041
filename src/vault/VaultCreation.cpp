/*
 * Sets up a new vault folder, either with empty folders and a welcome card or as a copy of the
 * compiled-in tutorial template. Both ways first pass the destination through the same check,
 * which creates it or insists that it is empty. The tutorial way then copies the template entry by
 * entry, going down into folders. Failures leave as exceptions, and what was already made or
 * copied by then stays on disk.
 */
#include "vault/VaultCreation.h"

#include "model/VaultStateFolder.h"
#include "platform/FileError.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "store/InboxCardWriters.h"
#include "platform/FolderCreation.h"
#include "vault/VaultCreationError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

// The template is compiled into the core library; a static library's
// resources must be registered by name, outside any namespace.
static void registerTutorialVaultResources()
{
    Q_INIT_RESOURCE(tutorial_vault);
}

namespace sarvinel {

namespace {

const QString tutorialTemplatePath = QStringLiteral(":/TutorialVaultTemplate");
const QDir::Filters everyEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Every entry of a folder, hidden ones included. Throws when the folder
// cannot be listed.
QStringList listFolder(const QString &folder)
{
    const QDir dir(folder);
    // An unreadable folder must throw here, because entryList would give an empty list for it and
    // the check for an empty destination would pass.
    if (!dir.exists() || !dir.isReadable()) {
        throw FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("VaultCreation", "The folder \u201C%1\u201D couldn\u2019t be opened.")
                .arg(oneLineText(lastPathComponent(folder))),
            folder);
    }
    return dir.entryList(everyEntry, QDir::Name);
}

[[noreturn]] void throwCopyFailure(const QString &source, const QString &target, FileError::Code code,
                                   const QString &reason)
{
    // The message names the folder that receives the item, not the item's new path: for a target
    // "/v/cards/a.md" it says "cards".
    throw FileError(code,
        QCoreApplication::translate("VaultCreation", "\u201C%1\u201D couldn\u2019t be copied to \u201C%2\u201D%3.")
            .arg(oneLineText(lastPathComponent(source)),
                oneLineText(lastPathComponent(deletingLastPathComponent(target))), reason),
        target);
}

// Copies a file or a folder with all its contents; never replaces an item
// that is already at `target`. Copies of the compiled-in template come out
// read-only, so files get the usual owner-writable permissions.
void copyItem(const QString &source, const QString &target)
{
    const QFileInfo from(source);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well to keep such a link from being overlooked.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        throwCopyFailure(source, target, FileError::Code::fileWriteFileExists,
            QCoreApplication::translate("VaultCreation", " because an item with the same name already exists"));
    }
    // Links are handled before folders because isDir() follows them: a link to a folder would
    // otherwise be copied as its contents, and one pointing back up the tree would recurse without
    // end.
    if (from.isSymLink()) {
        if (!QFile::link(from.symLinkTarget(), target))
            throwCopyFailure(source, target, FileError::Code::fileWriteUnknown, QString());
        return;
    }
    if (from.isDir()) {
        // mkdir makes a single level, so each folder has to exist before its entries are copied
        // into it.
        if (!QDir().mkdir(target))
            throwCopyFailure(source, target, FileError::Code::fileWriteUnknown, QString());
        for (const QString &name : listFolder(source))
            copyItem(appendingPathComponent(source, name), appendingPathComponent(target, name));
        return;
    }
    QFile file(source);
    if (!file.copy(target)) {
        throwCopyFailure(source, target, FileError::Code::fileWriteUnknown,
                         QStringLiteral(" (%1)").arg(file.errorString()));
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                      | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

void prepareEmptyVaultFolder(const QString &destination)
{
    const QFileInfo info(destination);
    if (!info.exists()) {
        createFolder(destination);
    } else if (!info.isDir()) {
        throw VaultCreationError(VaultCreationError::Case::destinationIsNotDirectory, lastPathComponent(destination));
    }
    // Hidden entries count too, so a lone ".git" makes the folder not empty; only ".DS_Store" is
    // overlooked, and it stays where it is. A folder created just above passes with nothing to
    // list.
    for (const QString &name : listFolder(destination)) {
        if (name != QLatin1String(".DS_Store"))
            throw VaultCreationError(VaultCreationError::Case::destinationIsNotEmpty, lastPathComponent(destination));
    }
}

UnplacedCard createVault(const QString &destination, const QDateTime &now)
{
    // This has to come first, since the folders made next would themselves fail the check.
    prepareEmptyVaultFolder(destination);
    createFolder(appendingPathComponent(destination, QStringLiteral("cards")));
    createFolder(appendingPathComponent(destination, vaultStateFolderName));
    return createWelcomeCard(destination, now);
}

std::optional<QString> tutorialVaultTemplateURL()
{
    static std::once_flag registered;
    // The template's path can be found only once its resources are registered; call_once does this
    // a single time, even when several threads ask at once.
    std::call_once(registered, registerTutorialVaultResources);
    if (!QFileInfo(tutorialTemplatePath).isDir())
        return std::nullopt;
    return tutorialTemplatePath;
}

void createTutorialVault(const QString &destination)
{
    createTutorialVault(destination, tutorialVaultTemplateURL());
}

void createTutorialVault(const QString &destination, const std::optional<QString> &templateURL)
{
    // Checked before the destination is touched, so a missing template leaves no new folder
    // behind.
    if (!templateURL || !QFileInfo(*templateURL).isDir())
        throw VaultCreationError(VaultCreationError::Case::tutorialTemplateMissing);
    copyTutorialTemplate(destination, *templateURL);
}

void copyTutorialTemplate(const QString &destination, const QString &templateURL)
{
    prepareEmptyVaultFolder(destination);
    // The template's entries are copied, not the template folder itself, so its "x/y" arrives as
    // "x/y" directly under the destination.
    for (const QString &name : listFolder(templateURL))
        copyItem(appendingPathComponent(templateURL, name), appendingPathComponent(destination, name));
}

} // namespace sarvinel
