/*
 * Exports a board as a folder with a Markdown outline, a JSON manifest and copies of linked files.
 * The outline text is built first, and building it copies the files through the asset writer as a
 * side effect; the manifest is then made from the same outline, so item ids and numbers agree in
 * both. The two documents are written last, after the copies have succeeded. Cards that are gone
 * still get a section and a manifest item, marked as missing.
 */
#include "export/WritingAssemblyMarkdownBundle.h"

#include "export/PrettyJSON.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/FileReplacement.h"
#include "platform/FileError.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>

namespace sarvinel {

namespace {

// A path as a file URL's path gives it: no trailing "/", and without the
// "/private" that the system's temporary folders may carry.
QString comparablePath(QString path)
{
    // The length check keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Eight characters are "/private", so "/private/var/x" becomes "/var/x" and compares equal to
    // the shorter spelling.
    return path.startsWith(QStringLiteral("/private/var/")) ? path.mid(8) : path;
}

// With the card gone there is no path to work from, so the file name saved on the board stands in.
QString nodeSourcePath(const WritingAssemblyExportNode &node, const QString &vaultURL)
{
    return node.card ? bundleSourcePath(node.card->fileURL, vaultURL) : node.item.cardReference.fileNameSnapshot;
}

bool isHeadingBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The title as the text of a "# " heading. A run of "#" at its end, after a
// blank or alone, is what a Markdown reader takes for the heading's closing
// marks and drops; a backslash before the run keeps it as text.
QString atxHeadingText(const QString &title)
{
    // Trailing blanks are passed over first, because a closing run counts even with blanks after
    // it.
    qsizetype end = title.size();
    while (end > 0 && isHeadingBlank(title.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && title.at(start - 1) == u'#')
        --start;
    // "C#" comes back unchanged, since no blank stands before the run. "Part #" becomes "Part \#",
    // and "##" alone becomes "\##".
    if (start == end || (start > 0 && !isHeadingBlank(title.at(start - 1))))
        return title;
    return title.left(start) + u'\\' + title.mid(start);
}

} // namespace

WritingAssemblyExportResult exportWritingAssemblyMarkdownBundle(const WritingAssemblyBoard &board,
                                                                const QString &vaultURL, const VaultIndex &index,
                                                                const QString &destinationFolder,
                                                                const QDateTime &exportTime)
{
    const WritingAssemblyExportOutline outline = buildWritingAssemblyExportOutline(board, index);
    // Checked before the folder is made, so an empty board leaves nothing on disk.
    if (outline.nodes.isEmpty())
        throw WritingAssemblyExportError(WritingAssemblyExportError::Case::emptyBoard);
    if (!QDir().mkpath(destinationFolder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate(
                "WritingAssemblyMarkdownBundle", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(lastPathComponent(destinationFolder))),
            destinationFolder);
    }
    // One writer for the whole export: its tables keep asset names unique across cards and let
    // cards share the copy of a common file.
    WritingAssemblyExportAssetWriter assets(destinationFolder);
    // This call also copies the linked files. If a copy fails, the exception leaves here before
    // either document is replaced.
    const QString text = markdownBundleOutlineText(outline, exportTime, vaultURL, index, assets);
    const WritingAssemblyExportManifest manifest = makeWritingAssemblyExportManifest(outline, exportTime, vaultURL);

    const WritingAssemblyExportResult result{destinationFolder,
                                             appendingPathComponent(destinationFolder, u"outline.md"),
                                             appendingPathComponent(destinationFolder, u"manifest.json")};
    // A link in place of either document is refused, as it always was;
    // the earlier documents stay until the new ones take their places.
    removeAbandonedReplacementFiles(destinationFolder);
    replaceFileWith(result.markdownURL, text.toUtf8(), LinkAtDestination::refuse);
    replaceFileWith(result.manifestURL, manifest.jsonText().toUtf8(), LinkAtDestination::refuse);
    return result;
}

// Blocks are separated by one blank line and the text ends with a line feed. The title needs its
// closing marks escaped; section headings do not, as they end in "]".
QString markdownBundleOutlineText(const WritingAssemblyExportOutline &outline, const QDateTime &date,
                                  const QString &vaultURL, const VaultIndex &index,
                                  WritingAssemblyExportAssetWriter &assets)
{
    QStringList blocks{
        QStringLiteral("# ") + atxHeadingText(outline.boardTitle),
        QStringLiteral("<!-- duduradiduza-writing-assembly\nexported: ") + exportTimestamp(date)
            + QStringLiteral("\nboard-id: ") + outline.boardID + QStringLiteral("\n-->"),
    };
    for (const WritingAssemblyExportNode &node : outline.nodes)
        blocks.append(markdownBundleSection(node, vaultURL, index, assets));
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString markdownBundleSection(const WritingAssemblyExportNode &node, const QString &vaultURL, const VaultIndex &index,
                              WritingAssemblyExportAssetWriter &assets)
{
    // Board data comes from the saved reference, so the id and file name are there even when the
    // card is not.
    const WritingAssemblyCardReference &reference = node.item.cardReference;
    // The body first: a failed copy stops the section.
    const QString body = markdownBundleBody(node, index, assets);
    // The board title holds level 1, so depth 0 starts at "##". Markdown has six heading levels:
    // depth 4 gives "######" and deeper nodes stay there. A node at depth 1 may read "### 2.1 Plan
    // [a1]".
    const QString heading = QString(std::min(node.depth + 2, 6), QLatin1Char('#')) + QLatin1Char(' ')
        + node.outlineNumberText() + QLatin1Char(' ') + node.title() + QStringLiteral(" [") + reference.zettelIDSnapshot
        + QLatin1Char(']');
    // An HTML comment keeps the origin of the section in the text without showing it when
    // rendered. An absent UUID leaves the value after "card-uuid: " empty.
    const QStringList comment{
        QStringLiteral("<!-- duduradiduza-source"),
        QStringLiteral("item-id: ") + node.item.id,
        QStringLiteral("outline: ") + node.outlineNumberText(),
        QStringLiteral("zettel-id: ") + reference.zettelIDSnapshot,
        QStringLiteral("card-uuid: ") + reference.cardUUID.value_or(QString()),
        QStringLiteral("file: ") + reference.fileNameSnapshot,
        QStringLiteral("source-path: ") + nodeSourcePath(node, vaultURL),
        QStringLiteral("-->"),
    };
    // The same line stands for a missing card and for a body that is blank after trimming; the
    // manifest tells the two apart with missingSource.
    return QStringList{heading, comment.join(QLatin1Char('\n')),
                       body.isEmpty() ? QStringLiteral("_Source card missing or empty._") : body}
        .join(QStringLiteral("\n\n"));
}

QString markdownBundleBody(const WritingAssemblyExportNode &node, const VaultIndex &index,
                           WritingAssemblyExportAssetWriter &assets)
{
    if (!node.card)
        return {};
    const QString &body = node.card->body;
    // Card links and links never overlap: the parser leaves a link's text
    // to the link.
    QList<BodyTextReplacement> replacements = readableCardLinkReplacements(body, index);
    replacements += assets.artifactLinkReplacements(ZettelMarkdownProfile::parseLocatedReferences(body).artifacts,
                                                    node.card->fileURL);
    return trimBlanksAndLineEnds(replacedBodyText(body, replacements));
}

// Gives the card's path relative to the vault, trying three ways in turn: the vault path as a
// prefix, the vault's folder name somewhere in the path, and finally the bare file name.
QString bundleSourcePath(const QString &cardFileURL, const QString &vaultURL)
{
    const QString file = comparablePath(cardFileURL);
    const QString vault = comparablePath(vaultURL);
    if (file == vault)
        return QStringLiteral(".");
    // The slash keeps a sibling folder from matching: with the vault "/d/Notes", "/d/Notes/a/b.md"
    // gives "a/b.md", but "/d/Notes2/b.md" is no match.
    const QString prefix = vault + QLatin1Char('/');
    if (file.startsWith(prefix))
        return file.mid(prefix.size());
    // Covers a vault known under another parent path. With the vault "/d/Notes", "/e/Notes/a/b.md"
    // still gives "a/b.md". The last folder of that name counts, and a match on the final
    // component is passed over, since nothing would remain after it.
    const QString vaultName = lastPathComponent(vaultURL);
    if (!vaultName.isEmpty()) {
        const QStringList components = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const qsizetype found = components.lastIndexOf(vaultName);
        if (found >= 0 && found + 1 < components.size())
            return components.mid(found + 1).join(QLatin1Char('/'));
    }
    return lastPathComponent(cardFileURL);
}

// Items keep the outline's order and repeat its numbers. For a missing card the title and file
// name come from the snapshots, the metadata is empty and the source path is absent, whereas the
// Markdown section falls back to the saved file name.
WritingAssemblyExportManifest makeWritingAssemblyExportManifest(const WritingAssemblyExportOutline &outline,
                                                                const QDateTime &date, const QString &vaultURL)
{
    // Names the format and its version for readers of the manifest, so it belongs with the set of
    // members that jsonText writes.
    WritingAssemblyExportManifest manifest{QStringLiteral("duduradiduza-writing-assembly-markdown-bundle-v1"),
                                           exportTimestamp(date),
                                           outline.boardID,
                                           outline.boardTitle,
                                           {}};
    for (const WritingAssemblyExportNode &node : outline.nodes) {
        const WritingAssemblyCardReference &reference = node.item.cardReference;
        manifest.items.append({
            node.item.id,
            node.outlineNumberText(),
            node.depth,
            reference.zettelIDSnapshot,
            node.title(),
            reference.cardUUID,
            reference.fileNameSnapshot,
            node.card ? std::optional<QString>(bundleSourcePath(node.card->fileURL, vaultURL)) : std::nullopt,
            node.card ? node.card->metadata : DrawerMetadata(),
            !node.card,
        });
    }
    return manifest;
}

// Builds the text from the inside out: metadata, then items, then the document. The number passed
// to the JSON helpers follows the nesting, from 0 for the document through 1 for the item list and
// 2 for an item to 3 for its metadata. Values are passed as finished JSON text, so strings go
// through prettyJSONString first.
QString WritingAssemblyExportManifest::jsonText() const
{
    QList<QString> itemTexts;
    for (const WritingAssemblyExportManifestItem &item : items) {
        QList<std::pair<QString, QString>> metadataMembers;
        for (auto entry = item.metadata.cbegin(); entry != item.metadata.cend(); ++entry)
            metadataMembers.append({entry.key(), prettyJSONString(entry.value())});
        QList<std::pair<QString, QString>> members{
            {QStringLiteral("itemID"), prettyJSONString(item.itemID)},
            {QStringLiteral("outlineNumber"), prettyJSONString(item.outlineNumber)},
            {QStringLiteral("depth"), QString::number(item.depth)},
            {QStringLiteral("zettelID"), prettyJSONString(item.zettelID)},
            {QStringLiteral("title"), prettyJSONString(item.title)},
            {QStringLiteral("fileName"), prettyJSONString(item.fileName)},
            {QStringLiteral("metadata"), prettyJSONObject(metadataMembers, 3)},
            {QStringLiteral("missingSource"), item.missingSource ? QStringLiteral("true") : QStringLiteral("false")},
        };
        // The two optional members are left out when absent instead of being written as null, so a
        // reader has to allow for items without them.
        if (item.cardUUID)
            members.append({QStringLiteral("cardUUID"), prettyJSONString(*item.cardUUID)});
        if (item.sourcePath)
            members.append({QStringLiteral("sourcePath"), prettyJSONString(*item.sourcePath)});
        itemTexts.append(prettyJSONObject(members, 2));
    }
    return prettyJSONObject(
        {
            {QStringLiteral("format"), prettyJSONString(format)},
            {QStringLiteral("exportedAt"), prettyJSONString(exportedAt)},
            {QStringLiteral("boardID"), prettyJSONString(boardID)},
            {QStringLiteral("boardTitle"), prettyJSONString(boardTitle)},
            {QStringLiteral("items"), prettyJSONArray(itemTexts, 1)},
        },
        0);
}

} // namespace sarvinel
