/*
 * Carries out the saves, moves, removals and reads of card files. Where an existing file is
 * replaced or moved, the target name is tested first, then a CardFileGuard looks at the file about
 * to go, and only then does anything change on disk; the guard has to run while the old bytes are
 * still there. Texts go out through writeCardText, which records them by path so that a later
 * guard knows them as this program's own. Refusals and failures leave as exceptions.
 */
#include "store/CardFileOperations.h"

#include "model/ParsedCardDocument.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/NoReplaceRename.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sarvinel {

namespace {

// Equal uuids settle the matter, but different ones do not rule a match out: the addresses are
// compared next. Blank uuids are passed over, since two cards without one would otherwise count as
// the same.
bool isSameCard(const ZettelCard &stored, const ZettelCard &card)
{
    if (stored.uuid && card.uuid) {
        const QString a = trimBlanksAndLineEnds(*stored.uuid);
        const QString b = trimBlanksAndLineEnds(*card.uuid);
        if (!a.isEmpty() && !b.isEmpty() && a == b)
            return true;
    }
    return caseInsensitiveEqual(stored.zettelID, card.zettelID);
}

} // namespace

void writeRenamedCardText(const QString &source, const QString &target, const QString &text,
                          CardFileGuard &guard)
{
    // A file kept under its own name always finds that name taken, so the test applies to a
    // changed name only.
    const bool sameFile = source == target;
    if (!sameFile && isNameTaken(target))
        throw CardFileWriteError::fileExists(lastPathComponent(target));
    guard.beforeReplacing(source);
    if (sameFile)
        writeCardText(target, text);
    else
        writeCardTextUnderNewName(source, target, text);
}

void writeCardTextUnderNewName(const QString &source, const QString &target, const QString &text)
{
    // A source another program removed leaves only the new file to write.
    if (!isNameTaken(source)) {
        writeCardText(target, text);
        return;
    }
    // Writing under the old name first leaves the rename to change nothing but the name: a stop
    // between the two steps leaves the new text in one file under the old name.
    writeCardText(source, text);
    FileCoordinator::current().betweenSteps();
    switch (renameWithoutReplacing(source, target)) {
    case NoReplaceRenameResult::renamed:
        // Own versions are looked up by path, and writeCardText recorded this text under `source`
        // only. Without this entry a later guard would not know the text at `target` as this
        // program's own.
        rememberOwnCardText(target, text);
        return;
    case NoReplaceRenameResult::targetTaken:
        throw CardFileWriteError::fileExists(lastPathComponent(target));
    // No rename was possible, so the name is tested again before writeCardText, which would
    // replace a file there. The source goes last: a failure in between leaves two files rather
    // than none.
    case NoReplaceRenameResult::otherFileSystem:
        if (isNameTaken(target))
            throw CardFileWriteError::fileExists(lastPathComponent(target));
        writeCardText(target, text);
        FileCoordinator::current().betweenSteps();
        removeCardFile(source);
        return;
    }
}

QList<KeptCardVersion> writeCardFile(const QString &source, const QString &target, const ZettelCard &card,
                                     const QString &text)
{
    CardFileGuard guard(card, vaultFolderOfCardFile(source), QDateTime::currentDateTimeUtc());
    const bool sameFile = source == target;
    if (!sameFile && isNameTaken(target)) {
        // A taken target with the source gone can be this very card, already moved to its new
        // name. With both names free, control passes on to the guard, which lets a missing file
        // through, and the target is simply written.
        if (isNameTaken(source))
            throw CardFileWriteError::fileExists(lastPathComponent(target));
        if (!isSameCard(readPlacedCard(target), card))
            throw CardFileWriteError::fileExists(lastPathComponent(target));
        // The guard looks at the target here, not the source, because it is the target's bytes
        // that are about to be replaced.
        guard.beforeReplacing(target);
        writeCardText(target, text);
        return guard.keptVersions();
    }
    guard.beforeReplacing(source);
    if (sameFile)
        writeCardText(target, text);
    else
        writeCardTextUnderNewName(source, target, text);
    return guard.keptVersions();
}

void writeNewCardFile(const QString &target, const QString &text,
                      const std::function<void(const QString &fileName)> &takenError)
{
    if (isNameTaken(target)) {
        takenError(lastPathComponent(target));
        // A caller's error maker that returned is still a refusal.
        throw CardFileWriteError::fileExists(lastPathComponent(target));
    }
    writeCardText(target, text);
}

void writeNewMainBoxCardFile(const QString &target, const QString &text)
{
    // The lambda throws from within writeNewCardFile, so the general fileExists error after it is
    // not reached for these cards.
    writeNewCardFile(target, text, [](const QString &name) { throw MainBoxCreationError::fileExists(name); });
}

void moveFileUnlessTaken(const QString &source, const QString &target, CardFileGuard &guard)
{
    if (isNameTaken(target))
        throw CardFileWriteError::fileExists(lastPathComponent(target));
    guard.beforeMoving(source);
    QFile file(source);
    // QFile::rename refuses an existing target, so an item that appeared there after the test
    // above ends in a FileError and is not overwritten.
    if (!file.rename(target)) {
        const FileError::Code code = QFileInfo::exists(source) ? FileError::Code::fileWriteUnknown
                                                               : FileError::Code::noSuchFile;
        throw FileError(code,
            QCoreApplication::translate("CardFileOperations", "The file \u201C%1\u201D couldn\u2019t be moved.")
                .arg(oneLineText(lastPathComponent(source))),
            source);
    }
}

void makeFolder(const QString &folder)
{
    // mkpath also succeeds when the folder is already there, so repeated calls do no harm.
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("CardFileOperations", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(lastPathComponent(folder))),
            folder);
    }
}

void removeCardFile(const QString &path)
{
    // A file already gone (deleted by another program while its card was
    // open) is what the removal wanted: the save that wrote the card's new
    // file succeeded.
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return;
    if (!QFile::remove(path)) {
        // Looked up after the failure: a file that vanished between the test above and the removal
        // is reported as noSuchFile.
        const FileError::Code code = QFileInfo::exists(path) ? FileError::Code::fileWriteUnknown
                                                             : FileError::Code::noSuchFile;
        throw FileError(code,
            QCoreApplication::translate("CardFileOperations", "\u201C%1\u201D couldn\u2019t be removed.")
                .arg(oneLineText(lastPathComponent(path))),
            path);
    }
}

CardMetadata cardMetadata(const DrawerMetadata &metadata)
{
    // The result is ordered by key, whatever order the drawer had; renderCardDocument sets the
    // written order itself.
    CardMetadata result;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

UnplacedCard readUnplacedCard(const QString &fileURL)
{
    return UnplacedCard::fromDocument(coordinatedRead(
        fileURL, [&](const QString &readURL) { return loadParsedCardDocument(readURL, fileURL); }));
}

QString pendingNoteVaultURL(const QString &noteFileURL)
{
    const QString folder = deletingLastPathComponent(noteFileURL);
    // For /v/cards/n.md this tries /v/cards, then /v, and so on; the root itself is still probed
    // before the loop ends.
    for (QString candidate = folder;; candidate = deletingLastPathComponent(candidate)) {
        if (QFileInfo::exists(appendingPathComponent(candidate, QStringLiteral("bibliography-import/manifest.json"))))
            return candidate;
        if (candidate == QStringLiteral("/") || candidate.isEmpty())
            break;
    }
    // Looks at the note's own folder again, not at where the climb ended: without a manifest,
    // /v/cards/n.md gives /v and /v/notes/n.md gives /v/notes.
    if (lastPathComponent(folder) == QStringLiteral("cards"))
        return deletingLastPathComponent(folder);
    return folder;
}

} // namespace sarvinel
