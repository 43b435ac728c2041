/*
 * Turns card files into typed cards, one file at a time or a whole vault in one pass. Each card
 * read goes through coordinatedRead, and the conversion of the card's kind then decides whether
 * the parsed text is such a card. A refused text becomes an error naming the file in the
 * single-file readers, while the vault readers pass over it and sort what remains. Pending notes
 * also need the vault's manifest, which is read first.
 */
#include "store/CardReaders.h"

#include "model/CardDocumentScan.h"
#include "model/CardFileReading.h"
#include "model/CardOrders.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"
#include "store/CardStoreErrors.h"

namespace sarvinel {

namespace {

// Two paths are passed on: the one the coordination hands over and the one the caller asked for.
// They may differ, so keep their order.
ParsedCardDocument readDocument(const QString &fileURL)
{
    return coordinatedRead(fileURL, [&](const QString &readURL) { return loadParsedCardDocument(readURL, fileURL); });
}

// The card documents of the vault, or none when the coordinated read fails.
QList<ParsedCardDocument> readVaultDocuments(const QString &vaultURL)
{
    try {
        return coordinatedRead(vaultURL,
            [&](const QString &readURL) { return scanCardDocumentsInFolder(readURL, vaultURL); });
    } catch (const FileError &) {
        // Only a FileError becomes an empty list; another exception still reaches the caller.
        return {};
    }
}

// Looks up by the last path component alone, so the manifest must hold the note's current file
// name. Without an entry the note is converted with no key.
std::optional<QString> temporaryBibKeyFor(const PendingBibliographySources &sources, const QString &fileURL)
{
    const std::optional<PendingBibliographySource> source = sources.sourceForNoteFileName(lastPathComponent(fileURL));
    if (!source)
        return std::nullopt;
    return source->temporaryBibKey;
}

} // namespace

ZettelCard readPlacedCard(const QString &fileURL)
{
    // Read as a vault load reads a card: a save reads back the card it
    // wrote, and a card of megabytes read by the copying forms was held
    // several times over meanwhile.
    std::optional<ZettelCard> card = coordinatedRead(fileURL, [&](const QString &readURL) {
        UTF8FileContents contents = readUTF8FileContents(readURL);
        // The text is moved out here, so contents.text must not be used after this call.
        ParsedCardFile parsed = parseCardFileTakingText(std::move(contents.text), contents.bytes, fileURL);
        return placedCardTakingBody(std::move(parsed.document), parsed.rawBodyUTF8);
    });
    if (!card)
        throw CardFileReadError::unplacedCard(lastPathComponent(fileURL));
    return std::move(*card);
}

LiteratureNote readLiteratureNote(const QString &fileURL)
{
    std::optional<LiteratureNote> note = LiteratureNote::fromDocument(readDocument(fileURL));
    if (!note)
        throw LiteratureNoteError::notLiteratureNote(lastPathComponent(fileURL));
    return std::move(*note);
}

PendingLiteratureNote readPendingLiteratureNote(const QString &fileURL, const QString &vaultURL)
{
    // The manifest read ends before the note's read starts, so neither coordinated read is nested
    // in the other.
    const PendingBibliographySources sources = readPendingBibliographySources(vaultURL);
    std::optional<PendingLiteratureNote> note
        = PendingLiteratureNote::fromDocument(readDocument(fileURL), temporaryBibKeyFor(sources, fileURL));
    if (!note)
        throw LiteratureNoteError::notPendingLiteratureNote(lastPathComponent(fileURL));
    return std::move(*note);
}

QList<ZettelCard> readPlacedCards(const QString &vaultURL)
{
    QList<ZettelCard> cards;
    for (const ParsedCardDocument &document : readVaultDocuments(vaultURL)) {
        if (std::optional<ZettelCard> card = ZettelCard::fromDocument(document))
            cards.append(std::move(*card));
    }
    sortCardsInBoxOrder(cards);
    return cards;
}

QList<LiteratureNote> readLiteratureNotes(const QString &vaultURL)
{
    QList<LiteratureNote> notes;
    for (const ParsedCardDocument &document : readVaultDocuments(vaultURL)) {
        if (std::optional<LiteratureNote> note = LiteratureNote::fromDocument(document))
            notes.append(std::move(*note));
    }
    sortLiteratureNotes(notes);
    return notes;
}

QList<PendingLiteratureNote> readPendingLiteratureNotes(const QString &vaultURL)
{
    // Read once for the whole list; each document then finds its key in this copy.
    const PendingBibliographySources sources = readPendingBibliographySources(vaultURL);
    QList<PendingLiteratureNote> notes;
    for (const ParsedCardDocument &document : readVaultDocuments(vaultURL)) {
        if (std::optional<PendingLiteratureNote> note
            = PendingLiteratureNote::fromDocument(document, temporaryBibKeyFor(sources, document.fileURL)))
            notes.append(std::move(*note));
    }
    sortPendingLiteratureNotes(notes);
    return notes;
}

PendingBibliographySources readPendingBibliographySources(const QString &vaultURL)
{
    try {
        return coordinatedRead(vaultURL, [](const QString &readURL) { return loadPendingBibliographySources(readURL); });
    } catch (const FileError &) {
        // The folder could not be coordinated: as without a manifest.
        return {};
    }
}

} // namespace sarvinel
