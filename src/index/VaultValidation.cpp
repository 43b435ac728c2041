#include "index/VaultValidation.h"

#include "index/CardLinkTable.h"
#include "model/CardBodyParseLimit.h"
#include "platform/ParallelWork.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <iterator>

#include <utility>
#include <vector>

namespace sarvinel {

namespace {

using Kind = VaultIndexDiagnostic::Kind;

// A drawer key counts as missing when it is absent or its value is blank;
// it is present whenever the drawer holds it, whatever the value.
bool isMissing(const DrawerMetadata &metadata, const QString &key)
{
    const auto found = metadata.constFind(key);
    return found == metadata.constEnd() || trimBlanksAndLineEnds(*found).isEmpty();
}

bool isPresent(const DrawerMetadata &metadata, const QString &key)
{
    return metadata.contains(key);
}

// Emits one diagnostic per member of every group of two or more members
// sharing a key. Groups are visited in the order their key first appeared;
// the final sort orders them anyway. Keys are counted first, so that only
// the (few) repeated ones are grouped.
void appendDuplicates(QList<VaultIndexDiagnostic> &result, const QList<std::pair<QString, QString>> &keyedFiles,
    Kind kind, const QString &messageFormat, bool upperCaseKey)
{
    QHash<QString, qsizetype> counts;
    counts.reserve(keyedFiles.size());
    for (const auto &[key, fileURL] : keyedFiles)
        ++counts[key];
    QList<QString> keyOrder;
    QHash<QString, QList<QString>> filesByKey;
    for (const auto &[key, fileURL] : keyedFiles) {
        if (counts.value(key) < 2)
            continue;
        auto found = filesByKey.find(key);
        if (found == filesByKey.end()) {
            keyOrder.append(key);
            filesByKey.insert(key, {fileURL});
        } else {
            found->append(fileURL);
        }
    }
    for (const QString &key : keyOrder) {
        const QList<QString> &files = filesByKey[key];
        const QString message = messageFormat.arg(upperCaseKey ? key.toUpper() : key);
        for (const QString &fileURL : files)
            result.append(VaultIndexDiagnostic{kind, message, fileURL});
    }
}

// Appends `validate(card)` of every card in list order; large lists are
// validated on several threads, each over a range of its own.
template<typename Card, typename Validate>
void appendValidations(QList<VaultIndexDiagnostic> &result, const QList<Card> &cards, Validate validate)
{
    const qsizetype rangeCount = parallelThreadCount(cards.size(), 512);
    std::vector<QList<VaultIndexDiagnostic>> found(static_cast<std::size_t>(rangeCount));
    forEachChunkInParallel(rangeCount, cards.size(), [&](qsizetype range, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            found[std::size_t(range)].append(validate(cards.at(i)));
    });
    for (QList<VaultIndexDiagnostic> &diagnostics : found)
        result.append(std::move(diagnostics));
}

struct DrawerRule {
    Kind kind;
    const char *message;
};

VaultIndexDiagnostic diagnostic(Kind kind, const char *message, const QString &fileURL)
{
    return VaultIndexDiagnostic{kind, QString::fromUtf8(message), fileURL};
}

// The rules that every note kind shares: "id" missing, then keys the kind
// must carry or must not carry, each with its own message.
void appendNoteDrawerRules(QList<VaultIndexDiagnostic> &result, const DrawerMetadata &metadata,
    const QString &fileURL, const char *missingIDMessage, std::initializer_list<std::pair<QString, DrawerRule>> required,
    std::initializer_list<std::pair<QString, DrawerRule>> forbidden)
{
    if (isMissing(metadata, QStringLiteral("id")))
        result.append(diagnostic(Kind::missingUUID, missingIDMessage, fileURL));
    for (const auto &[key, rule] : required) {
        if (isMissing(metadata, key))
            result.append(diagnostic(rule.kind, rule.message, fileURL));
    }
    for (const auto &[key, rule] : forbidden) {
        if (isPresent(metadata, key))
            result.append(diagnostic(rule.kind, rule.message, fileURL));
    }
}

// The reference rules of a card's body; a body too large to be parsed has
// no references to check, and says so instead.
void appendReferenceDiagnostics(QList<VaultIndexDiagnostic> &result, const QString &body,
    const CardReferences &references, const QString &fileURL, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography)
{
    if (isBeyondCardBodyParseLimit(body)) {
        result.append(unparsedBodyDiagnostic(fileURL));
        return;
    }
    result.append(referenceDiagnostics(references.cardLinks, references.artifactReferences,
        references.citationReferences, fileURL, placedAddresses, bibliography));
}

} // namespace

QList<VaultIndexDiagnostic> documentParseDiagnostics(const ParsedCardDocument &document)
{
    switch (document.noteType) {
    case ZettelNoteType::invalid: {
        QString declared = document.declaredType().value_or(QString());
        if (declared.isEmpty())
            declared = QStringLiteral("[missing]");
        return {VaultIndexDiagnostic{Kind::invalidMetadata,
            QCoreApplication::translate("VaultValidation",
                "Card files must declare exactly one supported `type`: `inbox`, `zettel`, `lit`, or `lit-pending`; "
                "found `%1`.")
                .arg(declared),
            document.fileURL}};
    }
    case ZettelNoteType::zettel:
        if (isMissing(document.metadata, QStringLiteral("zettel-id")))
            return {diagnostic(Kind::missingZettelID, "Placed cards must have a `zettel-id` drawer field.",
                document.fileURL)};
        return {};
    case ZettelNoteType::inbox:
    case ZettelNoteType::lit:
    case ZettelNoteType::litPending:
        return {};
    }
    return {};
}

VaultIndexDiagnostic undecodableFileDiagnostic(const QString &fileURL)
{
    return diagnostic(Kind::invalidMetadata,
        "Card text could not be decoded as UTF-8. The file was left unchanged and excluded from the working "
        "projection.",
        fileURL);
}

VaultIndexDiagnostic unparsedBodyDiagnostic(const QString &fileURL)
{
    return VaultIndexDiagnostic{Kind::invalidMetadata,
        QStringLiteral("Card body is larger than %1 and was not read for card links, citations or local "
                       "artifacts. The file was left unchanged.")
            .arg(cardBodyParseLimitText()),
        fileURL};
}

QList<VaultIndexDiagnostic> collectParseDiagnostics(const QList<ParsedCardDocument> &documents,
    const QStringList &undecodableFileURLs)
{
    QList<VaultIndexDiagnostic> result;
    for (const ParsedCardDocument &document : documents)
        result.append(documentParseDiagnostics(document));
    for (const QString &fileURL : undecodableFileURLs)
        result.append(undecodableFileDiagnostic(fileURL));
    return result;
}

QList<VaultIndexDiagnostic> duplicateUUIDDiagnostics(const QList<ZettelCard> &placedCards,
    const QList<UnplacedCard> &inboxCards, const QList<LiteratureNote> &literatureNotes,
    const QList<PendingLiteratureNote> &pendingLiteratureNotes)
{
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(placedCards.size() + inboxCards.size() + literatureNotes.size() + pendingLiteratureNotes.size());
    for (const ZettelCard &card : placedCards) {
        if (!card.uuid)
            continue;
        const QString trimmed = trimBlanksAndLineEnds(*card.uuid);
        if (!trimmed.isEmpty())
            keyed.append({trimmed.toLower(), card.fileURL});
    }
    // Notes always take part, their UUID neither trimmed nor skipped when
    // blank: two notes with an empty "id" are reported as duplicates.
    for (const UnplacedCard &card : inboxCards)
        keyed.append({card.uuid.toLower(), card.fileURL});
    for (const LiteratureNote &note : literatureNotes)
        keyed.append({note.uuid.toLower(), note.fileURL});
    for (const PendingLiteratureNote &note : pendingLiteratureNotes)
        keyed.append({note.uuid.toLower(), note.fileURL});

    QList<VaultIndexDiagnostic> result;
    appendDuplicates(
        result, keyed, Kind::duplicateUUID, QCoreApplication::translate("VaultValidation", "Duplicate UUID: %1"), true);
    return result;
}

QList<VaultIndexDiagnostic> duplicateZettelIDDiagnostics(const QList<ZettelCard> &placedCards)
{
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(placedCards.size());
    for (const ZettelCard &card : placedCards)
        keyed.append({card.zettelID.toLower(), card.fileURL});
    QList<VaultIndexDiagnostic> result;
    appendDuplicates(result, keyed, Kind::duplicateZettelID,
        QCoreApplication::translate("VaultValidation", "Duplicate Folgezettel ID: %1"), false);
    return result;
}

QList<VaultIndexDiagnostic> referenceDiagnostics(const QList<CardLinkReference> &cardLinks,
    const QList<ArtifactReference> &artifactReferences, const QList<CitationReference> &citationReferences,
    const QString &fileURL, const QSet<QString> &placedAddresses, const BibTeXBibliography &bibliography)
{
    QList<VaultIndexDiagnostic> result;
    for (const CardLinkReference &link : cardLinks) {
        if (!placedAddresses.contains(link.targetZettelID.toLower()))
            result.append(VaultIndexDiagnostic{Kind::brokenCardLink,
                QCoreApplication::translate("VaultValidation", "Card link target not found: %1")
                    .arg(link.targetZettelID),
                fileURL});
    }
    for (const ArtifactReference &artifact : artifactReferences) {
        // Fragments, network paths and anything with a scheme are not files
        // of the vault.
        if (!artifact.isLocalFile())
            continue;
        // A folder counts as existing; a path that cannot be checked counts
        // as missing.
        if (!QFileInfo::exists(resolveArtifactURL(artifact.destination, fileURL)))
            result.append(VaultIndexDiagnostic{Kind::missingArtifactPath,
                QCoreApplication::translate("VaultValidation", "Local artifact target not found: %1")
                    .arg(artifact.destination),
                fileURL});
    }
    // Without a bibliography (or with an empty one) citations are not
    // checked at all.
    if (!bibliography.entriesByKey.isEmpty()) {
        for (const CitationReference &citation : citationReferences) {
            if (!bibliography.entriesByKey.contains(citation.key.toLower()))
                result.append(VaultIndexDiagnostic{Kind::missingCitationKey,
                    QCoreApplication::translate("VaultValidation", "Citation key not found in BibTeX bibliography: %1")
                        .arg(citation.key),
                    fileURL});
        }
    }
    return result;
}

QList<VaultIndexDiagnostic> validatePlacedCard(const ZettelCard &card, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography)
{
    const DrawerMetadata &metadata = card.metadata;
    QList<VaultIndexDiagnostic> result;
    if (isMissing(metadata, QStringLiteral("id")))
        result.append(diagnostic(Kind::missingUUID, "Placed card is missing an `id` drawer field.", card.fileURL));
    if (isMissing(metadata, QStringLiteral("zettel-id")))
        result.append(
            diagnostic(Kind::missingZettelID, "Placed card is missing a `zettel-id` drawer field.", card.fileURL));
    if (isMissing(metadata, QStringLiteral("title")))
        result.append(diagnostic(Kind::missingTitle, "Placed card is missing a `title` drawer field.", card.fileURL));
    if (noteTypeFromDrawer(metadata) != ZettelNoteType::zettel)
        result.append(VaultIndexDiagnostic{Kind::invalidMetadata,
            QCoreApplication::translate("VaultValidation",
                "Placed cards must use `type: zettel`; `type: %1` is not valid for a Folgezettel card.")
                .arg(metadata.value(QStringLiteral("type"))),
            card.fileURL});
    if (isPresent(metadata, QStringLiteral("citekey")))
        result.append(diagnostic(Kind::invalidMetadata,
            "Placed cards cannot have a `citekey`; citekeys belong to `type: lit` literature notes.", card.fileURL));

    const std::optional<QString> stem = cardFileNameStem(card.fileURL);
    const QString drawerID = metadata.value(QStringLiteral("zettel-id"));
    if (stem && !drawerID.isEmpty() && !caseInsensitiveEqual(*stem, drawerID))
        result.append(VaultIndexDiagnostic{Kind::filenameDrawerMismatch,
            QCoreApplication::translate("VaultValidation", "Filename ID `%1` does not match drawer ID `%2`.")
                .arg(*stem, drawerID),
            card.fileURL});

    appendReferenceDiagnostics(result, card.body, card.references, card.fileURL, placedAddresses, bibliography);
    return result;
}

QList<VaultIndexDiagnostic> validateInboxCard(const UnplacedCard &card, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography)
{
    QList<VaultIndexDiagnostic> result;
    appendNoteDrawerRules(result, card.metadata, card.fileURL, "Inbox card is missing an `id` drawer field.",
        {{QStringLiteral("title"), {Kind::missingTitle, "Inbox card is missing a `title` drawer field."}}},
        {{QStringLiteral("hub"),
             {Kind::invalidMetadata,
                 "Inbox cards cannot be hub cards. Remove `hub` or place the card as a Zettel first."}},
            {QStringLiteral("zettel-id"),
                {Kind::invalidMetadata, "Inbox cards cannot have a `zettel-id`; place the card as a Zettel first."}},
            {QStringLiteral("citekey"),
                {Kind::invalidMetadata, "Inbox cards cannot have a `citekey`; bind source notes as `type: lit`."}}});
    appendReferenceDiagnostics(result, card.body, card.references, card.fileURL, placedAddresses, bibliography);
    return result;
}

QList<VaultIndexDiagnostic> validateLiteratureNote(const LiteratureNote &note, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography)
{
    // The drawer is read, not the note's derived citekey: a citekey taken
    // from the file name still leaves the drawer without one.
    QList<VaultIndexDiagnostic> result;
    appendNoteDrawerRules(result, note.metadata, note.fileURL, "Literature note is missing an `id` drawer field.",
        {{QStringLiteral("citekey"), {Kind::invalidMetadata, "Literature notes must have a `citekey` drawer field."}}},
        {{QStringLiteral("zettel-id"),
             {Kind::invalidMetadata,
                 "Literature notes cannot have a `zettel-id`. Create a separate Zettel from the idea instead."}},
            {QStringLiteral("hub"),
                {Kind::invalidMetadata,
                    "Literature notes cannot be hub cards. `hub` is only valid on `type: zettel`."}}});
    appendReferenceDiagnostics(result, note.body, note.references, note.fileURL, placedAddresses, bibliography);
    return result;
}

QList<VaultIndexDiagnostic> validatePendingLiteratureNote(const PendingLiteratureNote &note,
    const QSet<QString> &placedAddresses, const BibTeXBibliography &bibliography)
{
    QList<VaultIndexDiagnostic> result;
    appendNoteDrawerRules(result, note.metadata, note.fileURL,
        "Pending literature note is missing an `id` drawer field.",
        {{QStringLiteral("pending-source-id"),
            {Kind::invalidMetadata, "Pending literature notes must have a `pending-source-id` drawer field."}}},
        {{QStringLiteral("citekey"),
             {Kind::invalidMetadata,
                 "Pending literature notes cannot have a `citekey`; reconcile the source before promoting it to "
                 "`type: lit`."}},
            {QStringLiteral("zettel-id"),
                {Kind::invalidMetadata,
                    "Pending literature notes cannot have a `zettel-id`. Create a separate Zettel from the idea "
                    "instead."}},
            {QStringLiteral("hub"),
                {Kind::invalidMetadata,
                    "Pending literature notes cannot be hub cards. `hub` is only valid on `type: zettel`."}}});
    appendReferenceDiagnostics(result, note.body, note.references, note.fileURL, placedAddresses, bibliography);
    return result;
}

QSet<QString> placedAddressSet(const QList<ZettelCard> &placedCards)
{
    QSet<QString> addresses;
    addresses.reserve(placedCards.size());
    for (const ZettelCard &card : placedCards)
        addresses.insert(card.zettelID.toLower());
    return addresses;
}

QList<VaultIndexDiagnostic> vaultDiagnostics(const QList<VaultIndexDiagnostic> &parseDiagnostics,
    const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const BibTeXBibliography &bibliography)
{
    // The duplicate checks and the card validations read the lists only;
    // each is made on a thread of its own and appended in this order.
    QList<VaultIndexDiagnostic> duplicateUUIDs;
    QList<VaultIndexDiagnostic> duplicateZettelIDs;
    QList<VaultIndexDiagnostic> validations;
    runConcurrentlyWhen(placedCards.size() + inboxCards.size() >= itemsWorthThreads,
        [&] {
            duplicateUUIDs = duplicateUUIDDiagnostics(placedCards, inboxCards, literatureNotes, pendingLiteratureNotes);
        },
        [&] { duplicateZettelIDs = duplicateZettelIDDiagnostics(placedCards); },
        [&] {
            const QSet<QString> addresses = placedAddressSet(placedCards);
            appendValidations(validations, placedCards,
                [&](const ZettelCard &card) { return validatePlacedCard(card, addresses, bibliography); });
            appendValidations(validations, inboxCards,
                [&](const UnplacedCard &card) { return validateInboxCard(card, addresses, bibliography); });
            appendValidations(validations, literatureNotes,
                [&](const LiteratureNote &note) { return validateLiteratureNote(note, addresses, bibliography); });
            appendValidations(validations, pendingLiteratureNotes, [&](const PendingLiteratureNote &note) {
                return validatePendingLiteratureNote(note, addresses, bibliography);
            });
        });
    QList<VaultIndexDiagnostic> result = parseDiagnostics;
    result.append(std::move(duplicateUUIDs));
    result.append(std::move(duplicateZettelIDs));
    result.append(std::move(validations));
    sortDiagnostics(result);
    return result;
}

namespace {

// Whether the last path component of `path` is in `names`, without
// making a string of it unless it may be one of them: a few names (a single
// edit names one or two files, and every card is asked about) are compared
// with the end of the path, more by the hash of the component.
class FileNameSet {
public:
    explicit FileNameSet(const QSet<QString> &names)
        : m_names(names)
    {
        if (names.size() <= fewNames) {
            m_few = QStringList(names.cbegin(), names.cend());
            return;
        }
        for (const QString &name : names)
            m_hashes.insert(qHash(name));
    }

    bool contains(const QString &path) const
    {
        QStringView trimmed(path);
        while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
            trimmed.chop(1);
        if (m_names.size() <= fewNames) {
            const bool endsWithName = std::any_of(m_few.cbegin(), m_few.cend(), [&](const QString &name) {
                return trimmed.endsWith(name)
                    && (trimmed.size() == name.size() || trimmed.at(trimmed.size() - name.size() - 1) == u'/');
            });
            return endsWithName && m_names.contains(lastPathComponent(path));
        }
        const QStringView name = trimmed == u"/" ? trimmed : trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
        return m_hashes.contains(qHash(name)) && m_names.contains(lastPathComponent(path));
    }

private:
    static constexpr qsizetype fewNames = 8;
    const QSet<QString> &m_names;
    QStringList m_few;
    QSet<size_t> m_hashes;
};

bool isDuplicateKind(Kind kind)
{
    return kind == Kind::duplicateUUID || kind == Kind::duplicateZettelID;
}

// Whether a local reference's destination may name one of the edited
// files (given without their extensions). Loose on purpose: a
// percent-encoded destination always counts.
bool mayNameAnEditedFile(const QString &destination, const QStringList &plainNames)
{
    if (destination.contains(u'%'))
        return true;
    return std::any_of(plainNames.cbegin(), plainNames.cend(),
        [&](const QString &name) { return destination.contains(name, Qt::CaseInsensitive); });
}

// Whether a card's findings may differ after the edit: its file has the
// name of an edited file (diagnostics of one name are ordered among each
// other by production order, so the whole group is made again), it links
// to an edited address, or one of its local references may name an edited
// file (which may have appeared or gone). The last test is loose on
// purpose: a percent-encoded destination always counts.
bool isAffected(const QString &fileURL, const CardReferences &references, const FileNameSet &names,
    const QStringList &plainNames, const QSet<QString> &zettelIDs)
{
    if (names.contains(fileURL))
        return true;
    if (!zettelIDs.isEmpty()) {
        // A single edit names one or two addresses: each is compared in
        // place rather than every link lowered for a lookup.
        const bool few = zettelIDs.size() <= 4;
        for (const CardLinkReference &link : references.cardLinks) {
            const bool links = few
                ? std::any_of(zettelIDs.cbegin(), zettelIDs.cend(),
                      [&](const QString &zettelID) { return lowersTo(link.targetZettelID, zettelID); })
                : zettelIDs.contains(link.targetZettelID.toLower());
            if (links)
                return true;
        }
    }
    for (const ArtifactReference &artifact : references.artifactReferences) {
        if (mayNameAnEditedFile(artifact.destination, plainNames))
            return true;
    }
    return false;
}

bool namesAnEditedFile(const QStringList &destinations, const QStringList &plainNames)
{
    return std::any_of(destinations.cbegin(), destinations.cend(),
        [&](const QString &destination) { return mayNameAnEditedFile(destination, plainNames); });
}

// Adds the file name of every affected card to `affectedNames`.
template<typename Card>
void collectAffectedNames(QSet<QString> &affectedNames, const QList<Card> &cards, const FileNameSet &names,
    const QStringList &plainNames, const QSet<QString> &zettelIDs)
{
    const qsizetype rangeCount = parallelThreadCount(cards.size(), 2048);
    std::vector<QList<qsizetype>> found(static_cast<std::size_t>(rangeCount));
    forEachChunkInParallel(rangeCount, cards.size(), [&](qsizetype range, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const Card &card = cards.at(i);
            if (isAffected(card.fileURL, card.references, names, plainNames, zettelIDs))
                found[std::size_t(range)].append(i);
        }
    });
    for (const QList<qsizetype> &positions : found) {
        for (qsizetype i : positions)
            affectedNames.insert(lastPathComponent(cards.at(i).fileURL));
    }
}

template<typename Card, typename Validate>
void appendNamedValidations(QList<VaultIndexDiagnostic> &result, const QList<Card> &cards,
    const FileNameSet &names, Validate validate)
{
    // The names are looked for on several threads; the cards found are
    // validated in list order.
    const qsizetype rangeCount = parallelThreadCount(cards.size(), 2048);
    std::vector<QList<qsizetype>> found(static_cast<std::size_t>(rangeCount));
    forEachChunkInParallel(rangeCount, cards.size(), [&](qsizetype range, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            if (names.contains(cards.at(i).fileURL))
                found[std::size_t(range)].append(i);
        }
    });
    for (const QList<qsizetype> &positions : found) {
        for (qsizetype i : positions)
            result.append(validate(cards.at(i)));
    }
}

} // namespace

QList<VaultIndexDiagnostic> vaultDiagnosticsAfterEdit(const QList<VaultIndexDiagnostic> &previous,
    const EditedCardFiles &edited, const QList<VaultIndexDiagnostic> &parseDiagnostics,
    const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const BibTeXBibliography &bibliography, const CardLinkTable *links)
{
    QSet<QString> editedNames;
    QStringList plainNames;
    for (const QString &fileURL : edited.fileURLs) {
        const QString name = lastPathComponent(fileURL);
        editedNames.insert(name);
        // Destinations usually leave out the extension.
        const qsizetype dot = name.lastIndexOf(u'.');
        plainNames.append(dot > 0 ? name.left(dot) : name);
    }

    // Every file name whose diagnostics are made again.
    QSet<QString> names = editedNames;
    if (links) {
        // The same cards as the scan below finds, looked up instead; a card
        // offered that is not affected is only validated again.
        const auto add = [&](const CardLinkTable::Entry &entry) { names.insert(lastPathComponent(entry.fileURL)); };
        links->forEachCardNamed(editedNames, add);
        links->forEachCardLinking(edited.zettelIDs, add);
        links->forEachCardWithArtifacts([&](const CardLinkTable::Entry &entry) {
            if (namesAnEditedFile(entry.artifactDestinations, plainNames))
                add(entry);
        });
    } else {
        const FileNameSet editedNameSet(editedNames);
        collectAffectedNames(names, placedCards, editedNameSet, plainNames, edited.zettelIDs);
        collectAffectedNames(names, inboxCards, editedNameSet, plainNames, edited.zettelIDs);
        collectAffectedNames(names, literatureNotes, editedNameSet, plainNames, edited.zettelIDs);
        collectAffectedNames(names, pendingLiteratureNotes, editedNameSet, plainNames, edited.zettelIDs);
    }
    const FileNameSet nameSet(names);

    // In production order: the parse diagnostics of those names (and any
    // of a duplicate kind), the duplicate rules, the named cards' rules.
    // Kept duplicate findings stay whatever their file's name.
    const bool remakeDuplicates = !edited.keepsDuplicateKeys;
    const auto isRemade = [&](const VaultIndexDiagnostic &diagnostic) {
        if (isDuplicateKind(diagnostic.kind))
            return remakeDuplicates;
        return nameSet.contains(diagnostic.fileURL);
    };
    QList<VaultIndexDiagnostic> remade;
    for (const VaultIndexDiagnostic &diagnostic : parseDiagnostics) {
        if (isRemade(diagnostic))
            remade.append(diagnostic);
    }
    if (remakeDuplicates) {
        remade.append(duplicateUUIDDiagnostics(placedCards, inboxCards, literatureNotes, pendingLiteratureNotes));
        remade.append(duplicateZettelIDDiagnostics(placedCards));
    }
    const QSet<QString> addresses = edited.placedAddresses ? *edited.placedAddresses : placedAddressSet(placedCards);
    appendNamedValidations(remade, placedCards, nameSet,
        [&](const ZettelCard &card) { return validatePlacedCard(card, addresses, bibliography); });
    appendNamedValidations(remade, inboxCards, nameSet,
        [&](const UnplacedCard &card) { return validateInboxCard(card, addresses, bibliography); });
    appendNamedValidations(remade, literatureNotes, nameSet,
        [&](const LiteratureNote &note) { return validateLiteratureNote(note, addresses, bibliography); });
    appendNamedValidations(remade, pendingLiteratureNotes, nameSet,
        [&](const PendingLiteratureNote &note) { return validatePendingLiteratureNote(note, addresses, bibliography); });
    sortDiagnostics(remade);

    // The kept diagnostics never tie with a remade one (ties need one kind
    // and one file name, and the duplicate kinds are kept or remade whole), so merging the two sorted lists gives the order
    // of a stable sort over all of them.
    QList<VaultIndexDiagnostic> kept;
    kept.reserve(previous.size());
    for (const VaultIndexDiagnostic &diagnostic : previous) {
        if (!isRemade(diagnostic))
            kept.append(diagnostic);
    }
    QList<VaultIndexDiagnostic> result;
    result.reserve(kept.size() + remade.size());
    std::merge(kept.cbegin(), kept.cend(), remade.cbegin(), remade.cend(), std::back_inserter(result),
        precedesInDiagnosticOrder);
    return result;
}

} // namespace sarvinel
