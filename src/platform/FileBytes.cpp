#include "platform/FileBytes.h"

#include <QFile>
#include <QFileInfo>

namespace sarvinel {

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool filesHaveSameBytes(const QString &first, const QString &second)
{
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    if (!firstInfo.isFile() || !secondInfo.isFile() || firstInfo.size() != secondInfo.size())
        return false;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunkSize = 1 << 16;
    while (true) {
        const QByteArray chunkA = a.read(chunkSize);
        const QByteArray chunkB = b.read(chunkSize);
        if (a.error() != QFileDevice::NoError || b.error() != QFileDevice::NoError)
            return false;
        if (chunkA != chunkB)
            return false;
        if (chunkA.isEmpty())
            return a.atEnd() && b.atEnd();
    }
}

} // namespace sarvinel
