/*
 * Builds the exception that the file layer throws: the description also becomes what(), in UTF-8,
 * while path and cause stay empty unless a caller passes them, as in the two ready-made errors.
 */
#include "platform/FileError.h"

#include <QCoreApplication>

namespace sarvinel {

FileError::FileError(Code code, const QString &description, const QString &path, const QString &cause)
    : std::runtime_error(description.toStdString())
    , m_code(code)
    , m_description(description)
    , m_path(path)
    , m_cause(cause)
{
}

FileError FileError::readUnknown()
{
    return FileError(
        Code::fileReadUnknown, QCoreApplication::translate("FileError", "The file couldn\u2019t be opened."));
}

FileError FileError::writeUnknown()
{
    return FileError(
        Code::fileWriteUnknown, QCoreApplication::translate("FileError", "The file couldn\u2019t be saved."));
}

} // namespace sarvinel
