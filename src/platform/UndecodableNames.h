#pragma once

#include <QList>
#include <QString>

namespace sarvinel {

// An entry of a folder whose name is not valid UTF-8. Qt's folder listings
// leave such entries out, so without this they are invisible: a card file
// named so would be skipped by a load without a word.
struct UndecodableEntry {
    // The name with each invalid byte shown as U+FFFD: for reports only, no
    // file can be opened by it.
    QString displayName;
    bool isRegularFile = false; // a symbolic link is neither file nor folder
    bool isFolder = false;

    bool operator==(const UndecodableEntry &) const = default;
};

// The entries of `folder` whose names are not valid UTF-8, in the order the
// file system lists them; empty when the folder cannot be listed.
QList<UndecodableEntry> undecodableEntries(const QString &folder);

} // namespace sarvinel
