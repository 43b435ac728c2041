/*
 * Builds the JSON tree of a state from its boards, items and pools, then turns it into text in one
 * last step. Each number that could be infinite or NaN passes a check while the tree is built, so
 * a bad one throws before any text exists. The paths in such errors are spelled as the decoder
 * spells them. The members of the error type shared by both directions are defined here as well.
 */
#include "assembly/WritingAssemblyBoardFile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace sarvinel {

namespace {

// JSON has no infinity or NaN; the platform writer would put null in their
// place, which makes a position unreadable and silently resets a zoom.
double finite(double value, const QString &where)
{
    if (!std::isfinite(value))
        throw WritingAssemblyCodingError(WritingAssemblyCodingError::Direction::encoding, where,
            QCoreApplication::translate("WritingAssemblyCodingError", "is not a finite number"));
    return value;
}

// Indexes count from 0: "boards" and 2 give "boards[2]".
QString elementPath(const QString &where, qsizetype index)
{
    return where + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// An absent UUID leaves its key out, whereas an item writes null; the decoder reads both as no
// UUID.
QJsonObject encodePoolReference(const WritingAssemblyCardReference &reference)
{
    QJsonObject object{
        {QStringLiteral("fileNameSnapshot"), reference.fileNameSnapshot},
        {QStringLiteral("titleSnapshot"), reference.titleSnapshot},
        {QStringLiteral("zettelIDSnapshot"), reference.zettelIDSnapshot},
    };
    if (reference.cardUUID)
        object.insert(QStringLiteral("cardUUID"), *reference.cardUUID);
    return object;
}

// The reference's keys go straight into the item. Adding a "cardReference" object as well would
// make the decoder ignore these flat keys.
QJsonObject encodeItem(const WritingAssemblyItem &item, const QString &where)
{
    const WritingAssemblyCardReference &reference = item.cardReference;
    // A default-constructed QJsonValue is null, so "cardUUID" and "parentItemID" appear in every
    // item, even without a value.
    QJsonObject object{
        {QStringLiteral("cardUUID"), reference.cardUUID ? QJsonValue(*reference.cardUUID) : QJsonValue()},
        {QStringLiteral("id"), item.id},
        {QStringLiteral("parentItemID"), item.parentItemID ? QJsonValue(*item.parentItemID) : QJsonValue()},
        {QStringLiteral("position"),
         QJsonObject{
             {QStringLiteral("x"), finite(item.position.x(), where + QStringLiteral(".position.x"))},
             {QStringLiteral("y"), finite(item.position.y(), where + QStringLiteral(".position.y"))},
         }},
        {QStringLiteral("siblingOrder"), item.siblingOrder},
        {QStringLiteral("titleSnapshot"), reference.titleSnapshot},
        {QStringLiteral("zettelIDSnapshot"), reference.zettelIDSnapshot},
    };
    // Leaving out an empty file name loses nothing, as the decoder defaults it to an empty string.
    if (!reference.fileNameSnapshot.isEmpty())
        object.insert(QStringLiteral("fileNameSnapshot"), reference.fileNameSnapshot);
    return object;
}

QJsonObject encodeBoard(const WritingAssemblyBoard &board, const QString &where)
{
    QJsonArray items;
    for (qsizetype i = 0; i < board.items.size(); ++i)
        items.append(encodeItem(board.items.at(i), elementPath(where + QStringLiteral(".items"), i)));
    QJsonArray pool;
    QJsonArray poolCardUUIDs;
    for (const WritingAssemblyCardReference &reference : board.pool) {
        pool.append(encodePoolReference(reference));
        // The UUID list can be shorter than the pool: three references, one of them without a
        // UUID, give three pool entries and two UUIDs. The decoder prefers "pool", so the third is
        // still read back.
        if (reference.cardUUID)
            poolCardUUIDs.append(*reference.cardUUID);
    }
    return QJsonObject{
        {QStringLiteral("id"), board.id},
        {QStringLiteral("items"), items},
        {QStringLiteral("pool"), pool},
        {QStringLiteral("poolCardUUIDs"), poolCardUUIDs},
        {QStringLiteral("title"), board.title},
        {QStringLiteral("zoomScale"), finite(board.zoomScale, where + QStringLiteral(".zoomScale"))},
    };
}

} // namespace

// The base class gets a plain "path: problem" text for what(), for example "boards[0].zoomScale:
// is not a finite number". The parts are also stored separately, because description() sets them
// into a translated sentence.
WritingAssemblyCodingError::WritingAssemblyCodingError(Direction direction, const QString &where,
                                                       const QString &problem)
    : std::runtime_error((where + QStringLiteral(": ") + problem).toStdString())
    , m_direction(direction)
    , m_where(where)
    , m_problem(problem)
{
}

QString WritingAssemblyCodingError::description() const
{
    const QString sentence = m_direction == Direction::decoding
        ? QCoreApplication::translate(
            "WritingAssemblyCodingError", "The Writing Assembly file could not be read at %1: %2.")
        : QCoreApplication::translate(
            "WritingAssemblyCodingError", "The Writing Assembly file could not be written at %1: %2.");
    // Passing both arguments in one call fills both places at once; with chained calls, a "%2"
    // inside the first text would be replaced too.
    return sentence.arg(m_where, m_problem);
}

// The boards keep their order, and the active id is written as it stands, without checking that a
// board carries it. An error from any board leaves the function before toJson runs.
QByteArray encodeWritingAssemblyState(const WritingAssemblyState &state)
{
    QJsonArray boards;
    for (qsizetype i = 0; i < state.boards.size(); ++i)
        boards.append(encodeBoard(state.boards.at(i), elementPath(QStringLiteral("boards"), i)));
    // The platform's objects keep their keys sorted, and its indented form
    // puts one member per line.
    const QJsonObject root{
        {QStringLiteral("activeBoardID"), state.activeBoardID},
        {QStringLiteral("boards"), boards},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace sarvinel
