#include "vault/health/FileCloudStateProvider.h"

#include "platform/PathNames.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace sarvinel {

std::optional<FileCloudState> LocalFileCloudStateProvider::localState(const VaultWalkEntry &entry)
{
    FileCloudState result;
    // A link is not an ordinary file, whatever it points to.
    result.isRegularFile = entry.kind == FolderEntry::Kind::file;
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

namespace {

// Whether an entry counts among the files beside which versions are looked
// for: anything but a folder or a link to one, links to nothing included.
bool isFileLike(const VaultWalkEntry &entry)
{
    switch (entry.kind) {
    case FolderEntry::Kind::folder:
        return false;
    case FolderEntry::Kind::symbolicLink:
        return !QFileInfo(entry.path).isDir();
    case FolderEntry::Kind::file:
    case FolderEntry::Kind::other:
        return true;
    }
    return true;
}

// Whether a name holds the fixed text of a conflict copy's name. Most names
// do not, and a vault holds many thousands of them: those are passed over
// without a match.
bool mayBeConflictCopyName(QStringView name)
{
    return name.contains(u".sync-conflict-") || (name.contains(u'(') && name.contains(u')'));
}

} // namespace

LocalFileCloudStateProvider::LocalFileCloudStateProvider(const VaultFolderWalk &walk)
{
    if (!walk.vaultEntries())
        return;
    const QList<VaultWalkEntry> &entries = *walk.vaultEntries();
    for (const VaultWalkEntry &entry : entries) {
        const qsizetype slash = entry.path.lastIndexOf(u'/');
        const QStringView name = QStringView(entry.path).sliced(slash + 1);
        if (!mayBeConflictCopyName(name) || !isFileLike(entry))
            continue;
        if (const auto original = conflictOriginalName(name.toString())) {
            const QString originalPath = appendingPathComponent(QStringView(entry.path).left(slash), *original);
            m_copiesByOriginal[originalPath].append(entry.path);
            m_originalByCopy.insert(entry.path, originalPath);
        }
    }
    if (m_copiesByOriginal.isEmpty())
        return;
    for (const VaultWalkEntry &entry : entries) {
        if (m_copiesByOriginal.contains(entry.path) && isFileLike(entry))
            m_presentOriginals.insert(entry.path);
    }
}

std::optional<QStringList> LocalFileCloudStateProvider::unresolvedConflictVersions(const QString &path)
{
    if (m_originalByCopy.isEmpty())
        return QStringList();
    const auto original = m_originalByCopy.constFind(path);
    if (original != m_originalByCopy.constEnd())
        // The original speaks for its copies; an orphaned copy speaks for itself.
        return m_presentOriginals.contains(*original) ? QStringList() : QStringList{path};
    return m_copiesByOriginal.value(path);
}

} // namespace sarvinel
