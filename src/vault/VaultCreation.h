#pragma once

#include "model/CardKinds.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace sarvinel {

// Makes sure `destination` is an empty folder for a new vault: creates it
// (with missing folders above it) when nothing is there, and accepts an
// existing folder whose only entry may be ".DS_Store". Throws
// VaultCreationError (not a folder, not empty) or the file system's
// FileError.
void prepareEmptyVaultFolder(const QString &destination);

// Makes an empty vault: prepares the destination, makes "cards" and
// ".duduradiduza", then writes the starter inbox card and returns it as read
// back. The card store's errors pass through unchanged; what was made
// before a failure stays.
UnplacedCard createVault(const QString &destination, const QDateTime &now);

// The tutorial vault template shipped with the application, or nothing when
// it is missing.
std::optional<QString> tutorialVaultTemplateURL();

// Makes a tutorial vault: a copy of the template's top-level entries with
// all their contents. Throws tutorialTemplateMissing before touching the
// destination when there is no template.
void createTutorialVault(const QString &destination);
// The same from the given template folder (absent: missing).
void createTutorialVault(const QString &destination, const std::optional<QString> &templateURL);

// Prepares the destination, then copies each top-level entry of the
// template (hidden ones too) into it, refusing any entry that is already
// there. The first failure is thrown; entries copied before it stay.
void copyTutorialTemplate(const QString &destination, const QString &templateURL);

} // namespace sarvinel
