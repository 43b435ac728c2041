#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace sarvinel::testing {

// A fresh home folder holding an empty documents folder, the user's home
// for as long as it lives. With the test mode of the standard paths on, the
// user's own folder settings stay out, so the documents folder is the one
// made here.
class TemporaryHome {
public:
    TemporaryHome()
        : m_previous(qgetenv("HOME"))
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("Documents"));
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    ~TemporaryHome() { qputenv("HOME", m_previous); }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString documents() const { return m_folder.filePath(QStringLiteral("Documents")); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

} // namespace sarvinel::testing
