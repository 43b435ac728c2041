#include "platform/Utf8File.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sarvinel {

namespace {

QString describeReadFailure(FileReadError::Kind kind, const QString &path)
{
    using Kind = FileReadError::Kind;
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("The file \u201C%1\u201D doesn\u2019t exist.").arg(name);
    case Kind::unreadable:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened.").arg(name);
    case Kind::invalidUTF8:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because the text encoding of its contents can\u2019t be determined.").arg(name);
    }
    return QString();
}

} // namespace

FileReadError::FileReadError(Kind kind, const QString &path)
    : std::runtime_error(describeReadFailure(kind, path).toStdString())
    , m_kind(kind)
    , m_path(path)
{
}

QString FileReadError::description() const
{
    return describeReadFailure(m_kind, m_path);
}

std::optional<QString> decodeStrictUTF8(const QByteArray &bytes)
{
    // Stateless: a sequence left incomplete at the end is an error instead of
    // being silently held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString readUTF8Text(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw FileReadError(FileReadError::Kind::missing, path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw FileReadError(FileReadError::Kind::unreadable, path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(FileReadError::Kind::unreadable, path);
    std::optional<QString> text = decodeStrictUTF8(bytes);
    if (!text)
        throw FileReadError(FileReadError::Kind::invalidUTF8, path);
    return *text;
}

} // namespace sarvinel
