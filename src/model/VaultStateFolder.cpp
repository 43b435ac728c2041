/*
 * Builds a vault-relative path by appending one slash and the name unchanged.
 */
#include "model/VaultStateFolder.h"

namespace sarvinel {

QString vaultStateFilePath(QStringView fileName)
{
    QString path = vaultStateFolderName.toString();
    path.append(u'/');
    path.append(fileName);
    return path;
}

} // namespace sarvinel
