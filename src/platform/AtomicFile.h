#pragma once

#include <QByteArray>
#include <QString>

namespace sarvinel {

// Replaces the file at path with bytes, atomically: the bytes go to a
// temporary file beside it that is renamed over the target only when every
// byte was written. On failure the previous content stays in place and a
// FileError (fileWriteUnknown, or noSuchFile when the folder is missing)
// is thrown. The folder must exist. A symbolic link at the path is refused
// (FileError fileWriteUnknown), never written through.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The same for text, written as UTF-8 without a byte-order mark.
void writeUTF8TextAtomically(const QString &path, const QString &text);

// Copies the file at source to target, atomically as above and in chunks,
// so a large file is never held in memory whole. A target is never left
// half written. Throws FileError ("couldn’t be copied", fileWriteUnknown)
// when the source cannot be read or the target cannot be written.
void copyFileAtomically(const QString &source, const QString &target);

// Puts a new regular file with bytes in place of whatever is at path, as
// replaceFileWith does (platform/FileReplacement.h): the bytes go to an
// unnamed file in the same folder, which is renamed over path once every
// byte is on disk. Unlike writeFileAtomically, a symbolic
// link at path is itself replaced and its target left untouched, and a
// read-only file is replaced too. A new file keeps the permissions of the
// regular file it replaces. Throws FileError as writeFileAtomically does;
// the earlier item then stays in place.
void replaceFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace sarvinel
