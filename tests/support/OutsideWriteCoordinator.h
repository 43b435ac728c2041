#pragma once

#include "platform/FileCoordinator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace sarvinel::testing {

// A coordinator through which another program (a sync tool, another
// editor) writes a file once, in the moment after this program wrote it
// and before anything reads it back. Put it in place with
// ScopedFileCoordinator; the shared coordinator runs every access.
class OutsideWriteCoordinator final : public FileCoordinator {
public:
    // When the other program writes: right after this program's first
    // coordinated write of the file ends, or, for a writer that writes the
    // file without coordination, just before its first coordinated read.
    enum class Moment { afterWrite, beforeRead };

    OutsideWriteCoordinator(const QString &path, const QByteArray &text, Moment moment = Moment::afterWrite)
        : m_path(QDir::cleanPath(path))
        , m_text(text)
        , m_moment(moment)
    {
    }

    // The other program deletes the file instead of writing it.
    struct Removal {};
    OutsideWriteCoordinator(const QString &path, Removal, Moment moment = Moment::afterWrite)
        : m_path(QDir::cleanPath(path))
        , m_removes(true)
        , m_moment(moment)
    {
    }

    // Whether the other program has written (or deleted) the file.
    bool wrote() const { return m_wrote; }

    std::optional<FileError> coordinate(const QList<FileClaim> &claims, const std::function<void()> &access) override
    {
        if (m_moment == Moment::beforeRead && hasClaim(claims, false))
            writeOnce();
        std::optional<FileError> error = FileCoordinator::shared().coordinate(claims, access);
        if (m_moment == Moment::afterWrite && hasClaim(claims, true))
            writeOnce();
        return error;
    }

private:
    bool hasClaim(const QList<FileClaim> &requested, bool writing) const
    {
        for (const FileClaim &claim : requested) {
            if (claim.writing == writing && QDir::cleanPath(claim.path) == m_path)
                return true;
        }
        return false;
    }

    void writeOnce()
    {
        if (m_wrote)
            return;
        if (m_removes) {
            m_wrote = QFile::remove(m_path);
            return;
        }
        QFile file(m_path);
        m_wrote = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_text) == m_text.size();
    }

    QString m_path;
    QByteArray m_text;
    bool m_removes = false;
    Moment m_moment;
    bool m_wrote = false;
};

} // namespace sarvinel::testing
