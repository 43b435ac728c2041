/*
 * Builds the text of Index entry files and replaces them on disk, picks file names for new terms
 * and orders links. A write renders the full text first; then, inside one coordinated write, it
 * checks the file in place for an unclosed drawer and only after that replaces it. Sorting a list
 * of links and comparing two of them go through the same ordering rule, so they cannot disagree.
 */
#include "store/IndexEntryFiles.h"

#include "model/FileNameSlug.h"
#include "model/FolgezettelID.h"
#include "model/ParsedCardDocument.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "store/SingleLineText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace sarvinel {

namespace {

const QStringList &fixedKeyOrder()
{
    static const QStringList keys{QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("updated")};
    return keys;
}

// A "]" could end the link early and a "|" in the title would read as a second separator, so the
// first is dropped and the second becomes a hyphen. The address 1a with the title "Tree|Leaf]"
// gives "- [[1a | Tree-Leaf]]".
QString linkLine(const IndexEntryLink &link)
{
    QString address = link.zettelID;
    address.remove(u']');
    QString title = link.title;
    title.remove(u']');
    title.replace(u'|', u'-');
    return QStringLiteral("- [[") + singleLineText(address) + QStringLiteral(" | ") + singleLineText(title)
        + QStringLiteral("]]");
}

} // namespace

QString indexFolderURL(const QString &vaultURL)
{
    return appendingPathComponent(vaultURL, u"index");
}

QString indexEntryDocumentText(const QString &title, const QHash<QString, QString> &metadata,
                               const QList<IndexEntryLink> &links)
{
    QStringList keys;
    // Walking the fixed list rather than the hash gives these keys their set order. A key missing
    // from the metadata is skipped, not written empty.
    for (const QString &key : fixedKeyOrder()) {
        if (metadata.contains(key))
            keys.append(key);
    }
    QStringList others;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        if (!fixedKeyOrder().contains(it.key()))
            others.append(it.key());
    }
    // The standard comparison is a total order, so the hash's own order
    // never shows.
    std::sort(others.begin(), others.end(), [](const QString &a, const QString &b) { return standardLess(a, b); });
    keys.append(others);

    QStringList drawerLines;
    for (const QString &key : std::as_const(keys))
        drawerLines.append(drawerEntryLine(key, metadata.value(key)));

    QStringList linkLines;
    for (const IndexEntryLink &link : links)
        linkLines.append(linkLine(link));

    // Without metadata the drawer is still written, with one empty line between its markers.
    // Without links the text ends in the blank line after the heading; with links there is no line
    // end after the last one.
    return QStringLiteral(":INDEX:\n") + drawerLines.join(u'\n') + QStringLiteral("\n:END:\n\n# ")
        + singleLineText(title) + QStringLiteral("\n\n") + linkLines.join(u'\n');
}

void renderIndexEntryDocument(const QString &title, const QHash<QString, QString> &metadata,
                              const QList<IndexEntryLink> &links, const QString &fileURL)
{
    const QString text = indexEntryDocumentText(title, metadata, links);
    coordinatedWrite(fileURL, FileWritingOption::forReplacing, [&](const QString &url) {
        // Runs inside the coordinated write, on the same url that is replaced next. When it
        // throws, the replacement is never reached and the file keeps its content.
        refuseUnclosedIndexDrawer(url);
        replaceFileWith(url, text.toUtf8(), LinkAtDestination::refuse);
    });
}

void refuseUnclosedIndexDrawer(const QString &path)
{
    // A path with no file yields no bytes and passes, which lets the first write of a new term
    // through.
    const std::optional<QByteArray> bytes = QFileInfo(path).isFile() ? readFileBytes(path) : std::nullopt;
    if (!bytes || !hasUnclosedDrawer(QString::fromUtf8(*bytes), u"INDEX"))
        return;
    throw FileError(FileError::Code::fileWriteUnknown,
        QCoreApplication::translate("IndexEntryFiles",
            "The Index entry file \u201C%1\u201D was not changed because its metadata drawer has no closing :END: "
            "line, so its entry points would be lost. Add the :END: line in another editor, then try again.")
            .arg(oneLineText(lastPathComponent(path))),
        path);
}

QString uniqueIndexEntryFileURL(const QString &term, const QString &indexFolder)
{
    const QString slug = fileNameSlug(term);
    QString candidate = appendingPathComponent(indexFolder, slug + QStringLiteral(".md"));
    // The plain name is tried first and numbering starts at 2: with tree.md and tree-2.md present,
    // the slug "tree" ends up as tree-3.md.
    for (int counter = 2; QFileInfo::exists(candidate); ++counter)
        candidate = appendingPathComponent(indexFolder, slug + u'-' + QString::number(counter) + QStringLiteral(".md"));
    return candidate;
}

namespace {

// Works on parsed addresses, so FolgezettelID decides when two addresses are equal, not their
// spelling. Titles are compared only then.
bool precedes(const FolgezettelID &firstID, const QString &firstTitle, const FolgezettelID &secondID,
              const QString &secondTitle)
{
    if (firstID == secondID)
        return standardLess(firstTitle, secondTitle);
    return firstID < secondID;
}

} // namespace

bool indexEntryLinkPrecedes(const IndexEntryLink &first, const IndexEntryLink &second)
{
    return precedes(FolgezettelID::parse(first.zettelID), first.title, FolgezettelID::parse(second.zettelID),
                    second.title);
}

void sortIndexEntryLinks(QList<IndexEntryLink> &links)
{
    // Parse every address once instead of once per comparison.
    struct Keyed {
        FolgezettelID id;
        IndexEntryLink link;
    };
    QList<Keyed> keyed;
    keyed.reserve(links.size());
    for (const IndexEntryLink &link : std::as_const(links))
        keyed.append({FolgezettelID::parse(link.zettelID), link});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return precedes(a.id, a.link.title, b.id, b.link.title);
    });
    // The keyed list holds its own copies of the links, so overwriting the caller's list from the
    // front cannot lose a link that has yet to be placed.
    for (qsizetype i = 0; i < keyed.size(); ++i)
        links[i] = keyed.at(i).link;
}

} // namespace sarvinel
