#pragma once

#include <QString>

namespace sarvinel {

// Shows a file or folder in the desktop's file manager: a folder is opened,
// a file is shown by opening the folder that holds it. A file is never
// opened itself, since that would launch whatever its type runs.
void revealInFileManager(const QString &path);

// The folder that revealing the path opens.
QString folderToReveal(const QString &path);

} // namespace sarvinel
