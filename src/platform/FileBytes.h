#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sarvinel {

// The plain file reads behind every coordinated read of vault files. They
// take no coordination of their own: callers hold one (of the file, or of a
// folder above it), or use the coordinated forms in CoordinatedFileAccess.h.

// A whole file's bytes; absent when it cannot be opened or read to its end.
std::optional<QByteArray> readFileBytes(const QString &path);

// The same into `buffer`, which keeps its memory from one file to the next:
// one read of the size the file has when opened, more only if it grew.
// False (the buffer's content undefined) when it cannot be opened or read.
bool readFileBytesInto(const QString &path, QByteArray &buffer);

// The bytes of a regular file of at most `maxSize` bytes; absent for
// anything else (a folder, a device, a pipe, a socket, a larger file) and
// for a file that cannot be read. Symbolic links are followed. The file is
// opened without blocking and checked on the open handle, so a pipe or a
// device put in its place never stalls the read.
std::optional<QByteArray> readRegularFileBytes(const QString &path, qint64 maxSize);

// Whether two regular files hold the same bytes. Files of different sizes
// differ; equal sizes are compared chunk by chunk, so two large files are
// never both held in memory. A file that cannot be read counts as different.
bool filesHaveSameBytes(const QString &first, const QString &second);

} // namespace sarvinel
