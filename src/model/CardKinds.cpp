/*
 * Turns a parsed card document into a card value: a kind check, then the fields shared by the four
 * kinds, then a builder that adds the kind's own drawer entries. Two routes run through the same
 * builders and the same search for where the body starts, so they have to agree on the result: one
 * copies from a document it leaves whole, the other consumes the document's raw body and can reuse
 * the file's own bytes for the reference parse. Later code answers questions about a finished card
 * (hub, display key) and hashes it. No state is shared between calls.
 */
#include "model/CardKinds.h"

#include "model/CardFileReading.h"

#include "model/LineViews.h"
#include "model/ZettelMarkdownProfile.h"

#include "platform/Graphemes.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeNormalization.h"
#include "platform/Utf8File.h"

#include <algorithm>
#include <initializer_list>

namespace sarvinel {

namespace {

// Keeps an entry that is there but empty apart from one that is not there, which value() would
// merge. For the title this decides the body: with no entry a leading heading is dropped, with an
// empty entry a heading such as "# Plan" stays.
std::optional<QString> drawerValue(const DrawerMetadata &metadata, const QString &key)
{
    const auto found = metadata.constFind(key);
    if (found == metadata.constEnd())
        return std::nullopt;
    return *found;
}

// The fields every kind derives the same way from its document.
struct CommonFields {
    // The document's file path. Three of the kinds also fall back on it for their uuid.
    QString id;
    QString title;
    QString body;
    CardReferences references;
};

// Works on a const document, so the caller can go on using its raw body; the reference parse gets
// the body alone and has no file bytes to reuse.
CommonFields commonFields(const ParsedCardDocument &document)
{
    CommonFields fields;
    fields.id = document.fileURL;
    fields.title = document.resolvedTitle();
    fields.body = cardBody(document.rawBody, drawerValue(document.metadata, QStringLiteral("title")));
    fields.references = ZettelMarkdownProfile::parseReferences(fields.body);
    return fields;
}

// The same, the body made of the document's raw body, which it takes. A
// body equal to `heldBody` becomes that text before its references are
// parsed, and the one read is let go.
CommonFields commonFieldsTakingBody(ParsedCardDocument &document, std::optional<QByteArrayView> rawBodyUTF8,
                                    BodyReferences references, const QString *heldBody = nullptr)
{
    CommonFields fields;
    fields.id = document.fileURL;
    fields.title = document.resolvedTitle();
    // Has to be read before the move below, which leaves the raw body's size unspecified.
    // Afterwards the document still serves for its metadata and path, which the builders read.
    const qsizetype rawUnits = document.rawBody.size();
    std::optional<TextRange> kept;
    fields.body = cardBodyTakingRawBody(std::move(document.rawBody),
                                        drawerValue(document.metadata, QStringLiteral("title")), &kept);
    // Compared before the references are parsed, so that the assignment can drop the text just
    // read. The kept range stays right, since both texts are equal unit for unit.
    const bool isHeldBody = heldBody && fields.body == *heldBody;
    if (isHeldBody)
        fields.body = *heldBody;
    if (references == BodyReferences::parsed) {
        // The kept range counts UTF-16 units of the raw body, not bytes, so it has to be
        // translated to cut the file's bytes. In "# Ä", a blank line and "Text", the body starts
        // at unit 5 but at byte 6, as "Ä" is one unit and two bytes. Without a kept range the body
        // is no plain stretch of the raw body, and its bytes cannot be borrowed.
        fields.references = rawBodyUTF8 && kept
            ? ZettelMarkdownProfile::parseReferences(fields.body, utf8Slice(*rawBodyUTF8, rawUnits, *kept))
            : ZettelMarkdownProfile::parseReferences(fields.body);
    }
    // A body cut in place still holds the memory of the text it was cut
    // from (the drawer, the heading), which the card would keep for as long
    // as the index: it is given back by a copy of the body, unless that room
    // is a small part of a large body, whose copy would cost more than the
    // room. Less than a heap granule is not worth a copy.
    constexpr qsizetype largeBodyUnits = qsizetype(1) << 16;
    // Counted in UTF-16 units, so 16 bytes.
    constexpr qsizetype smallestRoomUnits = 8;
    // The held body is shared: a squeeze would copy it.
    const qsizetype room = fields.body.capacity() - fields.body.size();
    // A body of 1000 units is copied for a room of 8 units or more. One of 80000 units is large
    // (65536 and up) and is copied only for a room above 10000, an eighth of its size.
    if (!isHeldBody && room >= smallestRoomUnits
        && (fields.body.size() < largeBodyUnits || room > fields.body.size() / 8))
        fields.body.squeeze();
    return fields;
}

// Expects a document that passed isPlacedDocument, which is what makes the trimmed "zettel-id"
// non-empty. The values are matched to the struct's fields by position: several neighbours are
// plain strings, so a changed order in either place would still compile and mix them up.
std::optional<ZettelCard> zettelCardOf(const ParsedCardDocument &document, CommonFields common)
{
    const QString zettelID = trimBlanksAndLineEnds(document.metadata.value(QStringLiteral("zettel-id")));
    return ZettelCard{std::move(common.id),
                      drawerValue(document.metadata, QStringLiteral("id")),
                      zettelID,
                      FolgezettelID::parse(zettelID),
                      std::move(common.title),
                      std::move(common.body),
                      std::move(common.references),
                      document.metadata,
                      document.fileURL};
}

// Tests the address for being non-blank, not for being well formed: a document whose "zettel-id"
// is odd still becomes a placed card, with whatever address the parse gives.
bool isPlacedDocument(const ParsedCardDocument &document)
{
    return document.noteType == ZettelNoteType::zettel
        && !trimBlanksAndLineEnds(document.metadata.value(QStringLiteral("zettel-id"))).isEmpty();
}

UnplacedCard unplacedCardOf(const ParsedCardDocument &document, CommonFields common)
{
    const DrawerMetadata &metadata = document.metadata;
    // The id is copied, not moved, because the next value reads it again as the fallback for the
    // uuid. Braced values are evaluated left to right, so a move here would hand on an emptied
    // string.
    return UnplacedCard{common.id,
                        metadata.value(QStringLiteral("id"), common.id),
                        std::move(common.title),
                        std::move(common.body),
                        std::move(common.references),
                        metadata.value(QStringLiteral("created")),
                        metadata.value(QStringLiteral("updated")),
                        metadata,
                        document.fileURL};
}

// The fallbacks step in when an entry is absent, not when it is empty. Without a "citekey", a file
// named "smith2020.md" gets the key "smith2020"; an empty "citekey" stays empty. The id is copied
// because the uuid may need it.
LiteratureNote literatureNoteOf(const ParsedCardDocument &document, CommonFields common)
{
    const DrawerMetadata &metadata = document.metadata;
    return LiteratureNote{common.id,
                          metadata.value(QStringLiteral("id"), common.id),
                          metadata.value(QStringLiteral("citekey"),
                                         deletingPathExtension(lastPathComponent(document.fileURL))),
                          std::move(common.title),
                          std::move(common.body),
                          std::move(common.references),
                          metadata.value(QStringLiteral("created")),
                          metadata.value(QStringLiteral("updated")),
                          metadata,
                          document.fileURL};
}

// The source id has no fallback and is empty when the drawer lacks it; displayKey copes with that.
// The temporary key is stored as handed in, blank or not.
PendingLiteratureNote pendingLiteratureNoteOf(const ParsedCardDocument &document,
                                              const std::optional<QString> &temporaryBibKey, CommonFields common)
{
    const DrawerMetadata &metadata = document.metadata;
    return PendingLiteratureNote{common.id,
                                 metadata.value(QStringLiteral("id"), common.id),
                                 metadata.value(QStringLiteral("pending-source-id")),
                                 temporaryBibKey,
                                 std::move(common.title),
                                 std::move(common.body),
                                 std::move(common.references),
                                 metadata.value(QStringLiteral("created")),
                                 metadata.value(QStringLiteral("updated")),
                                 metadata,
                                 document.fileURL};
}

// Where the body starts in the raw body, to be joined and trimmed from
// there; absent when the raw body is the body as it stands.
std::optional<qsizetype> cardBodyStart(QStringView rawBody, const std::optional<QString> &drawerTitle)
{
    // Only the first line decides; the rest is read as views.
    LineCursor lines(rawBody);
    // A heading counts on the very first line alone: a blank line before it, or a "## " heading,
    // leaves the raw body as it is, untrimmed.
    const QStringView firstLine = lines.next();
    if (!firstLine.startsWith(u"# "))
        return std::nullopt;
    const QString heading = trimBlanksAndLineEnds(firstLine.mid(2));
    // Canonically equivalent titles count as equal, as the file's own text
    // and a typed title may differ in normalisation only.
    if (!drawerTitle || composedNormalForm(*drawerTitle) == composedNormalForm(heading)) {
        // The heading goes, with the blank lines after it.
        qsizetype rest = lines.position();
        // Reading a line already moves the cursor past it, so the start advances only once that
        // line has proved blank; the first line with text stays in the body. If nothing but blank
        // lines follows, the start ends up at the end and the body is empty.
        while (lines.hasNext() && trimBlanksAndLineEndsView(lines.next()).isEmpty())
            rest = lines.position();
        return rest;
    }
    // The heading differs from the drawer's title, if only in case, and stays. Zero is not the
    // same as absent: the text is still joined and trimmed, from its beginning.
    return 0;
}

// The 1 or 0 mixed in first sets an absent value apart from an empty one, which equality also
// treats as different.
size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace

QString cardBody(const QString &rawBody, const std::optional<QString> &drawerTitle)
{
    const std::optional<qsizetype> start = cardBodyStart(rawBody, drawerTitle);
    return start ? joinLinesAndTrim(QStringView(rawBody).mid(*start)) : rawBody;
}

// Shares cardBodyStart with cardBody, so both choose the same body. The start is an offset and not
// a view, so it stays valid when the raw body is moved on.
QString cardBodyTakingRawBody(QString &&rawBody, const std::optional<QString> &drawerTitle,
                              std::optional<TextRange> *keptRange)
{
    const std::optional<qsizetype> start = cardBodyStart(rawBody, drawerTitle);
    if (start)
        return joinLinesAndTrim(std::move(rawBody), *start, keptRange);
    // With no heading the whole raw body is kept; its size is taken before the return moves the
    // text out.
    if (keptRange)
        *keptRange = TextRange{0, rawBody.size()};
    return std::move(rawBody);
}

// The kind is checked before the common fields are derived, so a document of another kind costs no
// reference parse.
std::optional<ZettelCard> ZettelCard::fromDocument(const ParsedCardDocument &document)
{
    if (!isPlacedDocument(document))
        return std::nullopt;
    return zettelCardOf(document, commonFields(document));
}

// When the result is absent the document has not been touched, its raw body included, and the
// caller can still build another kind from it.
std::optional<ZettelCard> placedCardTakingBody(ParsedCardDocument &&document,
                                               std::optional<QByteArrayView> rawBodyUTF8, BodyReferences references)
{
    if (!isPlacedDocument(document))
        return std::nullopt;
    CommonFields common = commonFieldsTakingBody(document, rawBodyUTF8, references);
    return zettelCardOf(document, std::move(common));
}

std::optional<ZettelCard> placedCardTakingBody(ParsedCardDocument &&document,
                                               std::optional<QByteArrayView> rawBodyUTF8, const QString &heldBody)
{
    if (!isPlacedDocument(document))
        return std::nullopt;
    // The held body is passed by address and used during this call alone; the card keeps a shared
    // string, not the pointer.
    CommonFields common = commonFieldsTakingBody(document, rawBodyUTF8, BodyReferences::parsed, &heldBody);
    return zettelCardOf(document, std::move(common));
}

namespace {

// Whether the entry's value, trimmed and lowered, is one of `words` (each
// lower-case ASCII). Only ASCII text lowers to ASCII words without the
// letters "i" and "k" (U+0130 and the Kelvin sign lower to those), so the
// test compares ASCII case-insensitively and copies nothing: it runs for
// every card in several projections of a vault.
bool trimmedValueLowersToOneOf(const DrawerMetadata &metadata, const QString &key,
    std::initializer_list<QLatin1StringView> words)
{
    const auto found = metadata.constFind(key);
    if (found == metadata.constEnd())
        return false;
    const QStringView value = trimBlanksAndLineEndsView(*found);
    return std::any_of(words.begin(), words.end(), [value](QLatin1StringView word) {
        // Words are ASCII, so a match has exactly as many UTF-16 units as the word has characters.
        // " Yes " is trimmed to three units and matches "yes" once "Y" is lowered; a unit outside
        // A to Z is compared unchanged.
        if (value.size() != word.size())
            return false;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t c = value.at(i).unicode();
            const char16_t lowered = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
            if (lowered != char16_t(word.at(i).unicode()))
                return false;
        }
        return true;
    });
}

} // namespace

// Reads the drawer's own "type" entry, as a card does not carry its document's note type. Without
// that entry the card is no hub, whatever "hub" says.
bool ZettelCard::isHub() const
{
    using namespace Qt::StringLiterals;
    return trimmedValueLowersToOneOf(metadata, QStringLiteral("type"), {"zettel"_L1})
        && trimmedValueLowersToOneOf(metadata, QStringLiteral("hub"), {"true"_L1, "yes"_L1, "1"_L1});
}

UnplacedCard UnplacedCard::fromDocument(const ParsedCardDocument &document)
{
    return unplacedCardOf(document, commonFields(document));
}

// Like UnplacedCard::fromDocument it checks no kind and so has a result for every document; the
// caller must have ruled the other kinds out.
UnplacedCard inboxCardTakingBody(ParsedCardDocument &&document, std::optional<QByteArrayView> rawBodyUTF8,
                                 BodyReferences references)
{
    CommonFields common = commonFieldsTakingBody(document, rawBodyUTF8, references);
    return unplacedCardOf(document, std::move(common));
}

std::optional<LiteratureNote> LiteratureNote::fromDocument(const ParsedCardDocument &document)
{
    if (document.noteType != ZettelNoteType::lit)
        return std::nullopt;
    return literatureNoteOf(document, commonFields(document));
}

// The type is tested before the body is taken, so a refused document keeps its raw body.
std::optional<LiteratureNote> literatureNoteTakingBody(ParsedCardDocument &&document,
    std::optional<QByteArrayView> rawBodyUTF8, BodyReferences references)
{
    if (document.noteType != ZettelNoteType::lit)
        return std::nullopt;
    CommonFields common = commonFieldsTakingBody(document, rawBodyUTF8, references);
    return literatureNoteOf(document, std::move(common));
}

std::optional<PendingLiteratureNote> PendingLiteratureNote::fromDocument(const ParsedCardDocument &document,
                                                                         const std::optional<QString> &temporaryBibKey)
{
    if (document.noteType != ZettelNoteType::litPending)
        return std::nullopt;
    return pendingLiteratureNoteOf(document, temporaryBibKey, commonFields(document));
}

std::optional<PendingLiteratureNote> pendingLiteratureNoteTakingBody(ParsedCardDocument &&document,
    const std::optional<QString> &temporaryBibKey, std::optional<QByteArrayView> rawBodyUTF8,
    BodyReferences references)
{
    if (document.noteType != ZettelNoteType::litPending)
        return std::nullopt;
    CommonFields common = commonFieldsTakingBody(document, rawBodyUTF8, references);
    return pendingLiteratureNoteOf(document, temporaryBibKey, std::move(common));
}

// A blank key or source id counts as none and falls through to the next choice. The source id
// "A1B2C3D4E5" shows as "pending_a1b2c3d4". The last resort keeps the extension if it fits in 14
// characters as the reader sees them: "literature-note.md" becomes "literature-not", "abc.md"
// stays whole.
QString PendingLiteratureNote::displayKey() const
{
    if (temporaryBibKey) {
        const QString key = trimBlanksAndLineEnds(*temporaryBibKey);
        if (!key.isEmpty())
            return key;
    }
    const QString sourceID = trimBlanksAndLineEnds(pendingSourceID);
    if (!sourceID.isEmpty())
        return QStringLiteral("pending_") + graphemePrefix(sourceID, 8).toLower();
    return graphemePrefix(lastPathComponent(fileURL), 14);
}

// Covers the fields that equality compares, so equal cards hash alike. A field left out of the
// comparison must stay out of here too, or equal cards could land in different buckets. The
// optional uuid is hashed by its own step, its result seeding the next.
size_t qHash(const ZettelCard &card, size_t seed)
{
    seed = qHashMulti(seed, card.id);
    seed = hashOptional(card.uuid, seed);
    return qHashMulti(seed, card.zettelID, card.folgezettel, card.title, card.body, card.references,
                      qHashDrawerMetadata(card.metadata), card.fileURL);
}

size_t qHash(const UnplacedCard &card, size_t seed)
{
    return qHashMulti(seed, card.id, card.uuid, card.title, card.body, card.references, card.created, card.updated,
                      qHashDrawerMetadata(card.metadata), card.fileURL);
}

size_t qHash(const LiteratureNote &card, size_t seed)
{
    return qHashMulti(seed, card.id, card.uuid, card.citekey, card.title, card.body, card.references, card.created,
                      card.updated, qHashDrawerMetadata(card.metadata), card.fileURL);
}

// The temporary key takes part because equality compares it: the same file read with another key
// gives a different note.
size_t qHash(const PendingLiteratureNote &card, size_t seed)
{
    seed = qHashMulti(seed, card.id, card.uuid, card.pendingSourceID);
    seed = hashOptional(card.temporaryBibKey, seed);
    return qHashMulti(seed, card.title, card.body, card.references, card.created, card.updated,
                      qHashDrawerMetadata(card.metadata), card.fileURL);
}

} // namespace sarvinel
