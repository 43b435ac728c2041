#include "model/CardKinds.h"

#include "model/LineViews.h"
#include "model/ZettelMarkdownProfile.h"

#include "platform/Graphemes.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeNormalization.h"

namespace sarvinel {

namespace {

std::optional<QString> drawerValue(const DrawerMetadata &metadata, const QString &key)
{
    const auto found = metadata.constFind(key);
    if (found == metadata.constEnd())
        return std::nullopt;
    return *found;
}

QString trimmedLowerValue(const DrawerMetadata &metadata, const QString &key)
{
    return trimBlanksAndLineEnds(metadata.value(key)).toLower();
}

// The fields every kind derives the same way from its document.
struct CommonFields {
    QString id;
    QString title;
    QString body;
    CardReferences references;
};

CommonFields commonFields(const ParsedCardDocument &document)
{
    CommonFields fields;
    fields.id = document.fileURL;
    fields.title = document.resolvedTitle();
    fields.body = cardBody(document.rawBody, drawerValue(document.metadata, QStringLiteral("title")));
    fields.references = ZettelMarkdownProfile::parseReferences(fields.body);
    return fields;
}

size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace

QString cardBody(const QString &rawBody, const std::optional<QString> &drawerTitle)
{
    // Only the first line decides; the rest is read as views.
    LineCursor lines(rawBody);
    const QStringView firstLine = lines.next();
    if (!firstLine.startsWith(u"# "))
        return rawBody;
    const QString heading = trimBlanksAndLineEnds(firstLine.mid(2));
    // Canonically equivalent titles count as equal, as the file's own text
    // and a typed title may differ in normalisation only.
    if (!drawerTitle
        || composedNormalForm(*drawerTitle) == composedNormalForm(heading)) {
        // The heading goes, with the blank lines after it.
        qsizetype rest = lines.position();
        while (lines.hasNext() && trimBlanksAndLineEndsView(lines.next()).isEmpty())
            rest = lines.position();
        return joinLinesAndTrim(QStringView(rawBody).mid(rest));
    }
    return joinLinesAndTrim(rawBody);
}

std::optional<ZettelCard> ZettelCard::fromDocument(const ParsedCardDocument &document)
{
    if (document.noteType != ZettelNoteType::zettel)
        return std::nullopt;
    const QString zettelID = trimBlanksAndLineEnds(document.metadata.value(QStringLiteral("zettel-id")));
    if (zettelID.isEmpty())
        return std::nullopt;
    CommonFields common = commonFields(document);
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

bool ZettelCard::isHub() const
{
    if (metadata.isEmpty() || trimmedLowerValue(metadata, QStringLiteral("type")) != u"zettel")
        return false;
    const QString hub = trimmedLowerValue(metadata, QStringLiteral("hub"));
    return hub == u"true" || hub == u"yes" || hub == u"1";
}

UnplacedCard UnplacedCard::fromDocument(const ParsedCardDocument &document)
{
    CommonFields common = commonFields(document);
    const DrawerMetadata &metadata = document.metadata;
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

std::optional<LiteratureNote> LiteratureNote::fromDocument(const ParsedCardDocument &document)
{
    if (document.noteType != ZettelNoteType::lit)
        return std::nullopt;
    CommonFields common = commonFields(document);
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

std::optional<PendingLiteratureNote> PendingLiteratureNote::fromDocument(const ParsedCardDocument &document,
                                                                         const std::optional<QString> &temporaryBibKey)
{
    if (document.noteType != ZettelNoteType::litPending)
        return std::nullopt;
    CommonFields common = commonFields(document);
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

size_t qHash(const PendingLiteratureNote &card, size_t seed)
{
    seed = qHashMulti(seed, card.id, card.uuid, card.pendingSourceID);
    seed = hashOptional(card.temporaryBibKey, seed);
    return qHashMulti(seed, card.title, card.body, card.references, card.created, card.updated,
                      qHashDrawerMetadata(card.metadata), card.fileURL);
}

} // namespace sarvinel
