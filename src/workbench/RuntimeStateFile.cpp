#include "workbench/RuntimeStateFile.h"

#include <QSaveFile>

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
    // The temporary file sits beside the target: a missing folder makes the
    // open fail, and nothing is created anywhere.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace sarvinel
