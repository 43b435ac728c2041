/*
 * Supplies plain Qt file reads: one returns a file's bytes, or nothing when it cannot be opened,
 * the other tells whether a path exists.
 */
#include "vault/health/VaultHealthInputs.h"

#include <QFile>
#include <QFileInfo>

namespace sarvinel {

VaultHealthFileAccess VaultHealthFileAccess::standard()
{
    return VaultHealthFileAccess{
        [](const QString &path) -> std::optional<QByteArray> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll();
        },
        [](const QString &path) { return QFileInfo::exists(path); },
    };
}

} // namespace sarvinel
