#include "index/VaultIndexLoading.h"

#include "bibliography/BibliographyLocation.h"
#include "bibliography/PendingBibliographySources.h"
#include "index/ParallelWork.h"
#include "index/VaultValidation.h"
#include "model/CardDocumentScan.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"
#include "store/IndexEntryFiles.h"

#include <QElapsedTimer>

#include <atomic>
#include <variant>
#include <vector>

namespace sarvinel {

namespace {

// Files per thread below which reading or parsing on more threads does not
// pay.
constexpr qsizetype filesPerThread = 64;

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
    return result;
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

void route(LoadedFile &file, const ParsedCardDocument &document, const PendingBibliographySources &pendingSources)
{
    switch (document.noteType) {
    case ZettelNoteType::zettel:
        if (std::optional<ZettelCard> card = ZettelCard::fromDocument(document))
            file.card = std::move(*card);
        break;
    case ZettelNoteType::inbox:
        if (!carriesKeyOfAnotherKind(document.metadata))
            file.card = UnplacedCard::fromDocument(document);
        break;
    case ZettelNoteType::lit:
        if (std::optional<LiteratureNote> note = LiteratureNote::fromDocument(document))
            file.card = std::move(*note);
        break;
    case ZettelNoteType::litPending: {
        const std::optional<PendingBibliographySource> source =
            pendingSources.sourceForNoteFileName(lastPathComponent(document.fileURL));
        const std::optional<QString> temporaryKey =
            source ? std::optional<QString>(source->temporaryBibKey) : std::nullopt;
        if (std::optional<PendingLiteratureNote> note = PendingLiteratureNote::fromDocument(document, temporaryKey))
            file.card = std::move(*note);
        break;
    }
    case ZettelNoteType::invalid:
        break;
    }
}

double elapsedMilliseconds(QElapsedTimer &timer)
{
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return elapsed;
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

    const QStringList scannedURLs = enumerateMarkdownFiles(cardsRootURL(scanRoot));
    const QStringList rootComponents = pathComponents(scanRoot);
    const PendingBibliographySources pendingSources = loadPendingBibliographySources(scanRoot);
    const double listing = elapsedMilliseconds(timer);

    // Each file is read and parsed by the same thread, one after the other,
    // so that its bytes are dropped at once and their memory serves the next
    // file. The two stages overlap on the threads; the timings split the
    // stage by the time the threads spent in each.
    std::vector<LoadedFile> files(scannedURLs.size());
    std::atomic<qint64> readingNanoseconds{0};
    std::atomic<qint64> parsingNanoseconds{0};
    forEachIndexInParallel(scannedURLs.size(), filesPerThread, [&](qsizetype i) {
        QElapsedTimer fileTimer;
        fileTimer.start();
        LoadedFile &file = files[i];
        file.url = rebased(scannedURLs.at(i), rootComponents, vaultURL);
        // The caller's read of the vault folder covers the file.
        std::optional<QByteArray> read = readFileBytes(scannedURLs.at(i));
        if (!read)
            return;
        QByteArray bytes = std::move(*read);
        const qint64 readTime = fileTimer.nsecsElapsed();
        readingNanoseconds += readTime;
        // Bytes that are not valid UTF-8 are never decoded with replacement
        // characters: such a file becomes no card and is never rewritten.
        std::optional<QString> text = decodeStrictUTF8(bytes);
        bytes = QByteArray();
        if (text) {
            file.decodable = true;
            const ParsedCardDocument document = ParsedCardDocument::fromText(*text, file.url);
            // The document holds copies of what it needs: a huge card is
            // not kept twice while its references are parsed.
            text.reset();
            file.diagnostics = documentParseDiagnostics(document);
            route(file, document, pendingSources);
        }
        parsingNanoseconds += fileTimer.nsecsElapsed() - readTime;
    });
    const double readingAndParsing = elapsedMilliseconds(timer);
    const double threadTime = double(std::max<qint64>(readingNanoseconds + parsingNanoseconds, 1));
    spent.reading = listing + readingAndParsing * double(readingNanoseconds) / threadTime;
    spent.parsing = readingAndParsing * double(parsingNanoseconds) / threadTime;

    // The parse diagnostics: those of the documents in scan order, then one
    // for each file that could not be decoded.
    VaultIndexSources sources;
    QStringList undecodableURLs;
    QSet<QString> cardDocumentURLs;
    cardDocumentURLs.reserve(scannedURLs.size());
    sources.placedCards.reserve(scannedURLs.size());
    for (LoadedFile &file : files) {
        cardDocumentURLs.insert(file.url);
        if (!file.decodable) {
            undecodableURLs.append(file.url);
            continue;
        }
        if (auto *placed = std::get_if<ZettelCard>(&file.card))
            sources.placedCards.append(std::move(*placed));
        else if (auto *inbox = std::get_if<UnplacedCard>(&file.card))
            sources.inboxCards.append(std::move(*inbox));
        else if (auto *literature = std::get_if<LiteratureNote>(&file.card))
            sources.literatureNotes.append(std::move(*literature));
        else if (auto *pending = std::get_if<PendingLiteratureNote>(&file.card))
            sources.pendingLiteratureNotes.append(std::move(*pending));
        sources.parseDiagnostics.append(std::move(file.diagnostics));
        file = LoadedFile();
    }
    for (const QString &url : std::as_const(undecodableURLs))
        sources.parseDiagnostics.append(undecodableFileDiagnostic(url));
    std::vector<LoadedFile>().swap(files);
    spent.parsing += elapsedMilliseconds(timer);

    sources.bibliography = loadBibliography(scanRoot);
    spent.bibliography = elapsedMilliseconds(timer);
    sources.indexEntries = loadIndexEntries(scanRoot);
    spent.indexEntries = elapsedMilliseconds(timer);

    sources.sourceVaultURL = vaultURL;
    sources.cardDocumentURLs = std::move(cardDocumentURLs);
    VaultIndex index = buildVaultIndex(std::move(sources));
    spent.build = elapsedMilliseconds(timer);
    if (timings)
        *timings = spent;
    return index;
}

VaultIndex loadWorkingVaultIndex(const QString &vaultURL)
{
    return coordinatedRead(vaultURL, [&](const QString &grantedURL) { return loadVaultIndex(grantedURL, vaultURL); });
}

} // namespace sarvinel
