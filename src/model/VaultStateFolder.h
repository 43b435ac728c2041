#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The hidden folder inside a vault in which the application keeps its own
// files (workbench state, the chosen bibliography, Writing Assembly boards).
// It is no card folder: loads and refreshes pass over it.
inline constexpr QStringView vaultStateFolderName = u".duduradiduza";

// A file of the state folder as a path relative to the vault folder
// (".duduradiduza/<fileName>").
QString vaultStateFilePath(QStringView fileName);

} // namespace sarvinel
