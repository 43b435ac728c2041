/*
 * Lists folders and walks a vault once, so that several checks can share the result. Names are
 * decoded strictly, sorted, and then walked recursively into one flat list in which a folder's
 * contents directly follow it. That order lets the cards folder be a range of the vault's list
 * instead of a second walk. A separate walk is made only when the vault's own walk did not enter
 * the cards folder.
 */
#include "vault/health/VaultFolderWalk.h"

#include "platform/FolderEntries.h"
#include "platform/PathNames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace sarvinel {
namespace {

using EntryKind = FolderEntry::Kind;

// The name as text, a leading byte-order mark kept as the name's first
// character; nothing when it is not valid UTF-8.
std::optional<QString> nameAsText(QByteArrayView rawName)
{
    // The cast is needed where char is signed: byte 0xC3 would be negative there and pass as
    // ASCII.
    const bool ascii = std::all_of(rawName.begin(), rawName.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(rawName);
    // By default the decoder drops a leading byte-order mark, and the resulting path would then
    // name a different entry.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs when the QString is built, so hasError() has to be asked after this
    // line.
    QString name = decoder.decode(rawName);
    if (decoder.hasError())
        return std::nullopt;
    return name;
}

bool isHidden(const QString &name)
{
    return name.startsWith(u'.');
}

// A subfolder that cannot be listed adds nothing below its own entry, and the walk goes on with
// its siblings.
void walk(const QString &folder, QList<VaultWalkEntry> &entries)
{
    const auto children = listFolderEntries(folder);
    if (!children)
        return;
    for (const FolderEntry &child : *children) {
        if (isHidden(child.name))
            continue;
        QString path = appendingPathComponent(folder, child.name);
        entries.append(VaultWalkEntry{path, child.kind});
        // Links have a kind of their own, so a link back to a parent folder cannot make the
        // recursion endless.
        if (child.kind == EntryKind::folder)
            walk(path, entries);
    }
}

} // namespace

std::optional<QList<FolderEntry>> listFolderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const bool listed = forEachFolderEntry(folder, [&entries](QByteArrayView rawName, FolderEntryKind kind) {
        if (std::optional<QString> name = nameAsText(rawName))
            entries.append(FolderEntry{std::move(*name), kind});
    });
    if (!listed)
        return std::nullopt;
    // Comparing code units puts "10" before "2" and "B" before "a", independent of locale.
    std::stable_sort(entries.begin(), entries.end(),
        [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

std::optional<QList<VaultWalkEntry>> walkVisibleEntries(const QString &folder)
{
    // Checked up front because walk() does not report failure; an unreadable folder would
    // otherwise look empty. QFileInfo follows links, so a link to a folder is accepted here.
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QList<VaultWalkEntry> entries;
    walk(folder, entries);
    return entries;
}

bool hasMarkdownExtension(QStringView path)
{
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // For "notes.md" the dot is at 5 and 8 - 5 is 3, so the extension has two letters. A dot at 0,
    // as in ".md", starts a hidden name and is refused.
    return dot > 0 && name.size() - dot == 3 && name.sliced(dot + 1).compare(u"md", Qt::CaseInsensitive) == 0;
}

VaultFolderWalk VaultFolderWalk::of(const QString &vaultURL)
{
    VaultFolderWalk result;
    result.m_cardsFolder = appendingPathComponent(vaultURL, u"cards");
    result.m_hasCardsFolder = QFileInfo(result.m_cardsFolder).isDir();
    result.m_vaultEntries = walkVisibleEntries(vaultURL);
    if (!result.m_hasCardsFolder)
        return result;

    if (result.m_vaultEntries) {
        const QList<VaultWalkEntry> &entries = *result.m_vaultEntries;
        const auto cards = std::find_if(entries.cbegin(), entries.cend(),
            [&](const VaultWalkEntry &entry) { return entry.path == result.m_cardsFolder; });
        if (cards != entries.cend() && cards->kind == EntryKind::folder) {
            // Depth first: the folder's contents follow it.
            const QString prefix = result.m_cardsFolder + u'/';
            // With a.md, cards, cards/1.md, cards/2.md and cards.md, the range is 2 to 4. The
            // slash in the prefix keeps cards.md out.
            const auto end = std::find_if(cards + 1, entries.cend(),
                [&](const VaultWalkEntry &entry) { return !entry.path.startsWith(prefix); });
            // Positions are stored instead of iterators, so they stay valid when the object is
            // copied.
            result.m_cardsBegin = cards + 1 - entries.cbegin();
            result.m_cardsEnd = end - entries.cbegin();
            return result;
        }
    }
    // A link to the cards folder, or a vault folder that cannot be listed
    // but may be entered.
    result.m_separateCardEntries = walkVisibleEntries(result.m_cardsFolder).value_or(QList<VaultWalkEntry>());
    result.m_cardsWalkedSeparately = true;
    return result;
}

// The span points into this object's lists, so it must not outlive the object. Without a cards
// folder both positions are 0 and it is empty.
std::span<const VaultWalkEntry> VaultFolderWalk::cardEntries() const
{
    if (m_cardsWalkedSeparately)
        return {m_separateCardEntries.cbegin(), m_separateCardEntries.cend()};
    if (!m_vaultEntries)
        return {};
    return {m_vaultEntries->cbegin() + m_cardsBegin, m_vaultEntries->cbegin() + m_cardsEnd};
}

std::optional<int> VaultFolderWalk::markdownFileCount() const
{
    // A vault that cannot be listed still gets a count when its cards folder was walked
    // separately.
    if (!m_vaultEntries && !m_cardsWalkedSeparately)
        return std::nullopt;
    // Only regular files: a link is not read (the structure check says so
    // beside the count), and neither is a folder that a name ends in ".md".
    const auto count = [](auto &&entries) {
        return int(std::count_if(entries.begin(), entries.end(), [](const VaultWalkEntry &entry) {
            return entry.kind == FolderEntry::Kind::file && hasMarkdownExtension(entry.path);
        }));
    };
    if (m_hasCardsFolder)
        return count(cardEntries());
    // The list has a value here: without a cards folder no separate walk is made, so the first
    // test has already returned if it was absent.
    return count(*m_vaultEntries);
}

} // namespace sarvinel
