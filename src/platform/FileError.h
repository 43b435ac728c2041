#pragma once

#include <QString>

#include <stdexcept>

namespace sarvinel {

// A failure of file access or file coordination, with the platform's error
// codes and a fixed English description. Errors of coordinated accessors are
// passed through unchanged; this type is what the file layer itself throws.
class FileError : public std::runtime_error {
public:
    enum class Code {
        noSuchFile = 4,
        fileLocking = 255,
        fileReadUnknown = 256,
        fileReadInvalidFileName = 258,
        fileWriteUnknown = 512,
        fileWriteInvalidFileName = 514,
        fileWriteFileExists = 516,
    };

    FileError(Code code, const QString &description, const QString &path = QString(),
              const QString &cause = QString());

    // The errors of a coordination whose accessor never ran: no path, no detail.
    static FileError readUnknown();
    static FileError writeUnknown();

    Code code() const { return m_code; }
    // The file concerned; empty when the error names none.
    const QString &path() const { return m_path; }
    const QString &description() const { return m_description; }
    // The system's own words for why, when known ("No space left on
    // device"), so that a caller can tell the failure about a file of its
    // own choosing.
    const QString &cause() const { return m_cause; }

private:
    Code m_code;
    QString m_description;
    QString m_path;
    QString m_cause;
};

} // namespace sarvinel
