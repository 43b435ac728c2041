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

// Whether two regular files hold the same bytes. Files of different sizes
// differ; equal sizes are compared chunk by chunk, so two large files are
// never both held in memory. A file that cannot be read counts as different.
bool filesHaveSameBytes(const QString &first, const QString &second);

} // namespace sarvinel
