#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace sarvinel {

// What an entry of a folder is, as the system's listing tells it: a
// symbolic link is a link, whatever it points to.
enum class FolderEntryKind { file, folder, symbolicLink, other };

// Calls `visit` with the raw name and the kind of every entry of `folder`
// but "." and "..", in the order the system lists them. The listing tells
// most entries' kinds itself, so a folder of many cards is read without a
// status call per file. False when the folder cannot be listed.
bool forEachFolderEntry(const QString &folder,
    const std::function<void(QByteArrayView rawName, FolderEntryKind kind)> &visit);

} // namespace sarvinel
