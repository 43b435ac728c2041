#include "index/VaultIndexRefresh.h"

#include "bibliography/PendingBibliographySources.h"
#include "store/IndexEntryFiles.h"

#include <QDir>
#include <QFileInfo>

namespace sarvinel {

namespace {

// Cards under a hidden or "trash" folder are never loaded, so the refresh
// drops them too: refresh and full load must agree.
bool isExcludedByLoad(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    for (const QString &part : parts) {
        if (part == QLatin1String("trash") || part.startsWith(u'.'))
            return true;
    }
    return false;
}

QString lowerSuffix(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return {};
    return path.mid(dot + 1).toLower();
}

template<typename Card>
void removeByPath(QList<Card> &cards, const QString &path)
{
    cards.removeIf([&](const Card &card) { return normalizedFileURLPath(card.fileURL) == path; });
}

// Whether anything the index holds lies below the folder path `path`.
bool holdsAnythingBelow(const VaultIndexSources &sources, const QString &path)
{
    const QString prefix = path + u'/';
    auto below = [&](const QString &url) { return normalizedFileURLPath(url).startsWith(prefix); };
    for (const auto &card : sources.placedCards)
        if (below(card.fileURL))
            return true;
    for (const auto &card : sources.inboxCards)
        if (below(card.fileURL))
            return true;
    for (const auto &card : sources.literatureNotes)
        if (below(card.fileURL))
            return true;
    for (const auto &card : sources.pendingLiteratureNotes)
        if (below(card.fileURL))
            return true;
    for (const auto &entry : sources.indexEntries)
        if (below(entry.fileURL))
            return true;
    for (const QString &url : *sources.cardDocumentURLs)
        if (below(url))
            return true;
    return false;
}

// A folder appearing or vanishing under "cards" or "index" is reported as
// one URL; only a full load can pick up (or drop) the files inside it.
bool isFolderLevelChange(const VaultIndexSources &sources, const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    return !info.exists() && holdsAnythingBelow(sources, path);
}

enum class Outcome { handled, reload };

Outcome reReadCardFile(VaultIndexSources &sources, const QString &url, const QString &path, bool excluded,
                       bool &reassignKeys)
{
    removeByPath(sources.placedCards, path);
    removeByPath(sources.inboxCards, path);
    removeByPath(sources.literatureNotes, path);
    removeByPath(sources.pendingLiteratureNotes, path);
    sources.cardDocumentURLs->removeIf([&](const QString &u) { return normalizedFileURLPath(u) == path; });
    if (excluded || !QFileInfo::exists(url))
        return Outcome::handled;
    try {
        const ParsedCardDocument document = ParsedCardDocument::fromContentsOf(url);
        sources.cardDocumentURLs->insert(document.fileURL);
        appendCardsOfDocument(document, sources);
        if (document.noteType == ZettelNoteType::litPending)
            reassignKeys = true;
    } catch (...) {
        // Any read failure (a permission error included) counts as an
        // undecodable file: no card, but the file stays among the vault's
        // Markdown files, as after a full load.
        sources.cardDocumentURLs->insert(url);
    }
    return Outcome::handled;
}

void reReadIndexFile(VaultIndexSources &sources, const QString &url, const QString &path, bool excluded)
{
    sources.indexEntries.removeIf([&](const IndexEntry &e) { return normalizedFileURLPath(e.fileURL) == path; });
    if (excluded || !QFileInfo::exists(url))
        return;
    try {
        sources.indexEntries.append(parseIndexEntryFile(url));
    } catch (...) {
        // An unreadable entry file contributes nothing and reports nothing.
    }
}

} // namespace

QString normalizedFileURLPath(const QString &fileURL)
{
    QString path = QDir::cleanPath(fileURL);
    if (fileURL.endsWith(u'/') && !path.endsWith(u'/'))
        path += u'/';
    if (path.startsWith(QLatin1String("/private/var/")) || path.startsWith(QLatin1String("/private/tmp/")))
        path.remove(0, 8);
    return path;
}

void appendCardsOfDocument(const ParsedCardDocument &document, VaultIndexSources &sources)
{
    if (auto card = ZettelCard::fromDocument(document))
        sources.placedCards.append(*card);
    if (document.noteType == ZettelNoteType::inbox && !document.metadata.contains(QStringLiteral("zettel-id"))
        && !document.metadata.contains(QStringLiteral("citekey")) && !document.metadata.contains(QStringLiteral("hub")))
        sources.inboxCards.append(UnplacedCard::fromDocument(document));
    if (auto note = LiteratureNote::fromDocument(document))
        sources.literatureNotes.append(*note);
    if (auto note = PendingLiteratureNote::fromDocument(document, std::nullopt))
        sources.pendingLiteratureNotes.append(*note);
}

std::optional<VaultIndex> refreshIndexForChangedFiles(const VaultIndex &index, const QSet<QString> &changedURLs,
                                                      const QString &vaultURL)
{
    if (changedURLs.isEmpty())
        return index;
    QString vaultPath = normalizedFileURLPath(vaultURL);
    if (vaultPath.size() > 1 && vaultPath.endsWith(u'/'))
        vaultPath.chop(1);
    const bool hasCardsFolder = QFileInfo(vaultPath + QStringLiteral("/cards")).isDir();

    VaultIndexSources sources;
    sources.placedCards = index.cards();
    sources.inboxCards = index.unplacedCards();
    sources.literatureNotes = index.literatureNotes();
    sources.pendingLiteratureNotes = index.pendingLiteratureNotes();
    sources.indexEntries = index.indexEntries();
    sources.cardDocumentURLs = index.cardDocumentURLs();
    bool reassignKeys = false;

    for (const QString &url : changedURLs) {
        const QString path = normalizedFileURLPath(url);
        if (path == vaultPath || !path.startsWith(vaultPath + u'/'))
            return std::nullopt;
        const QString relative = path.mid(vaultPath.size() + 1);
        const QString suffix = lowerSuffix(relative);
        // Without a "cards" folder the card files lie anywhere in the vault.
        if (!hasCardsFolder && suffix == QLatin1String("md"))
            return std::nullopt;
        const bool underCards = relative.startsWith(QLatin1String("cards/"));
        const bool underIndex = relative.startsWith(QLatin1String("index/"));
        if (underCards || underIndex) {
            if (isFolderLevelChange(sources, path))
                return std::nullopt;
            if (suffix != QLatin1String("md"))
                continue;
            const bool excluded = isExcludedByLoad(relative.mid(6));
            if (underCards)
                reReadCardFile(sources, QDir::cleanPath(url), path, excluded, reassignKeys);
            else
                reReadIndexFile(sources, QDir::cleanPath(url), path, excluded);
        } else if (suffix == QLatin1String("bib") || relative == QLatin1String(".duduradiduza/bibliography-path.txt")) {
            // The index holds no bibliography of its own yet: nothing to reload.
        } else if (relative == QLatin1String("bibliography-import/manifest.json")) {
            reassignKeys = true;
        } else if (relative.startsWith(QLatin1String("images/")) || relative.startsWith(QLatin1String("attachments/"))
                   || relative.startsWith(QLatin1String(".duduradiduza/"))) {
            continue;
        } else if (relative.contains(u'/')) {
            return std::nullopt;
        }
    }

    if (reassignKeys) {
        const PendingBibliographySources pending = loadPendingBibliographySources(vaultURL);
        for (PendingLiteratureNote &note : sources.pendingLiteratureNotes) {
            const QString fileName = note.fileURL.mid(note.fileURL.lastIndexOf(u'/') + 1);
            const auto source = pending.sourceForNoteFileName(fileName);
            note.temporaryBibKey = source ? std::optional<QString>(source->temporaryBibKey) : std::nullopt;
        }
    }
    sources.sourceVaultURL = index.sourceVaultURL() ? index.sourceVaultURL() : std::optional<QString>(vaultURL);
    return buildVaultIndex(std::move(sources));
}

} // namespace sarvinel
