#pragma once

#include <QString>

namespace sarvinel {

// The settings name of the folder the last export was written into.
inline constexpr auto lastExportFolderName = "Sarvinel.LastExportFolder";

// The folder an export's save panel opens in: the one the last export was
// written into while it exists, else the user's documents folder, else the
// home folder. Never the vault unless an export went there: exports
// written into the vault by default would be read back as part of it.
QString exportStartFolder();

// Remembers the folder holding `destination` (a file or a folder that an
// export has just written) for the next export.
void rememberExportDestination(const QString &destination);

} // namespace sarvinel
