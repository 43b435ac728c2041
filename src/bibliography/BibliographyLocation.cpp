/*
 * Finds the one BibTeX file a vault uses, loads it, and records which file was chosen. Loading
 * goes from the location file through fixed fallbacks to a coordinated read, then to the parser
 * and the keying of entries; a miss at the finding or reading step ends in the empty bibliography.
 * Saving writes the path text that the configured lookup later resolves, so both sides must agree
 * that a relative path starts at the vault folder.
 */
#include "bibliography/BibliographyLocation.h"

#include "bibliography/BibTeXParser.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sarvinel {

namespace {

const QString bibliographyFolderName = QStringLiteral("bibliography");

// A file that is missing, cannot be read or is no UTF-8 text gives no
// bibliography; the health check names the unreadable one. Anything else
// thrown here is no file problem and goes to the caller.
std::optional<QString> readCoordinated(const QString &path)
{
    try {
        return coordinatedRead(path, [](const QString &url) { return readUTF8Text(url); });
    } catch (const FileError &) {
        return std::nullopt;
    } catch (const FileReadError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> configuredBibliographyURL(const QString &vaultFolder)
{
    const std::optional<QString> text =
        readCoordinated(appendingPathComponent(vaultFolder, bibliographyPathFileName));
    if (!text)
        return std::nullopt;
    // The first non-empty line counts; a line of blanks there hides any later one.
    const QList<QString> lines = splitLines(*text);
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.isEmpty(); });
    if (first == lines.cend())
        return std::nullopt;
    const QString path = first->trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // With the vault at "/v", the line "refs/a.bib" becomes "/v/refs/a.bib", while "/data/a.bib"
    // is taken as it stands.
    const QString url = path.startsWith(QLatin1Char('/')) ? path
                                                          : standardizedPath(appendingPathComponent(vaultFolder, path));
    // A path whose file has gone counts as no configuration, so locateBibliographyFile moves on to
    // its fallbacks.
    if (!QFileInfo::exists(url))
        return std::nullopt;
    return url;
}

QList<QString> listBibTeXFiles(const QString &folder)
{
    // Hidden items are left out (QDir skips them unless asked); so are
    // sockets, pipes and broken links, which cannot be read as a file.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList found;
    for (const QString &name : names) {
        if (pathExtension(name).toLower() == QLatin1String("bib"))
            found.append(name);
    }
    // The listing was asked for unsorted, so the order is made here. locateBibliographyFile takes
    // the first item, which means that another comparison could make a vault open a different
    // file.
    std::stable_sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return standardLess(a, b); });
    QList<QString> urls;
    urls.reserve(found.size());
    for (const QString &name : found)
        urls.append(appendingPathComponent(folder, name));
    return urls;
}

std::optional<QString> locateBibliographyFile(const QString &vaultFolder)
{
    // Candidates are tested for existence only. One that exists but cannot be read still wins, and
    // loadBibliography then gives the empty bibliography instead of trying the next.
    if (std::optional<QString> configured = configuredBibliographyURL(vaultFolder))
        return configured;
    const QString folder = appendingPathComponent(vaultFolder, bibliographyFolderName);
    const QString standard = appendingPathComponent(folder, u"bibliography.bib");
    if (QFileInfo::exists(standard))
        return standard;
    if (const QList<QString> files = listBibTeXFiles(folder); !files.isEmpty())
        return files.first();
    if (const QList<QString> files = listBibTeXFiles(vaultFolder); !files.isEmpty())
        return files.first();
    return std::nullopt;
}

BibTeXBibliography loadBibliography(const QString &vaultFolder)
{
    const std::optional<QString> file = locateBibliographyFile(vaultFolder);
    if (!file)
        return BibTeXBibliography::empty();
    const std::optional<QString> text = readCoordinated(*file);
    if (!text)
        return BibTeXBibliography::empty();
    ParsedBibTeX parsed = parseBibTeXFile(*text, *file);
    BibTeXBibliography bibliography(*file, keyBibTeXEntries(parsed.entries));
    // The lines are kept even when no entry was read, so a file holding nothing but broken entries
    // can still be told from an empty one.
    bibliography.unreadableEntryLines = std::move(parsed.unreadableEntryLines);
    return bibliography;
}

QString vaultRelativePath(const QString &file, const QString &vaultFolder)
{
    const QString path = standardizedPath(file);
    const QString vault = standardizedPath(vaultFolder);
    QStringView root = vault;
    // Slashes are stripped from both ends and one is put back on each side, so "/vault" and
    // "/vault/" give the same prefix "/vault/". The closing slash matters: without it
    // "/vault2/a.bib" would pass as lying inside "/vault".
    while (root.startsWith(QLatin1Char('/')))
        root = root.mid(1);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // A vault at "/" leaves nothing here, and the prefix would become "//"; the path stays
    // absolute instead.
    if (root.isEmpty())
        return path;
    const QString prefix = QLatin1Char('/') + root.toString() + QLatin1Char('/');
    // "/vault/refs/a.bib" becomes "refs/a.bib". The comparison heeds case, so a path spelled in
    // another case stays absolute.
    if (path.startsWith(prefix))
        return path.mid(prefix.size());
    return path;
}

void saveBibliographyPath(const QString &folder, const QString &chosenFile, const QString &vaultFolder)
{
    const QString target = appendingPathComponent(folder, bibliographyPathFileName);
    const QString stateFolder = deletingLastPathComponent(target);
    // mkpath also creates missing parents and succeeds when the folder is already there, so only a
    // real failure throws.
    if (!QDir().mkpath(stateFolder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("BibliographyLocation", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(lastPathComponent(stateFolder))),
            stateFolder);
    }
    // The target lies under `folder`, but the chosen file is compared with `vaultFolder`. Where
    // the two differ, comparing with `folder` could store an absolute path for a file inside the
    // vault.
    replaceFileWith(target, (vaultRelativePath(chosenFile, vaultFolder) + QLatin1Char('\n')).toUtf8(),
                    LinkAtDestination::refuse);
}

} // namespace sarvinel
