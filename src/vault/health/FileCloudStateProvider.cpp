#include "vault/health/FileCloudStateProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace sarvinel {

std::optional<FileCloudState> LocalFileCloudStateProvider::state(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    FileCloudState result;
    // A link is not an ordinary file, whatever it points to.
    result.isRegularFile = info.isFile() && !info.isSymLink();
    result.isUbiquitous = false;
    return result;
}

std::optional<QString> LocalFileCloudStateProvider::conflictOriginalName(const QString &fileName)
{
    // "<stem>.sync-conflict-<yyyymmdd>-<hhmmss>[-<device>][.<ext>]"
    static const QRegularExpression syncConflict(
        QStringLiteral("^(.+?)\\.sync-conflict-[0-9]{8}-[0-9]{6}(?:-[A-Za-z0-9]+)?(\\.[^.]+)?$"));
    // "<stem> ([<name>'s ]conflicted copy[ <date>[ (n)]])[.<ext>]"
    static const QRegularExpression conflictedCopy(
        QStringLiteral("^(.+?) \\([^()]*conflicted copy(?:[^()]|\\([^()]*\\))*\\)(\\.[^.]+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto *pattern : {&syncConflict, &conflictedCopy}) {
        const auto match = pattern->match(fileName);
        if (match.hasMatch())
            return match.captured(1) + match.captured(2);
    }
    return std::nullopt;
}

const LocalFileCloudStateProvider::FolderConflicts &LocalFileCloudStateProvider::folderConflicts(const QString &folder)
{
    const auto found = m_folders.constFind(folder);
    if (found != m_folders.constEnd())
        return *found;
    FolderConflicts conflicts;
    const auto names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const auto &name : names) {
        conflicts.names.insert(name);
        if (const auto original = conflictOriginalName(name)) {
            conflicts.copiesByOriginal[*original].append(QDir(folder).filePath(name));
            conflicts.originalByCopy.insert(name, *original);
        }
    }
    return *m_folders.insert(folder, conflicts);
}

std::optional<QStringList> LocalFileCloudStateProvider::unresolvedConflictVersions(const QString &path)
{
    const QFileInfo info(path);
    const auto &conflicts = folderConflicts(info.path());
    const auto name = info.fileName();
    const auto original = conflicts.originalByCopy.constFind(name);
    if (original != conflicts.originalByCopy.constEnd())
        // The original speaks for its copies; an orphaned copy speaks for itself.
        return conflicts.names.contains(*original) ? QStringList() : QStringList{path};
    return conflicts.copiesByOriginal.value(name);
}

} // namespace sarvinel
