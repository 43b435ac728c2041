#pragma once

#include "store/IndexEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// The vault's Index folder: "index" directly inside the vault folder.
QString indexFolderURL(const QString &vaultURL);

// Reads one entry file: its ":INDEX:" drawer, its title (the first "# "
// heading, else the file name) and every card link of its body as a link.
// The entry's fileURL is displayURL when given, else readURL. Throws the
// read error (missing, unreadable, not valid UTF-8); any text reads as an
// entry.
IndexEntry parseIndexEntryFile(const QString &readURL, const std::optional<QString> &displayURL = std::nullopt);

// Every entry of the vault's Index folder and the folders below it (but
// "trash"), sorted stably by title in standard order. Files that cannot be
// read are left out; a vault without an Index folder has none. Never throws.
QList<IndexEntry> loadIndexEntries(const QString &vaultURL);

// Removes what Index entry rewrites that were killed before their last step
// left in the Index folder or the folders below it: only files of the
// naming such a rewrite uses, of a process that is gone. Never throws.
void removeAbandonedIndexEntryWrites(const QString &vaultURL);

// The same two readings inside a coordinated read of the file or of the
// vault folder. Throw the coordination error (and the read error of the
// single file).
IndexEntry readIndexEntry(const QString &fileURL);
QList<IndexEntry> readIndexEntries(const QString &vaultURL);

// The exact text of an Index entry file: the ":INDEX:" drawer (id, created,
// updated first, then the other keys in standard order), the title as a
// level-one heading and one "- [[address | title]]" line per link, in the
// order given. Anything else in an old body does not survive.
QString indexEntryDocumentText(const QString &title, const QHash<QString, QString> &metadata,
                               const QList<IndexEntryLink> &links);

// Writes that text atomically to fileURL inside a coordinated write for
// replacing. Throws the coordination or write error, and the error of
// refuseUnclosedIndexDrawer; a failed write leaves the previous content in
// place.
void renderIndexEntryDocument(const QString &title, const QHash<QString, QString> &metadata,
                              const QList<IndexEntryLink> &links, const QString &fileURL);

// Throws FileError when the file at path opens an ":INDEX:" drawer that no
// ":END:" line closes, as another program may leave it. Such a file reads
// as an entry without entry points, its whole body taken for the drawer: a
// rewrite or a discard would lose every link it holds. A missing file passes.
void refuseUnclosedIndexDrawer(const QString &path);

// The file for a new term in indexFolder: the term's slug + ".md", or
// slug-2.md, slug-3.md … when taken. Creates nothing.
QString uniqueIndexEntryFileURL(const QString &term, const QString &indexFolder);

// The link order: by Folgezettel address, links to the same address by title.
bool indexEntryLinkPrecedes(const IndexEntryLink &first, const IndexEntryLink &second);
// Sorts stably in the link order.
void sortIndexEntryLinks(QList<IndexEntryLink> &links);

} // namespace sarvinel
