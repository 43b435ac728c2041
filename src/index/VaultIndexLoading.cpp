#include "index/VaultIndexLoading.h"

#include "bibliography/BibliographyLocation.h"
#include "bibliography/PendingBibliographySources.h"
#include "index/AbandonedVaultWrites.h"
#include "index/BackgroundRelease.h"
#include "platform/ParallelWork.h"
#include "index/VaultValidation.h"
#include "model/CardDocumentScan.h"
#include "model/CardFileReading.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"
#include "store/IndexEntryFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>
#include <variant>
#include <vector>

namespace sarvinel {

namespace {

QStringList pathComponents(const QString &path)
{
    return standardizedPath(path).split(u'/', Qt::SkipEmptyParts);
}

QString rebased(const QString &url, const QStringList &rootComponents, const QString &vaultURL)
{
    const QStringList components = pathComponents(url);
    if (components.size() < rootComponents.size())
        return url;
    for (qsizetype i = 0; i < rootComponents.size(); ++i) {
        if (components.at(i) != rootComponents.at(i))
            return url;
    }
    QString result = vaultURL;
    for (qsizetype i = rootComponents.size(); i < components.size(); ++i)
        result = appendingPathComponent(result, components.at(i));
    // A vault read where it lies keeps the walk's own path, so that a card
    // holds one copy of it rather than two.
    return result == url ? url : result;
}

// One card file after reading and routing.
struct LoadedFile {
    // The file's URL under the vault URL.
    QString url;
    bool decodable = false;
    // The diagnostics of the parsed document; the document itself is not
    // kept, its fields live on in the card.
    QList<VaultIndexDiagnostic> diagnostics;
    // The card the file became, if any; one slot for every kind keeps the
    // list of all files small.
    std::variant<std::monostate, ZettelCard, UnplacedCard, LiteratureNote, PendingLiteratureNote> card;
};

// An inbox file that already carries one of these keys is on its way to
// another kind and is left out without a diagnostic; presence counts,
// whatever the value.
bool carriesKeyOfAnotherKind(const DrawerMetadata &metadata)
{
    return metadata.contains(QStringLiteral("zettel-id")) || metadata.contains(QStringLiteral("citekey"))
        || metadata.contains(QStringLiteral("hub"));
}

// The document's card, made with its raw body taken over; `rawBodyUTF8`,
// when given, is exactly the raw body's UTF-8.
void route(LoadedFile &file, ParsedCardDocument &&document, const PendingBibliographySources &pendingSources,
           std::optional<QByteArrayView> rawBodyUTF8)
{
    switch (document.noteType) {
    case ZettelNoteType::zettel:
        if (std::optional<ZettelCard> card = placedCardTakingBody(std::move(document), rawBodyUTF8))
            file.card = std::move(*card);
        break;
    case ZettelNoteType::inbox:
        if (!carriesKeyOfAnotherKind(document.metadata))
            file.card = inboxCardTakingBody(std::move(document), rawBodyUTF8);
        break;
    case ZettelNoteType::lit:
        if (std::optional<LiteratureNote> note = literatureNoteTakingBody(std::move(document), rawBodyUTF8))
            file.card = std::move(*note);
        break;
    case ZettelNoteType::litPending: {
        const std::optional<PendingBibliographySource> source =
            pendingSources.sourceForNoteFileName(lastPathComponent(document.fileURL));
        const std::optional<QString> temporaryKey =
            source ? std::optional<QString>(source->temporaryBibKey) : std::nullopt;
        if (std::optional<PendingLiteratureNote> note
            = pendingLiteratureNoteTakingBody(std::move(document), temporaryKey, rawBodyUTF8))
            file.card = std::move(*note);
        break;
    }
    case ZettelNoteType::invalid:
        break;
    }
}

// Reads and parses one card file into `file`. `buffer` is the reading
// thread's own, kept from file to file.
void loadFile(LoadedFile &file, const QString &path, QByteArray &buffer,
              const PendingBibliographySources &pendingSources, qint64 &readingNanoseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The caller's read of the vault folder covers the file.
    const bool read = readFileBytesInto(path, buffer);
    readingNanoseconds += timer.nsecsElapsed();
    if (!read)
        return;
    // Bytes that are not valid UTF-8 are never decoded with replacement
    // characters: such a file becomes no card and is never rewritten.
    std::optional<QString> text = decodeStrictUTF8(buffer);
    if (!text)
        return;
    file.decodable = true;
    // The document takes the text over: a huge card is not held twice. The
    // Markdown parse reads the file's own bytes of the body.
    ParsedCardFile parsed = parseCardFileTakingText(std::move(*text), buffer, file.url);
    text.reset();
    file.diagnostics = documentParseDiagnostics(parsed.document);
    route(file, std::move(parsed.document), pendingSources, parsed.rawBodyUTF8);
}

// The card files as the walk finds them, shared between the walk and the
// threads that read them.
class CardFileQueue {
public:
    void add(const QStringList &paths)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_paths.append(paths);
        }
        m_changed.notify_all();
    }

    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_listed = true;
        }
        m_changed.notify_all();
    }

    // The next file to read and its place in the walk; absent once the walk
    // is over and every file is taken.
    std::optional<std::pair<qsizetype, QString>> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_next < m_paths.size() || m_listed; });
        if (m_next == m_paths.size())
            return std::nullopt;
        const qsizetype index = m_next++;
        return std::make_pair(index, m_paths.at(index));
    }

    // Every path, once the walk is over.
    QStringList paths() const
    {
        const std::lock_guard lock(m_mutex);
        return m_paths;
    }

    // Frees the paths once every file is read, so that the memory serves
    // what is made of the files.
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_paths = QStringList();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_paths;
    qsizetype m_next = 0;
    bool m_listed = false;
};

// A read buffer larger than this is dropped after the load.
constexpr qsizetype keptBufferBytes = qsizetype(1) << 20;
// A file this large leaves a lot of freed memory behind its parse.
constexpr qsizetype hugeFileBytes = qsizetype(8) << 20;

void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

double elapsedMilliseconds(QElapsedTimer &timer)
{
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return elapsed;
}

// Moves the cards of the loaded files, in scan order, into the lists of
// their kinds; the parse diagnostics follow: those of the documents in scan
// order, then one for each file that could not be decoded; the list of card
// file URLs holds every file. Each list is made on a thread of its own,
// which reads only what no other one moves.
void collectLoadedFiles(const std::vector<LoadedFile *> &files, const std::vector<qsizetype> &scanOrder,
    VaultIndexSources &sources)
{
    const auto inScanOrder = [&](auto &&visit) {
        for (const qsizetype index : scanOrder)
            visit(*files[std::size_t(index)]);
    };
    const auto collect = [&](auto &list) {
        using Card = typename std::remove_reference_t<decltype(list)>::value_type;
        qsizetype count = 0;
        inScanOrder([&](const LoadedFile &file) { count += file.decodable && std::holds_alternative<Card>(file.card); });
        list.reserve(count);
        inScanOrder([&](LoadedFile &file) {
            if (file.decodable)
                if (auto *card = std::get_if<Card>(&file.card))
                    list.append(std::move(*card));
        });
    };
    QStringList cardDocumentURLs;
    runConcurrentlyWhen(qsizetype(files.size()) >= itemsWorthThreads,
        [&] {
            cardDocumentURLs.reserve(qsizetype(files.size()));
            inScanOrder([&](const LoadedFile &file) { cardDocumentURLs.append(file.url); });
        },
        [&] { collect(sources.placedCards); },
        [&] {
            collect(sources.inboxCards);
            collect(sources.literatureNotes);
            collect(sources.pendingLiteratureNotes);
        },
        [&] {
            QStringList undecodableURLs;
            inScanOrder([&](LoadedFile &file) {
                if (file.decodable)
                    sources.parseDiagnostics.append(std::move(file.diagnostics));
                else
                    undecodableURLs.append(file.url);
            });
            for (const QString &url : std::as_const(undecodableURLs))
                sources.parseDiagnostics.append(undecodableFileDiagnostic(url));
        });
    sources.cardDocumentURLList = std::move(cardDocumentURLs);
}

} // namespace

QString rebasedFileURL(const QString &url, const QString &scanRoot, const QString &vaultURL)
{
    return rebased(url, pathComponents(scanRoot), vaultURL);
}

VaultIndex loadVaultIndex(const QString &scanRoot, const QString &vaultURL, VaultLoadTimings *timings)
{
    QElapsedTimer timer;
    timer.start();
    VaultLoadTimings spent;

    const QStringList rootComponents = pathComponents(scanRoot);
    const PendingBibliographySources pendingSources = loadPendingBibliographySources(scanRoot);

    // One thread walks the card folders and hands each file found to the
    // threads that read and parse (it joins them once the walk is over and
    // the files are put in order). Each file is read and parsed by one
    // thread, so that its bytes are dropped at once and their memory serves
    // the next file. The timings split the stage by the time the threads
    // spent reading and parsing. The bibliography and the Index entries are
    // read by the walking thread meanwhile, before it joins the readers.
    CardFileQueue queue;
    std::vector<qsizetype> scanOrder;
    const qsizetype threadCount = parallelThreadCount(std::numeric_limits<qsizetype>::max(), 1);
    using LoadedFiles = std::vector<std::pair<qsizetype, LoadedFile>>;
    std::vector<LoadedFiles> loadedByThread(static_cast<std::size_t>(threadCount));
    std::atomic<qint64> readingNanoseconds{0};
    std::atomic<qint64> parsingNanoseconds{0};
    std::atomic<qint64> listingNanoseconds{0};
    qint64 bibliographyNanoseconds = 0;
    qint64 indexEntriesNanoseconds = 0;
    std::atomic<bool> sawHugeFile{false};
    VaultIndexSources sources;
    runOnThreads(threadCount, [&](qsizetype thread) {
        if (thread == 0) {
            // The readers must not wait for files forever if the walk fails.
            const auto finished = qScopeGuard([&queue] { queue.finish(); });
            QElapsedTimer listingTimer;
            listingTimer.start();
            QStringList batch;
            QStringList replacements;
            forEachMarkdownFile(
                cardsRootURL(scanRoot),
                [&](const QString &path) {
                    batch.append(path);
                    if (batch.size() == 64) {
                        queue.add(batch);
                        batch.clear();
                    }
                },
                [&](const QString &path) { replacements.append(path); });
            queue.add(batch);
            queue.finish();
            const QStringList scannedURLs = queue.paths();
            scanOrder.resize(std::size_t(scannedURLs.size()));
            std::iota(scanOrder.begin(), scanOrder.end(), qsizetype(0));
            std::stable_sort(scanOrder.begin(), scanOrder.end(), [&](qsizetype a, qsizetype b) {
                return precedesInCardFileOrder(scannedURLs.at(a), scannedURLs.at(b));
            });
            listingNanoseconds += listingTimer.nsecsElapsed();
            QElapsedTimer sideTimer;
            sideTimer.start();
            sources.bibliography = loadBibliography(scanRoot);
            bibliographyNanoseconds = sideTimer.nsecsElapsed();
            sideTimer.restart();
            // Saves killed in their last step left their files behind.
            removeAbandonedVaultWrites(scanRoot, replacements);
            sources.indexEntries = loadIndexEntries(scanRoot);
            indexEntriesNanoseconds = sideTimer.nsecsElapsed();
        }
        thread_local QByteArray buffer;
        auto &loaded = loadedByThread[std::size_t(thread)];
        qint64 reading = 0;
        qint64 working = 0;
        while (const auto next = queue.take()) {
            QElapsedTimer fileTimer;
            fileTimer.start();
            LoadedFile file;
            file.url = rebased(next->second, rootComponents, vaultURL);
            loadFile(file, next->second, buffer, pendingSources, reading);
            loaded.emplace_back(next->first, std::move(file));
            working += fileTimer.nsecsElapsed();
        }
        // The buffer of a huge card is not kept for the next load.
        if (buffer.capacity() > hugeFileBytes)
            sawHugeFile = true;
        if (buffer.capacity() > keptBufferBytes)
            buffer = QByteArray();
        readingNanoseconds += reading;
        parsingNanoseconds += working - reading;
    });
    // A huge card's Markdown tree, many times its size, was freed by the
    // thread that parsed it; its pages go back to the system now, or the
    // build would add its own peak on top of them.
    if (sawHugeFile)
        releaseFreedMemory();
    queue.clear();
    // Each file by its place in the walk, where the thread that read it
    // left it.
    std::vector<LoadedFile *> files(scanOrder.size());
    for (auto &loaded : loadedByThread) {
        for (auto &[index, file] : loaded)
            files[std::size_t(index)] = &file;
    }
    const double readingAndParsing = elapsedMilliseconds(timer);
    const double threadTime = double(std::max<qint64>(listingNanoseconds + readingNanoseconds + parsingNanoseconds
            + bibliographyNanoseconds + indexEntriesNanoseconds,
        1));
    const auto share = [&](qint64 nanoseconds) { return readingAndParsing * double(nanoseconds) / threadTime; };
    spent.reading = share(listingNanoseconds + readingNanoseconds);
    spent.parsing = share(parsingNanoseconds);
    spent.bibliography = share(bibliographyNanoseconds);
    spent.indexEntries = share(indexEntriesNanoseconds);

    collectLoadedFiles(files, scanOrder, sources);
    // What the cards left of their files is freed on the release thread.
    releaseInBackground([dropped = std::make_shared<std::vector<LoadedFiles>>(std::move(loadedByThread))]() mutable {
        dropped.reset();
    });
    spent.parsing += elapsedMilliseconds(timer);

    sources.sourceVaultURL = vaultURL;
    VaultIndex index = buildVaultIndex(std::move(sources));
    spent.build = elapsedMilliseconds(timer);
    if (timings)
        *timings = spent;
    return index;
}

std::optional<QString> vaultFolderAccessError(const QString &vaultURL)
{
    const QFileInfo folder(vaultURL);
    if (folder.isDir() && folder.isReadable())
        return std::nullopt;
    return QCoreApplication::translate("VaultLoading",
        "The vault folder \u201c%1\u201d cannot be opened: it is missing, is not a folder, or may not be read.")
        .arg(vaultURL);
}

VaultIndex loadWorkingVaultIndex(const QString &vaultURL)
{
    return coordinatedRead(vaultURL, [&](const QString &grantedURL) { return loadVaultIndex(grantedURL, vaultURL); });
}

} // namespace sarvinel
