/*
 * Reads whole files as strict UTF-8 and maps positions in decoded text back to bytes. A read
 * passes through existence, open, read and decode checks in that order, and the first that fails
 * decides the kind of FileReadError thrown. The slicing function works on bytes already known to
 * be valid and does no checking of its own.
 */
#include "platform/OneLineText.h"
#include "platform/Utf8File.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sarvinel {

namespace {

QString describeReadFailure(FileReadError::Kind kind, const QString &path)
{
    using Kind = FileReadError::Kind;
    const QString name = oneLineText(QFileInfo(path).fileName());
    switch (kind) {
    case Kind::missing:
        return QCoreApplication::translate("Utf8File", "The file \u201C%1\u201D doesn\u2019t exist.").arg(name);
    case Kind::unreadable:
        return QCoreApplication::translate("Utf8File", "The file \u201C%1\u201D couldn\u2019t be opened.").arg(name);
    case Kind::invalidUTF8:
        return QCoreApplication::translate("Utf8File",
            "The file \u201C%1\u201D couldn\u2019t be opened because the text encoding of its contents can\u2019t be "
            "determined.")
            .arg(name);
    }
    return QString();
}

} // namespace

// The text for what() is fixed here, in the language current at the throw; description()
// translates again at each call.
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
    // decode() returns a lazy proxy, and the conversion to QString does the work, so hasError()
    // tells something only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

qsizetype utf8ByteOrderMarkLength(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Lead bytes alone give the counts: four-byte sequences are two UTF-16 units, all others one. For
// "aé€" (3 units, 6 bytes) and the range from 1 to 2, start stops at 1 and end steps back from 6
// to 3, leaving the two bytes of "é". A surrogate pair that a range boundary splits is left out
// whole.
QByteArrayView utf8Slice(QByteArrayView utf8, qsizetype units, const TextRange &range)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto unitsOfLead = [](unsigned char lead) { return lead >= 0xF0 ? 2 : 1; };
    const auto bytesOfLead = [](unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; };
    qsizetype start = 0;
    for (qsizetype unit = 0; unit < range.location && start < utf8.size();) {
        unit += unitsOfLead(bytes[start]);
        start += bytesOfLead(bytes[start]);
    }
    // Backwards from the end: continuation bytes (10xxxxxx) lead nowhere.
    qsizetype end = utf8.size();
    for (qsizetype unit = units; unit > range.end() && end > start;) {
        do
            --end;
        while (end > start && (bytes[end] & 0xC0) == 0x80);
        unit -= unitsOfLead(bytes[end]);
    }
    return utf8.sliced(start, end - start);
}

QString readUTF8Text(const QString &path)
{
    return readUTF8FileContents(path).text;
}

UTF8FileContents readUTF8FileContents(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw FileReadError(FileReadError::Kind::missing, path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw FileReadError(FileReadError::Kind::unreadable, path);
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so without this test a partly read file
    // would pass as complete.
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(FileReadError::Kind::unreadable, path);
    std::optional<QString> text = decodeStrictUTF8(bytes);
    if (!text)
        throw FileReadError(FileReadError::Kind::invalidUTF8, path);
    // The bytes keep a leading byte-order mark that the text lacks; utf8ByteOrderMarkLength gives
    // the offset between them.
    return {std::move(bytes), std::move(*text)};
}

} // namespace sarvinel
