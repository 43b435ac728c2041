#include "index/VaultIndexRefresh.h"

#include "bibliography/BibliographyLocation.h"
#include "bibliography/PendingBibliographySources.h"
#include "index/VaultValidation.h"
#include "model/VaultStateFolder.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"
#include "store/IndexEntryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace sarvinel {

namespace {

// Files the full load never reads: anything under a hidden or "trash"
// folder, hidden files and symbolic links. The refresh drops them too, so
// that refresh and full load agree.
bool isExcludedByLoad(const QString &relativePath, const QString &path)
{
    const QStringList parts = relativePath.split(u'/');
    for (const QString &part : parts) {
        if (part == QLatin1String("trash") || part.startsWith(u'.'))
            return true;
    }
    return QFileInfo(path).isSymLink();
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
void removeCardsAt(QList<Card> &cards, const QSet<QString> &paths)
{
    cards.removeIf([&](const Card &card) { return paths.contains(normalizedFileURLPath(card.fileURL)); });
}

// Whether `url` has a component named `name` followed by a separator.
bool hasFolderComponent(QStringView url, QStringView name)
{
    qsizetype componentStart = 0;
    for (qsizetype slash = url.indexOf(u'/'); slash >= 0; slash = url.indexOf(u'/', slash + 1)) {
        if (slash - componentStart == name.size() && url.sliced(componentStart, name.size()) == name)
            return true;
        componentStart = slash + 1;
    }
    return false;
}

// Whether anything the index holds lies below the folder path `path`.
bool holdsAnythingBelow(const VaultIndex &index, const QString &path)
{
    const QString prefix = path + u'/';
    // Cleaning a path only drops components, so a URL below the folder holds
    // the folder's name as a component followed by a separator: only those
    // are cleaned.
    const QString name = lastPathComponent(path);
    auto below = [&](const QString &url) {
        return hasFolderComponent(url, name) && normalizedFileURLPath(url).startsWith(prefix);
    };
    for (const QString &url : index.cardDocumentURLs())
        if (below(url))
            return true;
    for (const auto &entry : index.indexEntries())
        if (below(entry.fileURL))
            return true;
    for (const VaultIndexedCard &card : index.indexedCards())
        if (below(card.fileURL()))
            return true;
    return false;
}

// A folder appearing or vanishing is reported as one URL; only a full load
// can pick up (or drop) the files inside it.
bool isFolderLevelChange(const VaultIndex &index, const QString &url, const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // A card file the index read was a file, not a folder: a deleted card
    // needs no look at everything the index holds.
    if (index.cardDocumentURLs().contains(url))
        return false;
    return !info.exists() && holdsAnythingBelow(index, path);
}

// Whether the index holds a card document outside the "cards" folder, as
// one loaded before the folder existed does.
bool holdsDocumentsOutside(const VaultIndex &index, const QString &cardsPath)
{
    const QString prefix = cardsPath + u'/';
    for (const QString &url : index.cardDocumentURLs()) {
        if (!normalizedFileURLPath(url).startsWith(prefix))
            return true;
    }
    return false;
}

// One changed file to read again: the URL read (standardised) and the
// normalised path by which what the index holds of it is found.
struct ChangedFile {
    QString url;
    QString path;
    bool excluded = false;
};

// What a batch asks for, decided before anything is read.
struct RefreshPlan {
    QList<ChangedFile> cardFiles;
    QList<ChangedFile> indexFiles;
    bool reloadBibliography = false;
    bool reassignKeys = false;
};

// Sorts every URL of the batch into the plan; false when the batch holds
// something that only a full load can follow.
bool planRefresh(const VaultIndex &index, const QSet<QString> &changedURLs, const QString &vaultPath,
    RefreshPlan &plan)
{
    const QString cardsPath = vaultPath + QStringLiteral("/cards");
    // Without a "cards" folder the load reads every Markdown file of the
    // vault as a card file, those of the Index folder included.
    const bool flat = !QFileInfo(cardsPath).isDir();
    const std::optional<QString> &bibliographyURL = index.bibliography().fileURL;
    const std::optional<QString> bibliographyPath =
        bibliographyURL ? std::optional<QString>(normalizedFileURLPath(*bibliographyURL)) : std::nullopt;

    for (const QString &changed : changedURLs) {
        const QString url = standardizedPath(changed);
        const QString path = normalizedFileURLPath(changed);
        if (path == vaultPath)
            return false;
        if (!path.startsWith(vaultPath + u'/')) {
            // A bibliography configured at a path outside the vault.
            if (!bibliographyPath || path != *bibliographyPath)
                return false;
            plan.reloadBibliography = true;
            continue;
        }
        const QString relative = path.mid(vaultPath.size() + 1);
        const QString suffix = lowerSuffix(relative);
        const bool underCards = relative.startsWith(QLatin1String("cards/"));
        const bool underIndex = relative.startsWith(QLatin1String("index/"));

        if (flat) {
            if (suffix == QLatin1String("md")) {
                const bool excluded = isExcludedByLoad(relative, url);
                plan.cardFiles.append({url, path, excluded});
                if (underIndex)
                    plan.indexFiles.append({url, path, isExcludedByLoad(relative.mid(6), url)});
                continue;
            }
            // A folder anywhere may hold card files, unless the load passes
            // over it (the trash the application moves deleted notes to).
            if (isExcludedByLoad(relative, url))
                continue;
            if (isFolderLevelChange(index, url, path))
                return false;
        } else if (relative == QLatin1String("cards")) {
            // The folder itself re-reads nothing, unless the index was loaded
            // while there was no such folder.
            if (holdsDocumentsOutside(index, cardsPath))
                return false;
            continue;
        }

        if (underCards || underIndex) {
            if (isFolderLevelChange(index, url, path))
                return false;
            if (suffix != QLatin1String("md") || flat)
                continue;
            const ChangedFile file{url, path, isExcludedByLoad(relative.mid(6), url)};
            if (underCards)
                plan.cardFiles.append(file);
            else
                plan.indexFiles.append(file);
        } else if (suffix == QLatin1String("bib") || relative == bibliographyPathFileName) {
            plan.reloadBibliography = true;
        } else if (relative == QLatin1String("bibliography-import/manifest.json")) {
            plan.reassignKeys = true;
        } else if (relative.startsWith(QLatin1String("images/")) || relative.startsWith(QLatin1String("attachments/"))
                   || relative.startsWith(vaultStateFilePath({})) || isExcludedByLoad(relative, url)) {
            // The load reads none of these: the trash, hidden folders.
            continue;
        } else if (relative.contains(u'/')) {
            return false;
        }
    }
    return true;
}

// One card file as read again: its document, or nothing when it could not
// be read or decoded.
std::optional<ParsedCardDocument> readCardFile(const ChangedFile &file)
{
    try {
        return coordinatedRead(
            file.url, [](const QString &grantedURL) { return ParsedCardDocument::fromContentsOf(grantedURL); });
    } catch (const FileError &) {
        return std::nullopt;
    } catch (const FileReadError &) {
        return std::nullopt;
    }
}

// Reads one card file again into the working lists; a file that cannot be
// read or decoded becomes no card and gets the undecodable-file diagnostic,
// and stays among the vault's Markdown files, as after a full load.
void reReadCardFile(VaultIndexSources &sources, const ChangedFile &file, bool &reassignKeys,
    const QHash<QString, std::optional<ParsedCardDocument>> &alreadyRead)
{
    if (file.excluded || !QFileInfo::exists(file.url))
        return;
    const auto earlier = alreadyRead.constFind(file.path);
    const std::optional<ParsedCardDocument> read = earlier != alreadyRead.cend() ? *earlier : readCardFile(file);
    if (read) {
        const ParsedCardDocument &document = *read;
        sources.cardDocumentURLs->insert(document.fileURL);
        appendCardsOfDocument(document, sources);
        if (document.noteType == ZettelNoteType::litPending)
            reassignKeys = true;
        sources.parseDiagnostics.append(documentParseDiagnostics(document));
    } else {
        sources.cardDocumentURLs->insert(file.url);
        sources.parseDiagnostics.append(undecodableFileDiagnostic(file.url));
    }
}

// The common case of one placed card edited on disk that keeps its file,
// address and uuid: the card is patched into the index in place, which
// gives what a build over the patched lists gives, without the build.
std::optional<VaultIndex> patchedForOneCard(const VaultIndex &index, const ChangedFile &file,
    const std::optional<ParsedCardDocument> &document)
{
    if (!document || document->noteType != ZettelNoteType::zettel || !documentParseDiagnostics(*document).isEmpty())
        return std::nullopt;
    const std::optional<ZettelCard> card = ZettelCard::fromDocument(*document);
    if (!card || !index.cardsByID().contains(card->id))
        return std::nullopt;
    // The file held one placed card and nothing else before.
    for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics()) {
        if (normalizedFileURLPath(diagnostic.fileURL) == file.path)
            return std::nullopt;
    }
    const VaultIndexedCard &stored = index.indexedCardsByID().value(VaultIndexedCardID::placed(card->id));
    if (!stored.item().placedCard())
        return std::nullopt;
    return index.replacingRereadPlacedCard(*card);
}

// Whether `url` names the file at the normalised `path`, whose last
// component is `name`. Cleaning keeps a path's last component, so only a
// URL ending in a separator and the name is cleaned.
bool namesFileAt(const QString &url, QStringView name, const QString &path)
{
    const qsizetype start = url.size() - name.size();
    return start > 0 && url.at(start - 1) == u'/' && QStringView(url).sliced(start) == name
        && normalizedFileURLPath(url) == path;
}

// A new file holding one placed card and nothing else: the card joins the
// box as a card this program placed would, which gives what a build over
// the lists with it gives, without the build.
// Whether a load makes an inbox card of the document: an inbox note that
// carries no key of another kind (it is on its way to another kind then).
bool becomesInboxCard(const ParsedCardDocument &document)
{
    return document.noteType == ZettelNoteType::inbox && !document.metadata.contains(QStringLiteral("zettel-id"))
        && !document.metadata.contains(QStringLiteral("citekey")) && !document.metadata.contains(QStringLiteral("hub"));
}

std::optional<VaultIndex> patchedForNewCard(const VaultIndex &index, const ChangedFile &file,
    const std::optional<ParsedCardDocument> &document)
{
    if (!document || !index.sourceVaultURL() || document->noteType != ZettelNoteType::zettel
        || !documentParseDiagnostics(*document).isEmpty())
        return std::nullopt;
    const std::optional<ZettelCard> card = ZettelCard::fromDocument(*document);
    if (!card || index.cardsByID().contains(card->id))
        return std::nullopt;
    // The index holds nothing of the file yet, under any spelling.
    const QString name = lastPathComponent(file.path);
    for (const QString &url : index.cardDocumentURLs()) {
        if (namesFileAt(url, name, file.path))
            return std::nullopt;
    }
    for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics()) {
        if (normalizedFileURLPath(diagnostic.fileURL) == file.path)
            return std::nullopt;
    }
    return index.insertPlacedCard(*card);
}

// Whether the index holds nothing of the file, under any spelling: no card,
// no document and no diagnostic of its reading.
bool holdsNothingOf(const VaultIndex &index, const ChangedFile &file)
{
    const QString name = lastPathComponent(file.path);
    const auto isTheFile = [&](const QString &url) { return namesFileAt(url, name, file.path); };
    const QSet<QString> &documents = index.cardDocumentURLs();
    const QList<VaultIndexedCard> &cards = index.indexedCards();
    const QList<VaultIndexDiagnostic> &diagnostics = index.parseDiagnostics();
    return std::none_of(documents.cbegin(), documents.cend(), isTheFile)
        && std::none_of(cards.cbegin(), cards.cend(),
            [&](const VaultIndexedCard &card) { return isTheFile(card.fileURL()); })
        && std::none_of(diagnostics.cbegin(), diagnostics.cend(), [&](const VaultIndexDiagnostic &diagnostic) {
               return normalizedFileURLPath(diagnostic.fileURL) == file.path;
           });
}

// Whether the index holds the file under the one spelling `cardFileURL`, as
// one card and nothing else, and nothing of its reading went wrong.
bool holdsFileAsOneCard(const VaultIndex &index, const ChangedFile &file, const QString &cardFileURL)
{
    const QString name = lastPathComponent(file.path);
    const auto isTheFile = [&](const QString &url) { return namesFileAt(url, name, file.path); };
    for (const QString &url : index.cardDocumentURLs()) {
        if (url != cardFileURL && isTheFile(url))
            return false;
    }
    qsizetype held = 0;
    for (const VaultIndexedCard &indexed : index.indexedCards()) {
        if (isTheFile(indexed.fileURL()))
            ++held;
    }
    if (held != 1)
        return false;
    for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics()) {
        if (normalizedFileURLPath(diagnostic.fileURL) == file.path)
            return false;
    }
    return true;
}

// A deleted file that held one placed card and nothing else: the card
// leaves the box as it would after a build over the lists without it.
std::optional<VaultIndex> patchedForDeletedCard(const VaultIndex &index, const ChangedFile &file)
{
    const ZettelCard *card = index.cardsByID().pointer(file.url);
    if (!card || normalizedFileURLPath(card->fileURL) != file.path || !holdsFileAsOneCard(index, file, card->fileURL))
        return std::nullopt;
    return index.removingPlacedCard(card->id);
}

// A deleted file that held one inbox card and nothing else (a note the
// user deleted): the card leaves the inbox.
std::optional<VaultIndex> patchedForDeletedInboxCard(const VaultIndex &index, const ChangedFile &file)
{
    const QString name = lastPathComponent(file.path);
    const UnplacedCard *card = nullptr;
    for (const UnplacedCard &candidate : index.unplacedCards()) {
        if (!namesFileAt(candidate.fileURL, name, file.path))
            continue;
        if (card)
            return std::nullopt;
        card = &candidate;
    }
    if (!card || !holdsFileAsOneCard(index, file, card->fileURL))
        return std::nullopt;
    return index.removingUnplacedCard(card->id);
}

// Whether a card of the index holds the uuid, as the duplicate check keys
// it: a placed card's trimmed, every note's as it stands, lower-cased.
bool holdsUUID(const VaultIndex &index, const QString &uuid)
{
    const QString key = uuid.toLower();
    const auto holds = [&key](const auto &cards) {
        return std::any_of(cards.cbegin(), cards.cend(), [&key](const auto &card) { return lowersTo(card.uuid, key); });
    };
    const QList<ZettelCard> &placed = index.cards();
    return std::any_of(placed.cbegin(), placed.cend(),
               [&key](const ZettelCard &card) {
                   return card.uuid && lowersTo(trimBlanksAndLineEndsView(*card.uuid), key);
               })
        || holds(index.unplacedCards()) || holds(index.literatureNotes()) || holds(index.pendingLiteratureNotes());
}

// A new file that holds one inbox card (a note written by another program
// or synced in): the card joins the inbox as a saved new note does. A uuid
// that another card holds is left to a build, which reports the duplicate.
std::optional<VaultIndex> patchedForNewInboxCard(const VaultIndex &index, const ChangedFile &file,
    const std::optional<ParsedCardDocument> &document)
{
    if (!document || !index.sourceVaultURL() || !becomesInboxCard(*document)
        || !documentParseDiagnostics(*document).isEmpty() || !holdsNothingOf(index, file))
        return std::nullopt;
    const UnplacedCard card = UnplacedCard::fromDocument(*document);
    if (holdsUUID(index, card.uuid))
        return std::nullopt;
    return index.insertingUnplacedCard(card);
}

// The index after one changed card file, patched for it alone; absent when
// only a build over the lists can follow the file. A file read here is kept
// in `read`, so that such a build does not read it again.
std::optional<VaultIndex> patchedForCardFile(const VaultIndex &index, const ChangedFile &file,
    QHash<QString, std::optional<ParsedCardDocument>> &read)
{
    // The load passes over an excluded file, and over a file that is gone;
    // one the index never held leaves it as it is (the old name of a file
    // renamed by a save the index already holds, a temporary file).
    const bool gone = file.excluded || !QFileInfo::exists(file.url);
    if (gone && holdsNothingOf(index, file))
        return index;
    if (file.excluded)
        return std::nullopt;
    if (gone) {
        if (std::optional<VaultIndex> patched = patchedForDeletedCard(index, file))
            return patched;
        return patchedForDeletedInboxCard(index, file);
    }
    const std::optional<ParsedCardDocument> &document = *read.insert(file.path, readCardFile(file));
    if (std::optional<VaultIndex> patched = patchedForOneCard(index, file, document))
        return patched;
    if (std::optional<VaultIndex> patched = patchedForNewCard(index, file, document))
        return patched;
    return patchedForNewInboxCard(index, file, document);
}

void reReadIndexFile(VaultIndexSources &sources, const ChangedFile &file)
{
    if (file.excluded || !QFileInfo::exists(file.url))
        return;
    try {
        sources.indexEntries.append(
            coordinatedRead(file.url, [](const QString &grantedURL) { return parseIndexEntryFile(grantedURL); }));
    } catch (const FileError &) {
        // An entry file that cannot be coordinated or read contributes
        // nothing and reports nothing.
    } catch (const FileReadError &) {
    }
}

// The bibliography and the pending-source hand-off as they are now, read
// under one coordinated read of the vault folder. A read that cannot be
// coordinated gives what a missing file gives.
void reloadVaultFiles(VaultIndexSources &sources, const QString &vaultURL, bool bibliography, bool pendingKeys)
{
    PendingBibliographySources pending;
    try {
        coordinatedRead(vaultURL, [&](const QString &grantedURL) {
            if (bibliography)
                sources.bibliography = loadBibliography(grantedURL);
            if (pendingKeys)
                pending = loadPendingBibliographySources(grantedURL);
        });
    } catch (const FileError &) {
        if (bibliography)
            sources.bibliography = BibTeXBibliography::empty();
    }
    if (!pendingKeys)
        return;
    for (PendingLiteratureNote &note : sources.pendingLiteratureNotes) {
        const auto source = pending.sourceForNoteFileName(lastPathComponent(note.fileURL));
        note.temporaryBibKey = source ? std::optional<QString>(source->temporaryBibKey) : std::nullopt;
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
    if (becomesInboxCard(document))
        sources.inboxCards.append(UnplacedCard::fromDocument(document));
    if (auto note = LiteratureNote::fromDocument(document))
        sources.literatureNotes.append(*note);
    if (auto note = PendingLiteratureNote::fromDocument(document, std::nullopt))
        sources.pendingLiteratureNotes.append(*note);
}

// The most card files a refresh patches in one after another. A patch on a
// vault of tens of thousands of cards takes from a few to some tens of
// milliseconds, a build a few hundred.
constexpr qsizetype cardFilesPatchedOneByOne = 8;

std::optional<VaultIndex> refreshIndexForChangedFiles(const VaultIndex &index, const QSet<QString> &changedURLs,
                                                      const QString &vaultURL)
{
    if (changedURLs.isEmpty())
        return index;
    QString vaultPath = normalizedFileURLPath(vaultURL);
    if (vaultPath.size() > 1 && vaultPath.endsWith(u'/'))
        vaultPath.chop(1);

    RefreshPlan plan;
    if (!planRefresh(index, changedURLs, vaultPath, plan))
        return std::nullopt;

    // Card files alone are patched into the index one after another: each
    // patch gives what a build over the lists gives, so their sequence does
    // too. Files the load never reads (application state, images) change
    // nothing. One file that cannot be patched so sends the whole batch to
    // the build, from the index as it was; so does a batch of many files
    // (a sync, a checkout), for which one build costs less than a patch
    // after each file.
    QHash<QString, std::optional<ParsedCardDocument>> alreadyRead;
    if (plan.indexFiles.isEmpty() && !plan.reloadBibliography && !plan.reassignKeys && index.sourceVaultURL()
        && plan.cardFiles.size() <= cardFilesPatchedOneByOne) {
        std::optional<VaultIndex> patched = index;
        QSet<QString> seen;
        for (const ChangedFile &file : std::as_const(plan.cardFiles)) {
            if (seen.contains(file.path))
                continue;
            seen.insert(file.path);
            patched = patchedForCardFile(*patched, file, alreadyRead);
            if (!patched)
                break;
        }
        if (patched)
            return patched;
    }

    VaultIndexSources sources = index.sources();

    // What the index holds of a changed file leaves it first: its cards,
    // its document URL and the diagnostics of its last reading.
    if (!plan.cardFiles.isEmpty()) {
        QSet<QString> paths;
        for (const ChangedFile &file : std::as_const(plan.cardFiles))
            paths.insert(file.path);
        removeCardsAt(sources.placedCards, paths);
        removeCardsAt(sources.inboxCards, paths);
        removeCardsAt(sources.literatureNotes, paths);
        removeCardsAt(sources.pendingLiteratureNotes, paths);
        sources.cardDocumentURLs->removeIf([&](const QString &url) { return paths.contains(normalizedFileURLPath(url)); });
        sources.parseDiagnostics.removeIf(
            [&](const VaultIndexDiagnostic &diagnostic) { return paths.contains(normalizedFileURLPath(diagnostic.fileURL)); });
    }
    if (!plan.indexFiles.isEmpty()) {
        QSet<QString> paths;
        for (const ChangedFile &file : std::as_const(plan.indexFiles))
            paths.insert(file.path);
        sources.indexEntries.removeIf(
            [&](const IndexEntry &entry) { return paths.contains(normalizedFileURLPath(entry.fileURL)); });
    }

    // The same file reported under two spellings is read once.
    QSet<QString> read;
    for (const ChangedFile &file : std::as_const(plan.cardFiles)) {
        if (!read.contains(file.path)) {
            read.insert(file.path);
            reReadCardFile(sources, file, plan.reassignKeys, alreadyRead);
        }
    }
    read.clear();
    for (const ChangedFile &file : std::as_const(plan.indexFiles)) {
        if (!read.contains(file.path)) {
            read.insert(file.path);
            reReadIndexFile(sources, file);
        }
    }

    if (plan.reloadBibliography || plan.reassignKeys)
        reloadVaultFiles(sources, vaultURL, plan.reloadBibliography, plan.reassignKeys);
    sources.sourceVaultURL = index.sourceVaultURL() ? index.sourceVaultURL() : std::optional<QString>(vaultURL);
    return buildVaultIndex(std::move(sources));
}

} // namespace sarvinel
