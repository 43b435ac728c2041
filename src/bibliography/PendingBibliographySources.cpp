/*
 * Turns the manifest of pending sources into structs and back, and indexes the sources by the name
 * of their note file. One table pairs each JSON key with a struct member; decoding, encoding and
 * hashing a source all loop over it, so a field added there takes part in all three. Loading reads
 * the bytes, decodes them and then builds the index, and a failure in either of the first two
 * steps gives an empty result. Note names are normalised both when indexed and when looked up, and
 * the two must stay alike.
 */
#include "bibliography/PendingBibliographySources.h"

#include "platform/FileBytes.h"
#include "platform/PathNames.h"
#include "platform/UnicodeNormalization.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>

namespace sarvinel {

namespace {

// Only the pointer to the key is kept, so it has to be a string literal or something else that
// lives as long as the table.
struct SourceField {
    const char *key;
    QString PendingBibliographySource::*member;
    // A required field must be present as a string, though it may be empty. An optional one may
    // also be missing or null, but no other type.
    bool required;
};

// Every field of a source with its JSON key, in declared order.
const std::array<SourceField, 25> &sourceFields()
{
    using S = PendingBibliographySource;
    // The size must match the rows. With fewer rows the rest would be filled with null keys and
    // null member pointers, which the loops would then use.
    static const std::array<SourceField, 25> fields = {{
        {"id", &S::id, true},
        {"status", &S::status, true},
        {"temporaryBibKey", &S::temporaryBibKey, true},
        {"sourceKind", &S::sourceKind, true},
        {"title", &S::title, true},
        {"author", &S::author, true},
        {"year", &S::year, true},
        {"publisher", &S::publisher, true},
        {"place", &S::place, true},
        {"edition", &S::edition, true},
        {"containerTitle", &S::containerTitle, true},
        {"journalTitle", &S::journalTitle, true},
        {"volume", &S::volume, true},
        {"issue", &S::issue, true},
        {"pages", &S::pages, true},
        {"isbn", &S::isbn, true},
        {"doi", &S::doi, true},
        {"pmid", &S::pmid, false},
        {"pmcid", &S::pmcid, false},
        {"arxivID", &S::arxivID, false},
        {"url", &S::url, false},
        {"capturedText", &S::capturedText, true},
        {"noteFileName", &S::noteFileName, true},
        {"created", &S::created, true},
        {"updated", &S::updated, true},
    }};
    return fields;
}

std::optional<PendingBibliographySource> decodeSource(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PendingBibliographySource source;
    for (const SourceField &field : sourceFields()) {
        // Keys outside the table are ignored, so they are gone once the manifest is encoded again.
        const QJsonValue item = object.value(QLatin1String(field.key));
        // A "pmid" of null leaves the member at its default, while a "pmid" of 123 or a "title" of
        // null rejects the source.
        if (item.isString()) {
            source.*field.member = item.toString();
        } else if (field.required || !(item.isUndefined() || item.isNull())) {
            return std::nullopt;
        }
    }
    return source;
}

// A JSON number that is a whole number within the range of qint64.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger returns its argument when the number is no exact qint64, so two different defaults
    // expose that case: 2.5 gives 0 and then 1, while 7 gives 7 twice. With one default a real 0
    // would look like a failure.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

QString normalizedName(const QString &name)
{
    // An "é" stored as one code point and one stored as "e" with a combining accent give the same
    // key.
    return composedNormalForm(name);
}

} // namespace

size_t qHash(const PendingBibliographySource &source, size_t seed)
{
    size_t hash = seed;
    // The running hash seeds the next field, so the order of the table is part of the result.
    for (const SourceField &field : sourceFields())
        hash = qHashMulti(hash, source.*field.member);
    return hash;
}

size_t qHash(const PendingBibliographyImportManifest &manifest, size_t seed)
{
    return qHashMulti(seed, manifest.version, manifest.updated, qHashRange(manifest.sources.cbegin(), manifest.sources.cend()));
}

std::optional<PendingBibliographySource>
PendingBibliographySources::sourceForNoteFileName(const QString &noteFileName) const
{
    const auto it = byNoteFileName.constFind(normalizedName(noteFileName));
    if (it == byNoteFileName.cend())
        return std::nullopt;
    return *it;
}

QString pendingBibliographyImportFolder(const QString &vaultFolder)
{
    return appendingPathComponent(vaultFolder, u"bibliography-import");
}

QString pendingBibliographyManifestURL(const QString &vaultFolder)
{
    return appendingPathComponent(pendingBibliographyImportFolder(vaultFolder), u"manifest.json");
}

QString pendingSourcesBibTeXURL(const QString &vaultFolder)
{
    return appendingPathComponent(pendingBibliographyImportFolder(vaultFolder), u"pending-sources.bib");
}

std::optional<PendingBibliographyImportManifest> decodePendingBibliographyManifest(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An array at the root is valid JSON and parses without error, hence the separate test for an
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    PendingBibliographyImportManifest manifest;
    const std::optional<qint64> version = integerValue(object.value(QLatin1String("version")));
    const QJsonValue updated = object.value(QLatin1String("updated"));
    const QJsonValue sources = object.value(QLatin1String("sources"));
    // A missing key reads as an undefined value and fails these type tests just as a wrong type
    // does. The version may be any whole number; its value is not compared with anything here.
    if (!version || !updated.isString() || !sources.isArray())
        return std::nullopt;
    manifest.version = *version;
    manifest.updated = updated.toString();
    const QJsonArray list = sources.toArray();
    manifest.sources.reserve(list.size());
    for (const QJsonValue &item : list) {
        // One bad source rejects the whole manifest. If it were skipped, encoding the result again
        // would silently drop it.
        std::optional<PendingBibliographySource> source = decodeSource(item);
        if (!source)
            return std::nullopt;
        manifest.sources.append(std::move(*source));
    }
    return manifest;
}

QByteArray encodePendingBibliographyManifest(const PendingBibliographyImportManifest &manifest)
{
    QJsonArray sources;
    for (const PendingBibliographySource &source : manifest.sources) {
        QJsonObject object;
        // Optional fields are written as strings too, even those that were missing or null when
        // read.
        for (const SourceField &field : sourceFields())
            object.insert(QLatin1String(field.key), source.*field.member);
        sources.append(object);
    }
    // QJsonObject keeps its keys sorted, so the output has sorted keys.
    QJsonObject object;
    object.insert(QLatin1String("version"), QJsonValue(manifest.version));
    object.insert(QLatin1String("updated"), manifest.updated);
    object.insert(QLatin1String("sources"), sources);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

PendingBibliographySources loadPendingBibliographySources(const QString &vaultFolder)
{
    const std::optional<QByteArray> bytes = readFileBytes(pendingBibliographyManifestURL(vaultFolder));
    if (!bytes)
        return {};
    std::optional<PendingBibliographyImportManifest> manifest = decodePendingBibliographyManifest(*bytes);
    if (!manifest)
        return {};

    PendingBibliographySources result;
    result.sources = std::move(manifest->sources);
    for (const PendingBibliographySource &source : std::as_const(result.sources)) {
        const QString name = normalizedName(source.noteFileName);
        // When several sources name the same note, the first in the manifest wins; a plain insert
        // would let the last one replace it. All of them stay in `sources`. The index holds
        // copies, so a later change to the list does not reach it.
        if (!result.byNoteFileName.contains(name))
            result.byNoteFileName.insert(name, source);
    }
    return result;
}

} // namespace sarvinel
