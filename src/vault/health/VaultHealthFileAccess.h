#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// The file reads of the checks that go through file coordination.
struct VaultHealthFileAccess {
    // The bytes of a file; nothing when it cannot be read.
    std::function<std::optional<QByteArray>(const QString &path)> readBytes;
    // Whether anything exists at a path; false when that cannot be asked.
    std::function<bool(const QString &path)> exists;

    static VaultHealthFileAccess standard();
};

} // namespace sarvinel
