#pragma once

#include <QString>

namespace sarvinel {

// Moves an Index entry file that lost its last entry point to the user's
// Trash (not the vault's trash folder) or, when that fails, deletes it.
// Throws a FileError only when the file could be neither trashed nor
// deleted. Takes no coordination of its own.
void discardIndexEntryFile(const QString &fileURL);

} // namespace sarvinel
