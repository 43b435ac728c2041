#pragma once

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

// Reads a whole file as strict UTF-8. Throws FileReadError when the file is
// missing, unreadable or not valid UTF-8. Takes no coordination of its own.
QString readUTF8Text(const QString &path);

} // namespace sarvinel
