/*
 * Copies files that card bodies link to into an export bundle and produces the text replacements
 * that point the links at the copies. Each artifact is turned into a reference, resolved against
 * its card's file and copied unless that source already was. Two tables last as long as the
 * writer: the finished copies by source path and the names given out. The whole export must
 * therefore share one writer, or equal names from different cards would collide.
 */
#include "export/WritingAssemblyExportAssetWriter.h"

#include "export/DocxPackage.h"
#include "model/FileNameSlug.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sarvinel {

WritingAssemblyExportAssetWriter::WritingAssemblyExportAssetWriter(QString bundleDirectory)
    : m_bundleDirectory(std::move(bundleDirectory))
{
}

QList<BodyTextReplacement>
WritingAssemblyExportAssetWriter::artifactLinkReplacements(const QList<ZettelMarkdownProfile::Artifact> &artifacts,
                                                           const QString &cardFileURL)
{
    QList<BodyTextReplacement> replacements;
    for (const ZettelMarkdownProfile::Artifact &artifact : artifacts) {
        const ArtifactReference reference{artifact.kind, artifact.label, artifact.destination, artifact.rawText,
                                          artifact.occurrence};
        // Web addresses and other references that are not local files get no replacement, so their
        // text stays as written.
        if (!reference.isLocalFile())
            continue;
        const std::optional<QString> bundlePath = copyAsset(reference, cardFileURL);
        if (!bundlePath)
            continue;
        QString replacement;
        // An image keeps its label unchanged, even an empty one. A link with a blank label would
        // show nothing, so it takes its original destination as the label.
        if (reference.kind == ArtifactReference::Kind::image) {
            replacement = QStringLiteral("![") + reference.label + QStringLiteral("](") + *bundlePath + u')';
        } else {
            const QString label = trimBlanksAndLineEnds(reference.label);
            replacement = QStringLiteral("[") + (label.isEmpty() ? reference.destination : label) + QStringLiteral("](")
                + *bundlePath + u')';
        }
        replacements.append({artifact.range, replacement});
    }
    return replacements;
}

std::optional<QString> WritingAssemblyExportAssetWriter::copyAsset(const ArtifactReference &reference,
                                                                   const QString &cardFileURL)
{
    // The standardized path is the key for finished copies, so two spellings of one path, such as
    // "a/../b.png" and "b.png", can share a copy.
    const QString source = standardizedPath(resolveArtifactURL(reference.destination, cardFileURL));
    bool found = false;
    // A source that can't be read counts as missing: its link stays and the export goes on. Errors
    // while making the folder or the copy are not caught here and end the export.
    try {
        found = coordinatedRead(source, [](const QString &path) { return isRegularFileAt(path); });
    } catch (const FileError &) {
        found = false;
    }
    if (!found)
        return std::nullopt;
    if (const auto copied = m_copiedDestinations.constFind(source); copied != m_copiedDestinations.cend())
        return *copied;

    // The folder is made just before a copy is needed, so a body without local files creates none.
    const QString assetsFolder = appendingPathComponent(m_bundleDirectory, u"assets");
    if (!QDir().mkpath(assetsFolder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate(
                "WritingAssemblyExportAssetWriter", "The folder \u201Cassets\u201D couldn\u2019t be created."),
            assetsFolder);
    }
    const QString name = uniqueAssetName(source);
    const QString destination = appendingPathComponent(assetsFolder, name);
    // A copy left by an earlier export into the same folder is replaced; a
    // folder of that name is refused, never deleted.
    coordinatedReadWrite(
        source, destination, FileWritingOption::forReplacing,
        [](const QString &readPath, const QString &writePath) { copyReplacingItem(readPath, writePath); });
    const QString bundlePath = QStringLiteral("assets/") + name;
    // Recorded after the copy succeeded, so a failed copy is never handed out as finished.
    m_copiedDestinations.insert(source, bundlePath);
    return bundlePath;
}

QString WritingAssemblyExportAssetWriter::uniqueAssetName(const QString &sourcePath)
{
    const QString base = fileNameSlug(lastPathComponent(deletingPathExtension(sourcePath)));
    const QString extension = pathExtension(sourcePath).toLower();
    const auto candidate = [&](const QString &stem) {
        return extension.isEmpty() ? stem : stem + u'.' + extension;
    };
    QString name = candidate(base);
    // The number goes before the extension. With the slug "photo", a first "photo.JPG" becomes
    // "photo.jpg", a second from another folder "photo-2.jpg", a third "photo-3.jpg".
    for (int suffix = 2; m_usedAssetNames.contains(name); ++suffix)
        name = candidate(base + u'-' + QString::number(suffix));
    m_usedAssetNames.insert(name);
    return name;
}

bool WritingAssemblyExportAssetWriter::isRegularFileAt(const QString &path)
{
    // Follows links: a link to a regular file is copied as that file.
    return QFileInfo(path).isFile();
}

} // namespace sarvinel
