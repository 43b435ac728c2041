#pragma once

#include <QString>
#include <QStringList>

namespace sarvinel {

// Removes what this program's file replacements that were killed before
// their last step left in a vault (platform/FileReplacement): only files of
// the naming a replacement uses, of a process that is gone, in the folders
// the program writes in. `cardTreeReplacements` are those a walk of the
// card files met (forEachMarkdownFile), so that the card folders, the
// largest by far, are not listed a second time; the state folder, the Index
// folder, the images folder and the pending-import folder are looked
// through here. A user's file is never touched. Never throws.
void removeAbandonedVaultWrites(const QString &vaultURL, const QStringList &cardTreeReplacements);

} // namespace sarvinel
