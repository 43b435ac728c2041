#pragma once

#include "export/WritingAssemblyExportAssetWriter.h"
#include "export/WritingAssemblyExportOutline.h"
#include "model/ParsedCardDocument.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

struct WritingAssemblyExportManifestItem {
    QString itemID;
    QString outlineNumber;
    int depth = 0;
    QString zettelID;
    QString title;
    std::optional<QString> cardUUID;
    QString fileName;
    std::optional<QString> sourcePath;
    DrawerMetadata metadata;
    bool missingSource = false;

    bool operator==(const WritingAssemblyExportManifestItem &) const = default;
};

struct WritingAssemblyExportManifest {
    QString format;
    QString exportedAt;
    QString boardID;
    QString boardTitle;
    QList<WritingAssemblyExportManifestItem> items;

    // The indented JSON text with sorted keys, without a final line feed.
    QString jsonText() const;

    bool operator==(const WritingAssemblyExportManifest &) const = default;
};

// A board as a folder: "outline.md", "manifest.json" and, when bodies link
// to local files, "assets" with copies of them. An existing folder is
// reused; only the two documents and the copies are replaced in it. Throws
// WritingAssemblyExportError (emptyBoard) before anything is made, or the
// FileError of what failed.
WritingAssemblyExportResult
exportWritingAssemblyMarkdownBundle(const WritingAssemblyBoard &board, const QString &vaultURL, const VaultIndex &index,
                                    const QString &destinationFolder,
                                    const QDateTime &exportTime = QDateTime::currentDateTimeUtc());

QString markdownBundleOutlineText(const WritingAssemblyExportOutline &outline, const QDateTime &date,
                                  const QString &vaultURL, const VaultIndex &index,
                                  WritingAssemblyExportAssetWriter &assets);
QString markdownBundleSection(const WritingAssemblyExportNode &node, const QString &vaultURL, const VaultIndex &index,
                              WritingAssemblyExportAssetWriter &assets);
// The card's body with its card links spelled out as in the readable body
// and its local links pointing at their copies, trimmed; empty without a
// card. Both are written at the ranges where the body parser found them,
// in one pass: the same text in a code span, or in a linked card's title,
// stays as it is.
QString markdownBundleBody(const WritingAssemblyExportNode &node, const VaultIndex &index,
                           WritingAssemblyExportAssetWriter &assets);
// The card file's path relative to the vault folder, or what is left of it
// after the last folder of the vault's name, or its file name.
QString bundleSourcePath(const QString &cardFileURL, const QString &vaultURL);
WritingAssemblyExportManifest makeWritingAssemblyExportManifest(const WritingAssemblyExportOutline &outline,
                                                                const QDateTime &date, const QString &vaultURL);

} // namespace sarvinel
