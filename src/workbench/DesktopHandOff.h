#pragma once

#include <QString>
#include <QUrl>

namespace sarvinel {

class Workbench;

// Hand-overs of outside addresses and files to the desktop, shared by the
// bibliography, artifact and vault commands. Nothing that the desktop would run
// (a program, a script, a desktop entry) is handed over: the user is told
// instead, since a shared BibTeX file or card could name one.

// Opens `url` unless it names such a file; `asWritten` names the target in
// the message.
void handToDesktop(Workbench &workbench, const QUrl &url, const QString &asWritten);

// Checks away from the main thread that a file exists at `path`; then opens
// it (as handToDesktop does), or reports `notFoundMessage`.
void openFileIfPresent(Workbench &workbench, const QString &path, const QString &notFoundMessage);
// The same, showing the file selected in the file manager instead.
void revealFileIfPresent(Workbench &workbench, const QString &path, const QString &notFoundMessage);

// Whether a file exists at the path (a folder counts).
bool attachmentFileExists(const QString &path);

} // namespace sarvinel
