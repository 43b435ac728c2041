#pragma once

#include "export/BodyTextReplacements.h"
#include "model/CardReferences.h"
#include "model/ZettelMarkdownProfile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace sarvinel {

// Copies the local files that exported bodies link to into the bundle's
// "assets" folder, each source once under a unique name made from its file
// name, and points the links at the copies. Only regular files are copied:
// a link to a folder ("..", ".", "/") or to anything else stays as it is.
// One writer serves one export.
class WritingAssemblyExportAssetWriter final {
public:
    explicit WritingAssemblyExportAssetWriter(QString bundleDirectory);

    // Every local link or image of a body whose file exists, rewritten to
    // its copy, at the range where the body parser found it. Throws the
    // FileError of a copy that failed.
    QList<BodyTextReplacement> artifactLinkReplacements(const QList<ZettelMarkdownProfile::Artifact> &artifacts,
                                                        const QString &cardFileURL);
    // The bundle-relative path of the copy ("assets/photo.jpg"), copying
    // the file on first use; none when the reference names no regular file.
    std::optional<QString> copyAsset(const ArtifactReference &reference, const QString &cardFileURL);
    // A name no earlier call gave out: the slug of the file's base name and
    // its lower-cased extension, "-2", "-3" ... on a repeat.
    QString uniqueAssetName(const QString &sourcePath);

private:
    static bool isRegularFileAt(const QString &path);

    QString m_bundleDirectory;
    QHash<QString, QString> m_copiedDestinations;
    QSet<QString> m_usedAssetNames;
};

} // namespace sarvinel
