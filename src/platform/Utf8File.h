#pragma once

#include "platform/TextRange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <stdexcept>

namespace sarvinel {

// Why a text file could not be read. A file with bytes that are not valid
// UTF-8 is never decoded with replacement characters: a later save would
// destroy the bytes the user had.
class FileReadError : public std::runtime_error {
public:
    enum class Kind { missing, unreadable, invalidUTF8 };

    FileReadError(Kind kind, const QString &path);

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    QString description() const;

private:
    Kind m_kind;
    QString m_path;
};

// Decodes bytes as strict UTF-8 (a leading byte-order mark is dropped).
// Absent when the bytes are not valid UTF-8, including a sequence cut off
// at the end.
std::optional<QString> decodeStrictUTF8(const QByteArray &bytes);

// The length of a leading byte-order mark (3) or 0: decodeStrictUTF8 drops
// it, so the decoded text starts that many bytes in.
qsizetype utf8ByteOrderMarkLength(QByteArrayView bytes);

// The bytes of `range` of a text of `units` UTF-16 units whose exact UTF-8
// is `utf8`: only the bytes before and after the range are walked, so a
// short cut from a long text costs little.
QByteArrayView utf8Slice(QByteArrayView utf8, qsizetype units, const TextRange &range);

// Reads a whole file as strict UTF-8. Throws FileReadError when the file is
// missing, unreadable or not valid UTF-8. Takes no coordination of its own.
QString readUTF8Text(const QString &path);

// The same, with the bytes the text decodes, for a reader that parses the
// bytes as well (a card's Markdown).
struct UTF8FileContents {
    QByteArray bytes;
    QString text;
};
UTF8FileContents readUTF8FileContents(const QString &path);

} // namespace sarvinel
