#pragma once

#include "search/CardFieldItem.h"

#include <QString>

namespace sarvinel {

// The environment variable naming the runtime-state file: a small file that
// mirrors a workbench's focus, selection and query for a program outside
// the application (the end-to-end tests read it).
inline constexpr char runtimeStatePathVariable[] = "DUDURADIDUZA_RUNTIME_STATE_PATH";

// "search", "resultList", "title" or "body".
QString focusModeName(MainBoxFocusMode mode);

// The file's text: "focus=…", "selection=…" and "query=…", joined by line
// feeds with none after the last line, and while long work runs "work=…"
// with its title and count. Values are not escaped.
QString runtimeStateText(MainBoxFocusMode focusMode, const QString &selectionDisplayID, const QString &query,
    const QString &work = QString());

// Writes the text as UTF-8, atomically, to the path the environment names
// now. Does nothing when the variable is absent or empty; never creates a
// folder; every failure is dropped without a trace.
void writeRuntimeStateFile(const QString &text);

} // namespace sarvinel
