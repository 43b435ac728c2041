#include "store/CardReadBack.h"

#include "model/CardFileReading.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"
#include "store/CardFileGuard.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"

#include <QByteArray>

namespace sarvinel {

namespace {

template <typename Card>
struct ReadBackOutcome {
    std::optional<Card> card;
    // Whether the card was made of the file rather than the written text.
    bool fromFile = false;
};

// The card `build` makes of the file, parsed as a vault load parses it,
// when the file holds this program's own bytes; else of the written text.
// The file's bytes are compared where they are read, so the common path
// holds nothing more than a plain read does.
template <typename Card, typename Build>
ReadBackOutcome<Card> readBack(const QString &fileURL, const WrittenCardText &written, Build &&build)
{
    ReadBackOutcome<Card> outcome;
    outcome.card = coordinatedRead(fileURL, [&](const QString &readURL) -> std::optional<Card> {
        UTF8FileContents contents;
        try {
            contents = readUTF8FileContents(readURL);
        } catch (const FileReadError &) {
            // The write went through: a file gone, unreadable or no UTF-8
            // by now is another program's doing, not a failed save.
            return std::nullopt;
        }
        outcome.fromFile = isOwnCardText(fileURL, contents.bytes);
        if (!outcome.fromFile)
            return std::nullopt;
        return build(parseCardFileTakingText(std::move(contents.text), contents.bytes, fileURL));
    });
    if (outcome.fromFile)
        return outcome;
    // Another program's text, let go by now: the card as it was written.
    QString text = written();
    const QByteArray bytes = text.toUtf8();
    outcome.card = build(parseCardFileTakingText(std::move(text), bytes, fileURL));
    return outcome;
}

} // namespace

PlacedCardReadBack readBackPlacedCard(const QString &fileURL, const WrittenCardText &written,
                                      const QString *heldBody)
{
    // Stamped before and after the read: the same stamp both times says
    // that the file held the card read back all along.
    const std::optional<FileStamp> stampBeforeRead = FileStamp::of(fileURL);
    ReadBackOutcome<ZettelCard> read = readBack<ZettelCard>(fileURL, written, [heldBody](ParsedCardFile &&file) {
        if (heldBody)
            return placedCardTakingBody(std::move(file.document), file.rawBodyUTF8, *heldBody);
        return placedCardTakingBody(std::move(file.document), file.rawBodyUTF8);
    });
    if (!read.card)
        throw CardFileReadError::unplacedCard(lastPathComponent(fileURL));
    const bool unchanged = read.fromFile && stampBeforeRead && FileStamp::of(fileURL) == stampBeforeRead;
    return {std::move(*read.card), unchanged ? stampBeforeRead : std::nullopt};
}

UnplacedCard readBackInboxCard(const QString &fileURL, const WrittenCardText &written)
{
    return std::move(*readBack<UnplacedCard>(fileURL, written, [](ParsedCardFile &&file) {
        return inboxCardTakingBody(std::move(file.document), file.rawBodyUTF8);
    }).card);
}

LiteratureNote readBackLiteratureNote(const QString &fileURL, const WrittenCardText &written)
{
    std::optional<LiteratureNote> note = readBack<LiteratureNote>(fileURL, written, [](ParsedCardFile &&file) {
        return literatureNoteTakingBody(std::move(file.document), file.rawBodyUTF8);
    }).card;
    if (!note)
        throw LiteratureNoteError::notLiteratureNote(lastPathComponent(fileURL));
    return std::move(*note);
}

PendingLiteratureNote readBackPendingLiteratureNote(const QString &fileURL, const QString &vaultURL,
                                                    const WrittenCardText &written)
{
    const std::optional<PendingBibliographySource> source
        = readPendingBibliographySources(vaultURL).sourceForNoteFileName(lastPathComponent(fileURL));
    const std::optional<QString> temporaryBibKey
        = source ? std::optional<QString>(source->temporaryBibKey) : std::nullopt;
    std::optional<PendingLiteratureNote> note
        = readBack<PendingLiteratureNote>(fileURL, written, [&](ParsedCardFile &&file) {
              return pendingLiteratureNoteTakingBody(std::move(file.document), temporaryBibKey, file.rawBodyUTF8);
          }).card;
    if (!note)
        throw LiteratureNoteError::notPendingLiteratureNote(lastPathComponent(fileURL));
    return std::move(*note);
}

} // namespace sarvinel
