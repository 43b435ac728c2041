/*
 * Writes and copies files through a QSaveFile, which collects the data in a temporary file and
 * puts it in the target's place only at commit. A failure before that leaves the target as it was
 * and reaches the caller as a FileError. Replacement is handed on to replaceFileWith.
 */
#include "platform/AtomicFile.h"

#include "platform/FileError.h"
#include "platform/FileReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sarvinel {

namespace {

[[noreturn]] void throwWriteFailure(const QString &path, const QString &detail)
{
    // A missing parent folder gives noSuchFile, which lets callers tell it from other failed
    // writes.
    const QFileInfo info(path);
    const FileError::Code code = info.absoluteDir().exists() ? FileError::Code::fileWriteUnknown
                                                             : FileError::Code::noSuchFile;
    QString description = QCoreApplication::translate("AtomicFile", "The file \u201C%1\u201D couldn\u2019t be saved.")
                              .arg(info.fileName());
    if (!detail.isEmpty())
        description += QStringLiteral(" (%1)").arg(detail);
    throw FileError(code, description, path);
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // The save would follow the link and replace whatever it points at,
    // possibly far outside the folder the caller meant to write in.
    if (QFileInfo(path).isSymLink()) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate(
                "AtomicFile", "The file \u201C%1\u201D is a symbolic link and was not written through.")
                .arg(QFileInfo(path).fileName()),
            path);
    }
    QSaveFile file(path);
    // Never fall back to writing in place: a half-written card is worse
    // than a failed save.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throwWriteFailure(path, file.errorString());
    // write() may only fill a buffer, so flush() brings out errors such as a full disk before the
    // commit.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read first, because cancelWriting() sets an error text of its own.
        const QString detail = file.errorString();
        file.cancelWriting();
        throwWriteFailure(path, detail);
    }
    if (!file.commit())
        throwWriteFailure(path, file.errorString());
}

void writeUTF8TextAtomically(const QString &path, const QString &text)
{
    // toUtf8() adds no byte order mark.
    writeFileAtomically(path, text.toUtf8());
}

void copyFileAtomically(const QString &source, const QString &target)
{
    // Always throws, so nothing after a call to it runs. The message names the source, while the
    // error carries the target's path.
    const auto fail = [&](const QString &detail) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("AtomicFile", "The file \u201C%1\u201D couldn\u2019t be copied: %2")
                .arg(QFileInfo(source).fileName(), detail),
            target);
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(in.errorString());
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    // Copying in pieces of 65536 bytes keeps memory use independent of the file's size.
    constexpr qint64 chunkSize = 1 << 16;
    while (true) {
        const QByteArray chunk = in.read(chunkSize);
        // An empty chunk can mean a failed read as well as the end, so the error is checked first;
        // otherwise a truncated copy would be committed.
        if (in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            fail(in.errorString());
        }
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size()) {
            const QString detail = out.errorString();
            out.cancelWriting();
            fail(detail);
        }
    }
    if (!out.commit())
        fail(out.errorString());
}

void replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    replaceFileWith(path, bytes);
}

} // namespace sarvinel
