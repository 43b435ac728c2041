#pragma once

// Cards made from a card file's decoded text and its bytes, as a vault load
// reads them: the text's memory becomes the card's body without a copy
// where it can, and the Markdown parse reads the file's own bytes of the
// body instead of an encoding of its own. Each gives the same card as the
// forms that copy (ParsedCardDocument::fromText, ZettelCard::fromDocument
// and the like).

#include "model/CardKinds.h"
#include "model/CardReferences.h"
#include "model/ParsedCardDocument.h"
#include "platform/TextRange.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace sarvinel {

// ParsedCardDocument::fromText of a text it takes over: where the raw body
// is a stretch of the text as written, it keeps the text's own memory and
// `rawBodyRange` receives that stretch; else that is left absent.
ParsedCardDocument parseCardDocumentTakingText(QString &&text, const QString &fileURL,
                                               std::optional<TextRange> *rawBodyRange);

// A card file's decoded `text` and its `bytes` (which `text` decodes)
// parsed as a vault load parses them: the document takes the text over,
// and `rawBodyUTF8` is the file's own bytes of the raw body where the raw
// body is a stretch of the text as written (it points into `bytes`).
struct ParsedCardFile {
    ParsedCardDocument document;
    std::optional<QByteArrayView> rawBodyUTF8;
};
ParsedCardFile parseCardFileTakingText(QString &&text, QByteArrayView bytes, const QString &fileURL);

// cardBody cutting the raw body down in place where the body is a stretch
// of it as written; `keptRange` then receives that stretch, else it is
// left absent.
QString cardBodyTakingRawBody(QString &&rawBody, const std::optional<QString> &drawerTitle,
                              std::optional<TextRange> *keptRange);

// Whether a card made from a file gets its body's references. A reader
// that only compares the card with one it holds can leave them out: they
// follow from the body, and parsing them is most of the cost of a long one.
enum class BodyReferences { parsed, left };

// The fromDocument of each kind, taking the document's raw body over for
// the card's body. `rawBodyUTF8`, when given, is exactly the raw body's
// UTF-8. With BodyReferences::left the card's references stay empty.
std::optional<ZettelCard> placedCardTakingBody(ParsedCardDocument &&document,
    std::optional<QByteArrayView> rawBodyUTF8, BodyReferences references = BodyReferences::parsed);
// The same, with references, for a reader that holds the body the file most
// likely has (a save reading back what it wrote, the editor's draft): a
// body read equal to `heldBody` is that text, shared, and the one read is
// let go before the references are parsed, so that a body of megabytes is
// not held twice meanwhile.
std::optional<ZettelCard> placedCardTakingBody(ParsedCardDocument &&document,
    std::optional<QByteArrayView> rawBodyUTF8, const QString &heldBody);
UnplacedCard inboxCardTakingBody(ParsedCardDocument &&document, std::optional<QByteArrayView> rawBodyUTF8,
    BodyReferences references = BodyReferences::parsed);
std::optional<LiteratureNote> literatureNoteTakingBody(ParsedCardDocument &&document,
    std::optional<QByteArrayView> rawBodyUTF8, BodyReferences references = BodyReferences::parsed);
std::optional<PendingLiteratureNote> pendingLiteratureNoteTakingBody(ParsedCardDocument &&document,
    const std::optional<QString> &temporaryBibKey, std::optional<QByteArrayView> rawBodyUTF8,
    BodyReferences references = BodyReferences::parsed);

namespace ZettelMarkdownProfile {

// parseReferences(body), reading `bodyUTF8` (exactly the body's UTF-8, as a
// card file holds it) instead of encoding the body again; none for a body
// beyond the card body parse limit, like the other form.
CardReferences parseReferences(const QString &body, QByteArrayView bodyUTF8);

} // namespace ZettelMarkdownProfile

} // namespace sarvinel
