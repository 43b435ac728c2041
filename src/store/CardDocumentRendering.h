#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace sarvinel {

// Drawer keys in the order each kind of card writes them; keys outside
// the order follow, sorted with the standard comparison.
const QStringList &inboxDrawerKeyOrder();
const QStringList &literatureDrawerKeyOrder();
const QStringList &pendingDrawerKeyOrder();

// Drawer metadata as the writers pass it: key to value, keys compared exactly.
using CardMetadata = QMap<QString, QString>;

// The whole text of a card file: the drawer, a "# " title heading and the
// body trimmed at both ends, with no line feed after the body. Values and
// the title are written on one line each: a run of white space holding a
// line break becomes one blank, so a pasted value can neither spill into
// the body nor add a drawer key.
QString renderCardDocument(const QString &drawerName, const CardMetadata &metadata, const QStringList &keyOrder,
                           const QString &title, const QString &body);

// The title trimmed of white space and line ends. Throws
// CardFileWriteError::emptyTitle when nothing is left.
QString validatedCardTitle(const QString &title);

// A new card identifier: a random UUID in upper case.
QString newCardIdentifier();
// The drawer stamp of an instant ("2026-12-13T18:03:57Z").
QString cardStamp(const QDateTime &moment);

// True when any item (file or folder) exists at the path.
bool isNameTaken(const QString &path);

// The compact stamp for a new inbox card's file name in `folder`: `now`,
// moved on one second at a time while stamp + "--" + slug + ".md" is taken.
QString uniqueInboxTimestamp(const QString &folder, const QString &title, const QDateTime &now);

// The welcome card's file: a counter from 19000101000000 (counted, not a
// clock) + "--" + slug + ".md", the first that is free.
QString welcomeCardFileURL(const QString &folder, const QString &title);

// Where a trashed file goes: its own name in the trash folder, or
// "name (n).ext" with the first free n from 1.
QString uniqueTrashDestination(const QString &fileName, const QString &trashFolder);

// The vault's trash folder ("trash" directly inside the vault).
QString trashFolderURL(const QString &vaultURL);

} // namespace sarvinel
