#include "vault/health/VaultHealthFileAccess.h"

#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"

#include <QFileInfo>

namespace sarvinel {

VaultHealthFileAccess VaultHealthFileAccess::standard()
{
    // Both go through file coordination, so a concurrent save of the same
    // file by this process is never seen half written.
    return VaultHealthFileAccess{
        [](const QString &path) -> std::optional<QByteArray> {
            try {
                return coordinatedRead(path, [](const QString &granted) { return readFileBytes(granted); });
            } catch (const FileError &) {
                return std::nullopt;
            }
        },
        [](const QString &path) {
            try {
                return coordinatedRead(path, [](const QString &granted) { return QFileInfo::exists(granted); });
            } catch (const FileError &) {
                return false;
            }
        },
    };
}

} // namespace sarvinel
