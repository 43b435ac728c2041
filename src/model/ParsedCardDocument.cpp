/*
 * Splits a card's text into drawer metadata, body and incipit, and reads the note type from the
 * metadata. Both parsing routes share splitDrawer: one leaves the caller's text alone, the other
 * gives it up to build the body. The split has to come first in either, because the body is cut at
 * the offset it returns. The title is not stored but resolved on request from metadata, heading or
 * incipit.
 */
#include "model/ParsedCardDocument.h"

#include "model/CardFileReading.h"
#include "model/LineViews.h"

#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"

namespace sarvinel {

namespace {

bool isBlankLine(QStringView line)
{
    return trimBlanksAndLineEndsView(line).isEmpty();
}

// The first line of the body that holds text and is no heading, trimmed.
QString incipitOf(QStringView body, const QString &fileURL)
{
    for (LineCursor lines(body); lines.hasNext();) {
        const QStringView trimmed = trimBlanksAndLineEndsView(lines.next());
        // Any line starting with "#" is passed over, even "#tag", which has no blank after the
        // sign.
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'#'))
            return trimmed.toString();
    }
    // Without such a line the file name stands in: a path ending in "4a1.md" gives "4a1".
    return deletingPathExtension(lastPathComponent(fileURL));
}

} // namespace

QString rawValue(ZettelNoteType type)
{
    switch (type) {
    case ZettelNoteType::zettel:
        return QStringLiteral("zettel");
    case ZettelNoteType::inbox:
        return QStringLiteral("inbox");
    case ZettelNoteType::lit:
        return QStringLiteral("lit");
    case ZettelNoteType::litPending:
        // Differs from the drawer's spelling "lit-pending", so this word does not read back
        // through noteTypeFromDrawer.
        return QStringLiteral("litPending");
    case ZettelNoteType::invalid:
        // Leaving out a default case lets the compiler warn when a new enumerator is not handled.
        break;
    }
    return QStringLiteral("invalid");
}

namespace {

// The text itself when it is one of `common`, whose characters every card
// then shares instead of holding a copy of its own; else a copy.
template<std::size_t Count>
QString sharedWhereCommon(QStringView text, const QString (&common)[Count])
{
    // The comparison is exact, so "Zettel" gets its own copy and keeps its case. Returning the
    // candidate shares its characters through QString's implicit sharing.
    for (const QString &candidate : common) {
        if (text == candidate)
            return candidate;
    }
    return text.toString();
}

// The keys that nearly every card carries.
QString sharedDrawerKey(QStringView key)
{
    // Built once, on first use; C++ makes that initialisation safe when several threads load
    // cards.
    static const QString commonKeys[] = {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("zettel-id"),
        QStringLiteral("title"), QStringLiteral("created"), QStringLiteral("updated"), QStringLiteral("hub"),
        QStringLiteral("citekey"), QStringLiteral("pending-source-id"), QStringLiteral("source-status")};
    return sharedWhereCommon(key, commonKeys);
}

// The values of the keys that take one of a few words.
QString sharedDrawerValue(const QString &key, QStringView value)
{
    static const QString types[] = {QStringLiteral("zettel"), QStringLiteral("inbox"), QStringLiteral("lit"),
        QStringLiteral("lit-pending")};
    static const QString flags[] = {QStringLiteral("yes"), QStringLiteral("true")};
    if (key == u"type")
        return sharedWhereCommon(value, types);
    if (key == u"hub")
        return sharedWhereCommon(value, flags);
    return value.toString();
}

} // namespace

std::optional<std::pair<QString, QString>> parseDrawerLine(QStringView line)
{
    if (!line.startsWith(u':'))
        return std::nullopt;
    const QStringView rest = line.mid(1);
    // The first colon after the leading one ends the key, so later colons belong to the value:
    // ":title: Foo: bar" gives "title" and "Foo: bar".
    const qsizetype colon = rest.indexOf(u':');
    if (rest.isEmpty() || colon < 0)
        return std::nullopt;
    QString key = sharedDrawerKey(trimBlanksAndLineEndsView(rest.left(colon)));
    // A line such as ":: x" has no key and is refused. An empty value is accepted: ":hub:" gives
    // "hub" with an empty text.
    if (key.isEmpty())
        return std::nullopt;
    // Needs `key` intact, so it must stay ahead of the move in the return.
    QString value = sharedDrawerValue(key, trimBlanksAndLineEndsView(rest.mid(colon + 1)));
    return std::make_pair(std::move(key), std::move(value));
}

namespace {

// A file's text split at its drawer: the metadata, where the body starts
// (past the drawer and the blank lines after it) and the incipit.
struct DrawerSplit {
    DrawerMetadata metadata;
    // Counted in UTF-16 units from the start of the whole text, not from the end of the drawer.
    qsizetype bodyStart = 0;
    QString incipit;
};

// The result holds copies and an offset but no views, so the text may be moved or released
// afterwards.
DrawerSplit splitDrawer(QStringView text, const QString &fileURL, QStringView drawerName)
{
    // CR LF counts as one line end, so a file saved on Windows does not
    // gain an empty line after every body line when it is rewritten. Lines
    // are read as views of the text: a load runs this for every card.
    DrawerSplit split;
    LineCursor lines(text);
    // Only the very first line can open a drawer; with a blank line above the header the whole
    // text is body.
    const QStringView firstLine = lines.next();
    qsizetype bodyStart = 0;
    const QString header = QStringLiteral(":") + drawerName.toString() + QStringLiteral(":");
    // The header matches in any case, while the closing line below must be exactly ":END:" apart
    // from blanks around it.
    const bool hasDrawer =
        trimBlanksAndLineEndsView(firstLine).compare(header, Qt::CaseInsensitive) == 0;
    if (hasDrawer) {
        // Without an ":END:" line every later line belongs to the drawer.
        bodyStart = text.size();
        while (lines.hasNext()) {
            const QStringView line = trimBlanksView(lines.next());
            if (line == u":END:") {
                bodyStart = lines.position();
                break;
            }
            // A line that is no entry is dropped without ending the drawer, and its text reaches
            // neither metadata nor body.
            if (auto entry = parseDrawerLine(line))
                split.metadata.insert(std::move(entry->first), std::move(entry->second));
        }
        // Gives back the room reserved for growth, now that the last entry is in.
        split.metadata.squeeze();
    }

    // Blank lines before the body are dropped.
    LineCursor body(text.mid(bodyStart));
    qsizetype skipped = 0;
    while (body.hasNext()) {
        // Taken before the line is read, so that the body starts at the beginning of its first
        // line with text, indentation included.
        const qsizetype lineStart = body.position();
        if (!isBlankLine(body.next())) {
            skipped = lineStart;
            break;
        }
        // When all lines are blank this ends at the end of the text, which leaves an empty body.
        skipped = body.position();
    }
    // `skipped` counts from bodyStart, so the two are added. For ":ZETTEL:\n:id: x\n:END:\n\nHi"
    // that is 22 + 1 = 23, the index of "H".
    split.bodyStart = bodyStart + skipped;
    // Searches from the body start, so a drawer line can never become the incipit.
    split.incipit = incipitOf(text.mid(split.bodyStart), fileURL);
    return split;
}

} // namespace

DrawerDocument parseDrawerDocument(QStringView text, const QString &fileURL, QStringView drawerName)
{
    DrawerSplit split = splitDrawer(text, fileURL, drawerName);
    return DrawerDocument{std::move(split.metadata), joinLinesAndTrim(text.mid(split.bodyStart)),
                          std::move(split.incipit)};
}

// Repeats splitDrawer's tests for the opening and closing lines, and the two must stay in step:
// true means that splitDrawer takes everything after the header as drawer and leaves the body
// empty. A text without a drawer gives false.
bool hasUnclosedDrawer(QStringView text, QStringView drawerName)
{
    LineCursor lines(text);
    const QString header = QStringLiteral(":") + drawerName.toString() + QStringLiteral(":");
    if (trimBlanksAndLineEndsView(lines.next()).compare(header, Qt::CaseInsensitive) != 0)
        return false;
    while (lines.hasNext()) {
        if (trimBlanksView(lines.next()) == u":END:")
            return false;
    }
    return true;
}

ZettelNoteType noteTypeFromDrawer(const DrawerMetadata &metadata)
{
    const auto found = metadata.constFind(QStringLiteral("type"));
    if (found == metadata.constEnd())
        return ZettelNoteType::invalid;
    // Case and surrounding blanks do not matter: " LIT " is read as lit. A missing key and an
    // unknown word both end as invalid.
    const QString type = trimBlanksAndLineEnds(*found).toLower();
    if (type == u"zettel")
        return ZettelNoteType::zettel;
    if (type == u"inbox")
        return ZettelNoteType::inbox;
    if (type == u"lit")
        return ZettelNoteType::lit;
    if (type == u"lit-pending")
        return ZettelNoteType::litPending;
    return ZettelNoteType::invalid;
}

std::optional<QString> titleFromHeading(QStringView text)
{
    for (LineCursor lines(text); lines.hasNext();) {
        const QStringView line = lines.next();
        // Only a level-one heading at the very start of a line counts; "## Part" and an indented
        // "# Title" are passed over. A bare "# " yields an empty title, not an absent one.
        if (line.startsWith(u"# "))
            return trimBlanksAndLineEnds(line.mid(2));
    }
    return std::nullopt;
}

ParsedCardDocument ParsedCardDocument::fromText(QStringView text, const QString &fileURL)
{
    DrawerDocument split = parseDrawerDocument(text, fileURL, u"ZETTEL");
    // Must be read before the metadata is moved into the result.
    const ZettelNoteType type = noteTypeFromDrawer(split.metadata);
    return ParsedCardDocument{fileURL, std::move(split.metadata), std::move(split.rawBody),
                              std::move(split.incipit), type};
}

ParsedCardDocument parseCardDocumentTakingText(QString &&text, const QString &fileURL,
                                               std::optional<TextRange> *rawBodyRange)
{
    // Has to run while `text` is whole, as the next steps give its contents away.
    DrawerSplit split = splitDrawer(text, fileURL, u"ZETTEL");
    const ZettelNoteType type = noteTypeFromDrawer(split.metadata);
    // Consumes `text`, which the caller must not rely on afterwards; `rawBodyRange` is handed on
    // for joinLinesAndTrim to fill.
    QString rawBody = joinLinesAndTrim(std::move(text), split.bodyStart, rawBodyRange);
    return ParsedCardDocument{fileURL, std::move(split.metadata), std::move(rawBody), std::move(split.incipit), type};
}

ParsedCardFile parseCardFileTakingText(QString &&text, QByteArrayView bytes, const QString &fileURL)
{
    // Noted before the text is moved away, since its size cannot be relied on later.
    const qsizetype units = text.size();
    std::optional<TextRange> rawBodyRange;
    ParsedCardFile parsed{parseCardDocumentTakingText(std::move(text), fileURL, &rawBodyRange), std::nullopt};
    // The byte order mark is cut off the bytes before the slice is taken. Without a range the
    // UTF-8 body stays absent.
    if (rawBodyRange)
        parsed.rawBodyUTF8 = utf8Slice(bytes.sliced(utf8ByteOrderMarkLength(bytes)), units, *rawBodyRange);
    return parsed;
}

ParsedCardDocument ParsedCardDocument::fromContentsOf(const QString &readURL, const std::optional<QString> &recordURL)
{
    const QString text = readUTF8Text(readURL);
    // The recorded path is also the one whose file name serves as incipit for a body without text,
    // so a file read from elsewhere keeps its own name.
    return fromText(text, recordURL.value_or(readURL));
}

std::optional<QString> ParsedCardDocument::declaredType() const
{
    const auto found = metadata.constFind(QStringLiteral("type"));
    if (found == metadata.constEnd())
        return std::nullopt;
    // Keeps the case and any unknown word, where noteTypeFromDrawer would only report invalid.
    return trimBlanksAndLineEnds(*found);
}

QString ParsedCardDocument::resolvedTitle() const
{
    const auto title = metadata.constFind(QStringLiteral("title"));
    // A title key wins even when its value is empty; heading and incipit are tried only when the
    // key is missing.
    if (title != metadata.constEnd())
        return *title;
    return titleFromHeading(rawBody).value_or(incipit);
}

ParsedCardDocument loadParsedCardDocument(const QString &readURL, const QString &recordURL)
{
    return ParsedCardDocument::fromContentsOf(readURL, recordURL);
}

size_t qHashDrawerMetadata(const DrawerMetadata &metadata, size_t seed)
{
    // A sum of the entries' hashes does not depend on the entry order.
    size_t sum = 0;
    // Each entry is hashed with seed 0 and the caller's seed is mixed in once at the end. Unsigned
    // overflow of the sum wraps, which is harmless here.
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        sum += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, metadata.size(), sum);
}

size_t qHash(const ParsedCardDocument &document, size_t seed)
{
    // The metadata goes through its own order-independent hash, so equal documents hash alike
    // however their entries were inserted.
    return qHashMulti(seed, document.fileURL, qHashDrawerMetadata(document.metadata), document.rawBody,
                      document.incipit, int(document.noteType));
}

} // namespace sarvinel
