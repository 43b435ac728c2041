#pragma once

#include "search/CardFieldItem.h"

#include <QString>

#include <optional>

namespace sarvinel {

// The environment variable naming the runtime-state file: a small file that
// mirrors a workbench's focus, selection and query for a program outside
// the application (the end-to-end tests read it).
inline constexpr char runtimeStatePathVariable[] = "DUDURADIDUZA_RUNTIME_STATE_PATH";

// "search", "resultList", "title" or "body".
QString focusModeName(MainBoxFocusMode mode);

// What the window has put on the screen, as opposed to what its state
// says: a program that drives the window sends a key or a click only once
// its target is there, since one that comes earlier meets what was there
// before.
struct RuntimeWindowFacts {
    // The window is the active one: keys typed now reach it.
    bool hasKeyboard = false;
    // The first load has been applied (or has failed).
    bool isLoaded = false;
    // The rail tab laid out ("vault", "index"…), "hidden" without the rail.
    QString railTab;
    // The display identifier of the selection the window has laid out.
    QString shownSelection;

    bool operator==(const RuntimeWindowFacts &) const = default;
};

// The file's text: "focus=…", "selection=…" and "query=…", joined by line
// feeds with none after the last line; once the window has reported what
// it shows, "window=" ("active" or "inactive", then "loaded" or
// "loading"), "rail=…" and "shown=…"; and while long work runs "work=…"
// with its title and count. Values are not escaped.
QString runtimeStateText(MainBoxFocusMode focusMode, const QString &selectionDisplayID, const QString &query,
    const QString &work = QString(), const std::optional<RuntimeWindowFacts> &window = std::nullopt);

// Writes the text as UTF-8, atomically, to the path the environment names
// now. Does nothing when the variable is absent or empty; never creates a
// folder; every failure is dropped without a trace.
void writeRuntimeStateFile(const QString &text);

} // namespace sarvinel
