/*
 * Saves the pinned cards and literature notes of a vault as UUIDs and turns them back into ids on
 * loading. Saving goes from ids through the lookup to UUIDs, then to bytes, and only then into the
 * coordinated write. Loading runs the other way: the file is read and decoded, and each UUID is
 * looked up in the index. A pin whose card the index does not hold is left out of the loaded list,
 * but loading does not change the file. The overloads that take a VaultIndex wrap it in a lookup
 * and pass it on.
 */
#include "vault/WorkbenchStateStore.h"

#include "index/VaultIndex.h"
#include "model/VaultStateFolder.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/FileReplacement.h"
#include "platform/PathNames.h"
#include "platform/FolderCreation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sarvinel {

namespace {

const QString stateFileName = QStringLiteral("workbench-state.json");
// encode() and decode() share these two member names. Under a changed name, the member of an
// existing file would read as an empty list.
const QString cardsKey = QStringLiteral("pinnedCardUUIDs");
const QString literatureNotesKey = QStringLiteral("pinnedLiteratureNoteUUIDs");

// A JSON string as the platform's encoder writes it: "/" escaped too, other
// characters from U+0020 on written as they are.
void appendJSONString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // Going byte by byte works because every byte of a multi-byte UTF-8 character is 0x80 or
    // above, so none of them can be taken for a quote, a backslash or a control character.
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += c;
        }
    }
    out += '"';
}

// Writes one member without a comma or line break around it; encode() adds those. An empty list
// stays on one line as "[]", otherwise each string gets a line of its own.
void appendMember(QByteArray &out, const QString &key, const QList<QString> &values)
{
    out += "  ";
    appendJSONString(out, key);
    out += " : [";
    if (values.isEmpty()) {
        out += ']';
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The separator goes before each element, so no comma follows the last one.
        out += i == 0 ? "\n    " : ",\n    ";
        appendJSONString(out, values.at(i));
    }
    out += "\n  ]";
}

// An array of strings, or an empty list for anything else.
QList<QString> stringsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QList<QString> result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element of another type discards the whole list: ["a", 1] reads as empty, not as
        // "a".
        if (!element.isString())
            return {};
        result.append(element.toString());
    }
    return result;
}

// Keeps the saved order and passes over what the lookup does not know: for saved UUIDs A, B and C
// with no card for B, the ids of A and C are returned.
QList<QString> resolve(const QList<QString> &uuids,
                       const std::function<std::optional<QString>(const QString &)> &lookup)
{
    QList<QString> ids;
    for (const QString &uuid : uuids) {
        if (const std::optional<QString> id = lookup(uuid.toLower()))
            ids.append(*id);
    }
    return ids;
}

} // namespace

namespace WorkbenchStateStore {

QByteArray encode(const State &state)
{
    // Keys in sorted order, as the vault's other JSON files are written.
    QByteArray out = "{\n";
    // The sorted order comes from the order of these calls, so a further member has to be put in
    // its place by hand, with its own separator.
    appendMember(out, cardsKey, state.pinnedCardUUIDs);
    out += ",\n";
    appendMember(out, literatureNotesKey, state.pinnedLiteratureNoteUUIDs);
    out += "\n}";
    return out;
}

std::optional<State> decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty bytes fail to parse and end here too, as does a document whose top level is an array.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // "{}" gives a state with two empty lists, which is not the same as nothing:
    // loadPinnedItemIDs() passes this difference on.
    return State{stringsOf(object.value(cardsKey)), stringsOf(object.value(literatureNotesKey))};
}

} // namespace WorkbenchStateStore

PinnedItemLookup pinnedItemLookup(const VaultIndex &index)
{
    return PinnedItemLookup{
        [&index](const QString &cardID) -> std::optional<QString> {
            // The card's UUID may itself be absent, so a card without one gives the same answer as
            // a missing card.
            const auto found = index.cardsByID().constFind(cardID);
            return found == index.cardsByID().cend() ? std::nullopt : found->uuid;
        },
        [&index](const QString &noteID) -> std::optional<QString> {
            const std::optional<LiteratureNote> note = index.literatureNote(noteID);
            return note ? std::optional<QString>(note->uuid) : std::nullopt;
        },
        [&index](const QString &lowercasedUUID) -> std::optional<QString> {
            // The key is used as it comes, here and in the lookup below; resolve() does the
            // lower-casing.
            const auto found = index.cardsByUUID().constFind(lowercasedUUID);
            return found == index.cardsByUUID().cend() ? std::nullopt : std::optional<QString>(found->id);
        },
        [&index](const QString &lowercasedUUID) -> std::optional<QString> {
            const auto found = index.literatureNotesByUUID().constFind(lowercasedUUID);
            return found == index.literatureNotesByUUID().cend() ? std::nullopt : std::optional<QString>(found->id);
        },
    };
}

QString workbenchStateFileURL(const QString &vaultURL)
{
    return appendingPathComponent(appendingPathComponent(vaultURL, vaultStateFolderName), stateFileName);
}

void saveWorkbenchState(const QList<QString> &pinnedCardIDs, const QList<QString> &pinnedLiteratureNoteIDs,
                        const QString &vaultURL, const PinnedItemLookup &index)
{
    // The file is rebuilt from these two lists alone and nothing of the earlier one is merged in.
    // An id that the lookup cannot answer therefore loses its saved pin with this save.
    WorkbenchStateStore::State state;
    for (const QString &id : pinnedCardIDs) {
        if (const std::optional<QString> uuid = index.placedCardUUID(id))
            state.pinnedCardUUIDs.append(*uuid);
    }
    for (const QString &id : pinnedLiteratureNoteIDs) {
        if (const std::optional<QString> uuid = index.literatureNoteUUID(id))
            state.pinnedLiteratureNoteUUIDs.append(*uuid);
    }
    const QByteArray data = WorkbenchStateStore::encode(state);
    // The body must write below the granted path it is handed, not below `vaultURL`.
    coordinatedWrite(vaultURL, FileWritingOption::forMerging,
                     [&](const QString &granted) { writeWorkbenchStateData(granted, data); });
}

void saveWorkbenchState(const QList<QString> &pinnedCardIDs, const QList<QString> &pinnedLiteratureNoteIDs,
                        const QString &vaultURL, const VaultIndex &index)
{
    saveWorkbenchState(pinnedCardIDs, pinnedLiteratureNoteIDs, vaultURL, pinnedItemLookup(index));
}

void writeWorkbenchStateData(const QString &folderURL, const QByteArray &data)
{
    const QString folder = appendingPathComponent(folderURL, vaultStateFolderName);
    // The folder has to be there before the file can be written into it.
    createFolder(folder);
    replaceFileWith(appendingPathComponent(folder, stateFileName), data, LinkAtDestination::refuse);
}

std::optional<WorkbenchStateStore::State> loadWorkbenchState(const QString &vaultURL)
{
    try {
        // Coordinated on the state file itself, while a save coordinates on the vault folder.
        const std::optional<QByteArray> data =
            coordinatedRead(workbenchStateFileURL(vaultURL), [](const QString &path) { return readFileBytes(path); });
        if (!data)
            return std::nullopt;
        return WorkbenchStateStore::decode(*data);
    } catch (const FileError &) {
        return std::nullopt; // a file that cannot be coordinated means no saved pins
    }
}

QList<QString> loadPinnedCardIDs(const QString &vaultURL, const PinnedItemLookup &index)
{
    const std::optional<WorkbenchStateStore::State> state = loadWorkbenchState(vaultURL);
    // A missing state and a state without pins look the same here, as an empty list.
    return state ? resolve(state->pinnedCardUUIDs, index.placedCardID) : QList<QString>();
}

QList<QString> loadPinnedLiteratureNoteIDs(const QString &vaultURL, const PinnedItemLookup &index)
{
    const std::optional<WorkbenchStateStore::State> state = loadWorkbenchState(vaultURL);
    return state ? resolve(state->pinnedLiteratureNoteUUIDs, index.literatureNoteID) : QList<QString>();
}

std::optional<PinnedItemIDs> loadPinnedItemIDs(const QString &vaultURL, const PinnedItemLookup &index)
{
    // One reading serves both lists, so a save that comes in between cannot pair an older list of
    // cards with a newer list of notes.
    const std::optional<WorkbenchStateStore::State> state = loadWorkbenchState(vaultURL);
    if (!state)
        return std::nullopt;
    return PinnedItemIDs{resolve(state->pinnedCardUUIDs, index.placedCardID),
        resolve(state->pinnedLiteratureNoteUUIDs, index.literatureNoteID)};
}

QList<QString> loadPinnedCardIDs(const QString &vaultURL, const VaultIndex &index)
{
    // The lookup lives only for this call, so its reference to the index cannot outlast the
    // argument.
    return loadPinnedCardIDs(vaultURL, pinnedItemLookup(index));
}

QList<QString> loadPinnedLiteratureNoteIDs(const QString &vaultURL, const VaultIndex &index)
{
    return loadPinnedLiteratureNoteIDs(vaultURL, pinnedItemLookup(index));
}

} // namespace sarvinel
