#include "workbench/RuntimeStateFile.h"

#include "platform/FileError.h"
#include "platform/FileReplacement.h"

namespace sarvinel {

QString focusModeName(MainBoxFocusMode mode)
{
    switch (mode) {
    case MainBoxFocusMode::search:
        return QStringLiteral("search");
    case MainBoxFocusMode::resultList:
        return QStringLiteral("resultList");
    case MainBoxFocusMode::title:
        return QStringLiteral("title");
    case MainBoxFocusMode::body:
        return QStringLiteral("body");
    }
    return QString();
}

QString runtimeStateText(MainBoxFocusMode focusMode, const QString &selectionDisplayID, const QString &query,
    const QString &work, const std::optional<RuntimeWindowFacts> &window)
{
    QString text = QStringLiteral("focus=") + focusModeName(focusMode) + u'\n' + QStringLiteral("selection=")
        + selectionDisplayID + u'\n' + QStringLiteral("query=") + query;
    if (window) {
        text += QStringLiteral("\nwindow=")
            + (window->hasKeyboard ? QStringLiteral("active") : QStringLiteral("inactive"))
            + (window->isLoaded ? QStringLiteral(" loaded") : QStringLiteral(" loading"));
        text += QStringLiteral("\nrail=") + window->railTab + QStringLiteral("\nshown=") + window->shownSelection;
    }
    if (!work.isEmpty())
        text += QStringLiteral("\nwork=") + work;
    return text;
}

void writeRuntimeStateFile(const QString &text)
{
    // Read afresh at every write, so a test can point the process elsewhere.
    const QString path = qEnvironmentVariable(runtimeStatePathVariable);
    if (path.isEmpty())
        return;
    // The new file is made in the target's folder: a missing folder makes
    // it fail, and nothing is created anywhere. A scratch file for tests,
    // so it is not flushed to the disk.
    try {
        FileReplacement file(path);
        file.write(text.toUtf8());
        file.commit(FileReplacement::Durability::unflushed);
    } catch (const FileError &) {
        // Nobody to tell: a test waiting on the file times out.
    }
}

} // namespace sarvinel
