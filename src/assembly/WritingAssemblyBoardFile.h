#pragma once

#include "assembly/WritingAssemblyState.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace sarvinel {

// Why a board file could not be decoded or a state not encoded; where()
// names the offending value as a path such as "boards[0].items[2].position".
class WritingAssemblyCodingError : public std::runtime_error {
public:
    enum class Direction { decoding, encoding };

    WritingAssemblyCodingError(Direction direction, const QString &where, const QString &problem);

    Direction direction() const { return m_direction; }
    const QString &where() const { return m_where; }
    QString description() const;

private:
    Direction m_direction;
    QString m_where;
    QString m_problem;
};

// The text of a board file: UTF-8 JSON, pretty-printed with the keys of
// every object sorted. Items carry their reference as flat keys; each board
// also lists the UUIDs of its pool for older readers. Throws
// WritingAssemblyCodingError when a position or zoom is not a finite number,
// which JSON cannot hold.
QByteArray encodeWritingAssemblyState(const WritingAssemblyState &state);

// Decodes the bytes of a board file, older forms included. The whole file
// fails, with no partial result, when it is not a JSON object, lacks
// "boards" or "activeBoardID", holds a present value of the wrong kind or a
// number that is not finite, or has an item without a valid "position".
// Missing optional keys (and null) take their defaults; boards and items
// without an id get a new one on every read. Parent links, ids and the
// active board are not checked.
WritingAssemblyState decodeWritingAssemblyState(const QByteArray &bytes);

} // namespace sarvinel
