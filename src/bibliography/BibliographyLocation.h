#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "model/VaultStateFolder.h"

#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// The file, relative to the vault folder, in which a vault remembers the
// BibTeX file the user chose.
inline const QString bibliographyPathFileName = vaultStateFilePath(u"bibliography-path.txt");

// Finds, reads and parses the vault's BibTeX file and keys its entries.
// Never throws: without a readable file the result is the empty
// bibliography; a file read without entries keeps its file URL.
BibTeXBibliography loadBibliography(const QString &vaultFolder);

// The file to read: the configured file, "bibliography/bibliography.bib",
// the first ".bib" item in "bibliography", the first ".bib" item in the
// vault folder, in this order.
std::optional<QString> locateBibliographyFile(const QString &vaultFolder);

// The file named by the location file, when an item exists there.
std::optional<QString> configuredBibliographyURL(const QString &vaultFolder);

// The visible ".bib" items directly inside a folder (extension compared
// without case, folders included), in standard order of their names; empty
// when the folder cannot be listed.
QList<QString> listBibTeXFiles(const QString &folder);

// Writes the location file under `folder` (the vault folder, as handed over
// by the coordinated write of the vault the caller runs this in) naming
// `chosenFile`, relative to `vaultFolder` when inside it. Throws FileError.
void saveBibliographyPath(const QString &folder, const QString &chosenFile, const QString &vaultFolder);

// The path text the location file holds for a file: relative when the file
// lies inside the vault folder, else absolute.
QString vaultRelativePath(const QString &file, const QString &vaultFolder);

} // namespace sarvinel
