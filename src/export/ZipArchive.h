#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct zip;

namespace sarvinel {

// A new ZIP archive whose entries are stored uncompressed, each taken from a
// file. Nothing appears at the path until commit() succeeds: libzip writes
// into a temporary file beside it and renames that into place, and removes
// it again when closing fails. An archive destroyed without a successful
// commit leaves nothing behind.
//
// Failures throw FileError.
class ZipStoreWriter final {
public:
    // Fails when anything exists at the path already.
    explicit ZipStoreWriter(const QString &path);
    ~ZipStoreWriter();

    ZipStoreWriter(const ZipStoreWriter &) = delete;
    ZipStoreWriter &operator=(const ZipStoreWriter &) = delete;

    // Adds the entry `name` ("word/document.xml") with the bytes of the file
    // at `sourcePath`, read when the archive is committed. The file must
    // stay in place until then.
    void addStoredFile(const QString &name, const QString &sourcePath);
    // Writes the archive.
    void commit();

private:
    [[noreturn]] void fail(const QString &detail, bool exists = false) const;

    QString m_path;
    zip *m_archive = nullptr;
};

// One entry of an archive as read back.
struct ZipArchiveEntry {
    QString name;
    bool stored = false;
    QByteArray bytes;

    bool operator==(const ZipArchiveEntry &) const = default;
};

// Every entry of the archive in archive order; throws FileError when the
// file is no readable archive.
QList<ZipArchiveEntry> readZipArchive(const QString &path);

} // namespace sarvinel
