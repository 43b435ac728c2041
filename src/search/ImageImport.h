#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace sarvinel {

// Images dropped onto a card body, or chosen for it, are copied into the
// vault's "images" folder and linked from the body by a relative path.
// Every path here is an absolute local path.

// The accepted image extensions, in lower case.
const QSet<QString> &imageFileExtensions();
// Whether the path's extension, lower-cased, is an accepted image extension.
bool isImageFile(QStringView path);

// The vault that a card file belongs to: the parent of the nearest folder
// named exactly "cards" above the card, else the card file's own folder.
QString vaultRootForCard(const QString &cardFileURL);

// The name trimmed of white space and line breaks; "image" when nothing, or
// only "." or "..", remains.
QString sanitizedImageFileName(const QString &name);

// Where an image goes in the images folder: its own name, or "name 2.ext",
// "name 3.ext", … for a name taken by a different file. A file with the same
// bytes is reused, and so is the image itself when it already lies there.
QString imageTargetURL(const QString &imageFileURL, const QString &imagesFolderURL);

// The path from a folder to a file, with ".." for every folder component
// beyond the ones they share.
QString relativePath(const QString &folderURL, const QString &fileURL);

// The vault's images folder, where imported images go.
QString imagesFolderURL(const QString &vaultRootURL);

// Copies the image into the vault's images folder (unless an identical file
// is already there) and returns the Markdown image link to it, relative to
// the card file's folder: "![photo 2](../images/photo 2.png)", blanks kept.
// The link is one the body parser recognises as an image: "[" and "]" are
// left out of the alt text, and "%", "(", ")", "`" and line breaks are
// percent-encoded in the path. Throws FileError when the image is missing or
// not a regular file, the images folder cannot be created or the copy fails.
QString importImageIntoVault(const QString &imageFileURL, const QString &vaultRootURL,
                             const QString &cardFileURL);

} // namespace sarvinel
