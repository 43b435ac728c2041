/*
 * Writes and reads ZIP files through libzip and turns its errors into FileError. The writer opens
 * its archive on construction, collects entries, and does the actual writing in commit(); until
 * that succeeds it owns the handle, which the destructor discards. The reader is a single function
 * that loads each entry whole into memory.
 */
#include "export/ZipArchive.h"

#include "platform/FileError.h"
#include "platform/OneLineText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace sarvinel {

ZipStoreWriter::ZipStoreWriter(const QString &path)
    : m_path(path)
{
    int errorCode = 0;
    // Together the flags demand a new file: with something at the path already, opening fails with
    // ZIP_ER_EXISTS, which is passed on as its own error code.
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &errorCode);
    if (!m_archive) {
        // Without a handle there is no archive to ask for the message, so it is made from the bare
        // code. The text is copied before the error object that owns it is released.
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(detail, errorCode == ZIP_ER_EXISTS);
    }
}

ZipStoreWriter::~ZipStoreWriter()
{
    // Discarding writes nothing: whatever was added is dropped.
    if (m_archive)
        zip_discard(m_archive);
}

void ZipStoreWriter::addStoredFile(const QString &name, const QString &sourcePath)
{
    // Offset 0 and length -1 stand for the whole file.
    zip_source_t *source = zip_source_file(m_archive, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        fail(QString::fromUtf8(zip_strerror(m_archive)));
    const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes the source only when the entry was added.
        zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(m_archive)));
    }
    if (zip_set_file_compression(m_archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        fail(QString::fromUtf8(zip_strerror(m_archive)));
}

// This has to be the last call on the writer. libzip frees the handle only when closing succeeds,
// so the pointer is cleared just then; after a failure it stays set and the destructor discards
// the archive.
void ZipStoreWriter::commit()
{
    if (zip_close(m_archive) != 0)
        fail(QString::fromUtf8(zip_strerror(m_archive)));
    m_archive = nullptr;
}

void ZipStoreWriter::fail(const QString &detail, bool exists) const
{
    const QString description
        = QCoreApplication::translate("ZipArchive", "The file \u201C%1\u201D couldn\u2019t be saved. (%2)")
              .arg(oneLineText(QFileInfo(m_path).fileName()), detail);
    throw FileError(exists ? FileError::Code::fileWriteFileExists : FileError::Code::fileWriteUnknown, description,
                    m_path, detail);
}

QList<ZipArchiveEntry> readZipArchive(const QString &path)
{
    const auto failure = [&](const QString &detail) {
        return FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("ZipArchive", "The file \u201C%1\u201D couldn\u2019t be read. (%2)")
                .arg(oneLineText(QFileInfo(path).fileName()), detail),
            path);
    };
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw failure(detail);
    }
    // Discarding closes an archive that was only read, and the owner does it on the throwing paths
    // as well.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> owner(archive, &zip_discard);
    QList<ZipArchiveEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            throw failure(QString::fromUtf8(zip_strerror(archive)));
        ZipArchiveEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.stored = stat.comp_method == ZIP_CM_STORE;
        entry.bytes.resize(static_cast<qsizetype>(stat.size));
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        // A short read counts as a failure too, so an entry never comes back with a partly filled
        // buffer. An empty entry passes, as 0 bytes are both expected and read.
        if (!file || zip_fread(file.get(), entry.bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw failure(QString::fromUtf8(zip_strerror(archive)));
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace sarvinel
