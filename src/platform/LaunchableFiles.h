#pragma once

#include <QString>
#include <QUrl>

namespace sarvinel {

// Whether the local file is something the desktop would run rather than
// show when it is handed over to be opened: a desktop entry, an executable
// or shared library, or a script. Judged by the file's content (a script
// named "paper.pdf" still counts), not by its executable bit, so ordinary
// documents with that bit set still open.
bool isLaunchableFile(const QString &path);

// Whether a URL from outside text (a BibTeX field, a card body) may be
// handed to the desktop's opener: every address except a local file that
// isLaunchableFile.
bool maySafelyOpen(const QUrl &url);

} // namespace sarvinel
