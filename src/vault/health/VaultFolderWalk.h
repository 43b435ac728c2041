#pragma once

#include "platform/FolderEntries.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace sarvinel {

// One entry of a folder as the system's listing tells it: a symbolic link
// is a link, whatever it points to.
struct FolderEntry {
    using Kind = FolderEntryKind;

    QString name;
    Kind kind = Kind::other;
};

// Every entry of `folder` except "." and "..", hidden ones included, in
// name order (code units compared). An entry whose name is not valid UTF-8
// is left out, as Qt's own listings leave it out: no path names it. Nothing
// when the folder cannot be listed.
std::optional<QList<FolderEntry>> listFolderEntries(const QString &folder);

// One visible entry below a vault folder, with its path.
struct VaultWalkEntry {
    QString path;
    FolderEntry::Kind kind = FolderEntry::Kind::other;
};

// The visible entries below `folder`, depth first, each listed before its
// contents and each folder's entries in name order. Hidden entries (a
// leading ".") are neither listed nor entered, and links are listed but
// never entered. Nothing
// when `folder` is not a folder that may be listed and entered.
std::optional<QList<VaultWalkEntry>> walkVisibleEntries(const QString &folder);

// Whether the last component of `path` has the extension "md" in any case.
bool hasMarkdownExtension(QStringView path);

// One walk of a vault that the health check's sections share: the whole
// vault, and the part of it below the cards folder (through a link to that
// folder too, which the vault's own walk does not enter).
class VaultFolderWalk {
public:
    static VaultFolderWalk of(const QString &vaultURL);

    // Every visible entry of the vault; nothing when the vault folder cannot
    // be listed.
    const std::optional<QList<VaultWalkEntry>> &vaultEntries() const { return m_vaultEntries; }
    // The visible entries below the cards folder; empty without one.
    std::span<const VaultWalkEntry> cardEntries() const;
    // The regular files named "*.md" below the cards folder, or below the
    // vault when it has no cards folder; nothing when the vault folder
    // cannot be listed.
    std::optional<int> markdownFileCount() const;

private:
    QString m_cardsFolder;
    bool m_hasCardsFolder = false;
    std::optional<QList<VaultWalkEntry>> m_vaultEntries;
    // The cards folder's entries within the vault's own walk ...
    qsizetype m_cardsBegin = 0;
    qsizetype m_cardsEnd = 0;
    // ... or, when that walk did not enter it, a walk of their own.
    QList<VaultWalkEntry> m_separateCardEntries;
    bool m_cardsWalkedSeparately = false;
};

} // namespace sarvinel
