#pragma once

#include <QString>

namespace sarvinel {

// Makes the folder at `path` with every missing folder above it; an existing
// folder is fine. Throws FileError when it cannot be made (a file of that
// name is in the way: fileWriteFileExists; anything else: fileWriteUnknown).
void createFolder(const QString &path);

} // namespace sarvinel
