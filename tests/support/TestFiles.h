#pragma once

// Writing and reading back the files of a test vault.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

namespace sarvinel::testing {

// Writes the bytes to the path, making its folders first.
inline void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The text of a placed card file: uuid "UUID-" + address, the title in the
// drawer and as the heading, then `body`.
inline QByteArray placedCardFileText(const QString &address, const QString &title, const QString &body = QString())
{
    return (QStringLiteral(":ZETTEL:\n:id: UUID-") + address + QStringLiteral("\n:type: zettel\n:zettel-id: ")
        + address + QStringLiteral("\n:title: ") + title + QStringLiteral("\n:END:\n\n# ") + title
        + QStringLiteral("\n\n") + body)
        .toUtf8();
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace sarvinel::testing
