#pragma once

#include <QString>

namespace sarvinel {

enum class NoReplaceRenameResult {
    renamed,
    // An item (a file, a folder, a link) already holds the target name;
    // nothing was changed.
    targetTaken,
    // The two names lie on different file systems, where no single step can
    // move a file; nothing was changed.
    otherFileSystem,
};

// Gives the file at source the name target in one system call, so that at
// every instant exactly one of the two names exists, and never replaces an
// item at target. Where the file system cannot refuse a taken name itself,
// the name is tested first: then only another program that takes the name
// in between could be replaced. Throws FileError (fileWriteUnknown, or
// noSuchFile when the source is gone) when the rename fails otherwise.
NoReplaceRenameResult renameWithoutReplacing(const QString &source, const QString &target);

} // namespace sarvinel
