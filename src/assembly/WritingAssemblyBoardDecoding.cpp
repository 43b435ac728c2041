/*
 * Turns the bytes of a board file into a state by walking the JSON from the root down: the boards,
 * then each board's items and pool, then the card references inside them. Every step hands down
 * the path of the value it reads, so a value of the wrong kind ends in one exception that names
 * its place. An absent key and a null are treated alike and take a default where one exists, while
 * a present value of the wrong kind is an error. Since errors are thrown, a half-filled board or
 * state never reaches the caller.
 */
#include "assembly/WritingAssemblyBoardFile.h"

#include "assembly/WritingAssemblyIDs.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace sarvinel {
namespace {

// Stands in for a title the file lacks, in items and in both forms of the pool. It becomes
// ordinary snapshot data, so it is written back as the title if nothing replaces it before the
// next save.
const QString missingCardTitle = QStringLiteral("Missing card");

// Never returns, which is why callers read the value straight after their check without an else or
// a return.
[[noreturn]] void fail(const QString &where, const QString &problem)
{
    throw WritingAssemblyCodingError(WritingAssemblyCodingError::Direction::decoding, where, problem);
}

// The root has an empty path, so its keys appear without a leading dot: "" and "id" give "id",
// "boards[0]" and "id" give "boards[0].id".
QString member(const QString &where, const QString &key)
{
    return where.isEmpty() ? key : where + QLatin1Char('.') + key;
}

QString element(const QString &where, qsizetype index)
{
    return where + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// A key counts as missing when it is absent or null.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Keeps three cases apart: missing gives nullopt, a string is returned even when empty, and any
// other kind throws.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QString &where)
{
    const auto value = object.value(key);
    if (isMissing(value))
        return std::nullopt;
    if (!value.isString())
        fail(member(where, key), QCoreApplication::translate("WritingAssemblyCodingError", "expected a string"));
    return value.toString();
}

// The fallback replaces only a missing key; an empty string in the file stays empty.
QString stringOr(const QJsonObject &object, const QString &key, const QString &where, const QString &fallback)
{
    return optionalString(object, key, where).value_or(fallback);
}

// Looking up an absent key yields an undefined value, which is not a number either, so a point
// without its "y" fails here too.
double requiredDouble(const QJsonValue &value, const QString &where)
{
    if (!value.isDouble())
        fail(where, QCoreApplication::translate("WritingAssemblyCodingError", "expected a number"));
    return value.toDouble();
}

// For 3.5 the two calls give 1 and 2 and the value is refused; for 3.0 both give 3 and it passes.
qint64 wholeNumber(const QJsonValue &value, const QString &where)
{
    // toInteger gives its fallback for a fraction or a value beyond 64 bits,
    // so two different fallbacks agree only for a true whole number.
    if (!value.isDouble() || value.toInteger(1) != value.toInteger(2))
        fail(where, QCoreApplication::translate("WritingAssemblyCodingError", "expected a whole number"));
    return value.toInteger();
}

// A missing key and an empty array both return an empty array; `present` is the only way to tell
// them apart, and it is overwritten on every call.
QJsonArray optionalArray(const QJsonObject &object, const QString &key, const QString &where, bool &present)
{
    const auto value = object.value(key);
    present = !isMissing(value);
    if (!present)
        return {};
    if (!value.isArray())
        fail(member(where, key), QCoreApplication::translate("WritingAssemblyCodingError", "expected an array"));
    return value.toArray();
}

QJsonObject objectAt(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        fail(where, QCoreApplication::translate("WritingAssemblyCodingError", "expected an object"));
    return value.toObject();
}

// Reads the same four keys from whichever object it is given: a nested reference, an item with
// flat keys or a pool entry. Only the UUID can stay absent; the other snapshots fall back to text.
// The initialisers must follow the field order of the struct.
WritingAssemblyCardReference decodeReference(const QJsonObject &object, const QString &where)
{
    return WritingAssemblyCardReference{
        optionalString(object, QStringLiteral("cardUUID"), where),
        stringOr(object, QStringLiteral("zettelIDSnapshot"), where, QString()),
        stringOr(object, QStringLiteral("titleSnapshot"), where, missingCardTitle),
        stringOr(object, QStringLiteral("fileNameSnapshot"), where, QString()),
    };
}

// Accepts a point as [120, 80] or as {"x": 120, "y": 80}. Array elements after the second are
// ignored, and an error path follows the form found, such as "position[1]" or "position.y".
QPointF decodePoint(const QJsonValue &value, const QString &where)
{
    if (value.isArray()) {
        const auto array = value.toArray();
        if (array.size() < 2)
            fail(where, QCoreApplication::translate("WritingAssemblyCodingError", "expected two numbers"));
        return {requiredDouble(array.at(0), element(where, 0)), requiredDouble(array.at(1), element(where, 1))};
    }
    if (!value.isObject())
        fail(where, QCoreApplication::translate("WritingAssemblyCodingError", "expected a point"));
    const auto object = value.toObject();
    return {requiredDouble(object.value(QStringLiteral("x")), member(where, QStringLiteral("x"))),
            requiredDouble(object.value(QStringLiteral("y")), member(where, QStringLiteral("y")))};
}

WritingAssemblyItem decodeItem(const QJsonObject &object, const QString &where)
{
    WritingAssemblyItem item;
    // An id that is present but empty is kept; only a missing one is replaced.
    item.id = optionalString(object, QStringLiteral("id"), where).value_or(newWritingAssemblyID());
    const auto reference = object.value(QStringLiteral("cardReference"));
    // A present reference object wins; the flat keys are then not read at all.
    if (!isMissing(reference)) {
        const QString referenceWhere = member(where, QStringLiteral("cardReference"));
        item.cardReference = decodeReference(objectAt(reference, referenceWhere), referenceWhere);
    } else {
        // In the flat form the reference's keys lie beside the item's own, so errors carry the
        // item's path. This is the form the encoder writes.
        item.cardReference = decodeReference(object, where);
    }
    const auto position = object.value(QStringLiteral("position"));
    // Checked before decodePoint so that an absent position is reported as required and not as a
    // malformed point.
    if (isMissing(position))
        fail(member(where, QStringLiteral("position")),
            QCoreApplication::translate("WritingAssemblyCodingError", "is required"));
    item.position = decodePoint(position, member(where, QStringLiteral("position")));
    // Both null and an absent key put the item at the top level.
    item.parentItemID = optionalString(object, QStringLiteral("parentItemID"), where);
    const auto siblingOrder = object.value(QStringLiteral("siblingOrder"));
    if (!isMissing(siblingOrder))
        item.siblingOrder = wholeNumber(siblingOrder, member(where, QStringLiteral("siblingOrder")));
    return item;
}

WritingAssemblyBoard decodeBoard(const QJsonObject &object, const QString &where)
{
    WritingAssemblyBoard board;
    board.id = optionalString(object, QStringLiteral("id"), where).value_or(newWritingAssemblyID());
    board.title = stringOr(object, QStringLiteral("title"), where, QStringLiteral("Untitled Assembly"));

    bool present = false;
    // `present` is not looked at here: a board without "items" is simply empty.
    const auto items = optionalArray(object, QStringLiteral("items"), where, present);
    board.items.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString itemWhere = element(member(where, QStringLiteral("items")), i);
        board.items.append(decodeItem(objectAt(items.at(i), itemWhere), itemWhere));
    }

    // Without this key the zoom keeps the struct's default of 1.0.
    const auto zoom = object.value(QStringLiteral("zoomScale"));
    if (!isMissing(zoom))
        board.zoomScale = requiredDouble(zoom, member(where, QStringLiteral("zoomScale")));

    const auto pool = optionalArray(object, QStringLiteral("pool"), where, present);
    // The test is for presence, not for content: an empty "pool" still wins over "poolCardUUIDs".
    // Testing for emptiness instead would let the older list decide what an emptied pool holds.
    if (present) {
        board.pool.reserve(pool.size());
        for (qsizetype i = 0; i < pool.size(); ++i) {
            const QString referenceWhere = element(member(where, QStringLiteral("pool")), i);
            board.pool.append(decodeReference(objectAt(pool.at(i), referenceWhere), referenceWhere));
        }
    } else {
        // Older files keep only the UUIDs of the pooled cards.
        const auto uuids = optionalArray(object, QStringLiteral("poolCardUUIDs"), where, present);
        // Only the UUID is known here, so the other snapshots are placeholders until
        // refreshCardReferences finds the card in the index. A null entry is an error, unlike a
        // null under an optional key.
        for (qsizetype i = 0; i < uuids.size(); ++i) {
            const auto value = uuids.at(i);
            if (!value.isString())
                fail(element(member(where, QStringLiteral("poolCardUUIDs")), i),
                    QCoreApplication::translate("WritingAssemblyCodingError", "expected a string"));
            board.pool.append(WritingAssemblyCardReference{value.toString(), QString(), missingCardTitle, QString()});
        }
    }
    return board;
}

} // namespace

WritingAssemblyState decodeWritingAssemblyState(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(bytes, &parseError);
    // Text that does not parse has no path to a value yet, so the parser's offset takes its place.
    if (parseError.error != QJsonParseError::NoError)
        fail(QCoreApplication::translate("WritingAssemblyCodingError", "offset %1").arg(parseError.offset),
            parseError.errorString());
    if (!document.isObject())
        fail(QCoreApplication::translate("WritingAssemblyCodingError", "top level"),
            QCoreApplication::translate("WritingAssemblyCodingError", "expected an object"));
    const auto root = document.object();

    WritingAssemblyState state;
    const auto boards = root.value(QStringLiteral("boards"));
    // "boards" must be there, but an empty array is accepted and gives a state without boards.
    if (isMissing(boards))
        fail(QStringLiteral("boards"), QCoreApplication::translate("WritingAssemblyCodingError", "is required"));
    if (!boards.isArray())
        fail(QStringLiteral("boards"), QCoreApplication::translate("WritingAssemblyCodingError", "expected an array"));
    const auto boardArray = boards.toArray();
    state.boards.reserve(boardArray.size());
    for (qsizetype i = 0; i < boardArray.size(); ++i) {
        const QString where = element(QStringLiteral("boards"), i);
        state.boards.append(decodeBoard(objectAt(boardArray.at(i), where), where));
    }
    // Read after the boards, so a bad board is reported before a missing active id. The empty path
    // makes an error name the bare key.
    const auto active = optionalString(root, QStringLiteral("activeBoardID"), QString());
    if (!active)
        fail(QStringLiteral("activeBoardID"), QCoreApplication::translate("WritingAssemblyCodingError", "is required"));
    state.activeBoardID = *active;
    return state;
}

} // namespace sarvinel
