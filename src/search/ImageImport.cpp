#include "search/ImageImport.h"

#include "platform/FileError.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sarvinel {

namespace {

const QString imagesFolderName = QStringLiteral("images");

// Files of different sizes differ; equal sizes are compared chunk by chunk
// so two large images are never both held in memory. A file that cannot be
// read counts as different.
bool haveSameBytes(const QString &first, const QString &second)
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

QList<QString> pathComponents(const QString &path)
{
    QList<QString> components{QStringLiteral("/")};
    for (const QString &part : standardizedPath(path).split(u'/', Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

// The body parser reads "[label](destination)" where the label holds no "]"
// and the destination no ")" and neither a line break, and an inline code
// span shields what it covers. Square brackets and backticks are left out of
// the alt text and line breaks become blanks.
QString linkAltText(const QString &name)
{
    QString alt;
    alt.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'[' || c == u']' || c == u'`')
            continue;
        alt.append(isLineEnd(c.unicode()) ? QChar(u' ') : c);
    }
    return alt;
}

// Percent-encodes what would end or shield the destination; blanks stay as
// they are. Reading the link back decodes the escapes.
QString linkDestination(const QString &path)
{
    QString destination;
    destination.reserve(path.size());
    for (const QChar c : path) {
        const char16_t unit = c.unicode();
        if (unit == u'%' || unit == u'(' || unit == u')' || unit == u'`' || isLineEnd(unit)) {
            for (const char byte : QString(c).toUtf8())
                destination += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
        } else {
            destination.append(c);
        }
    }
    return destination;
}

} // namespace

const QSet<QString> &imageFileExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("webp"), QStringLiteral("bmp"),
    };
    return extensions;
}

bool isImageFile(QStringView path)
{
    return imageFileExtensions().contains(pathExtension(path).toLower());
}

QString vaultRootForCard(const QString &cardFileURL)
{
    const QString cardFolder = standardizedPath(deletingLastPathComponent(cardFileURL));
    if (cardFolder == u"/")
        return cardFolder;
    QString folder = cardFolder;
    while (true) {
        if (lastPathComponent(folder) == u"cards")
            return deletingLastPathComponent(folder);
        const QString parent = deletingLastPathComponent(folder);
        if (parent == folder || parent == u"/")
            return cardFolder;
        folder = parent;
    }
}

QString sanitizedImageFileName(const QString &name)
{
    const QString trimmed = trimBlanksAndLineEnds(name);
    // ".." would name the folder above the images folder.
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..")
        return QStringLiteral("image");
    return trimmed;
}

QString imageTargetURL(const QString &imageFileURL, const QString &imagesFolderURL)
{
    const QString name = sanitizedImageFileName(lastPathComponent(imageFileURL));
    const QString stem = deletingPathExtension(name);
    const QString extension = pathExtension(name);
    QString candidate = appendingPathComponent(imagesFolderURL, name);
    if (standardizedPath(imageFileURL) == standardizedPath(candidate))
        return candidate;
    for (qint64 n = 2;; ++n) {
        if (!QFileInfo::exists(candidate) || haveSameBytes(imageFileURL, candidate))
            return candidate;
        QString next = stem + u' ' + QString::number(n);
        if (!extension.isEmpty())
            next += u'.' + extension;
        candidate = appendingPathComponent(imagesFolderURL, next);
    }
}

QString relativePath(const QString &folderURL, const QString &fileURL)
{
    const QList<QString> folder = pathComponents(folderURL);
    const QList<QString> file = pathComponents(fileURL);
    qsizetype common = 0;
    while (common < folder.size() && common < file.size() && folder.at(common) == file.at(common))
        ++common;
    QList<QString> parts;
    for (qsizetype i = common; i < folder.size(); ++i)
        parts.append(QStringLiteral(".."));
    for (qsizetype i = common; i < file.size(); ++i)
        parts.append(file.at(i));
    const QString path = parts.join(u'/');
    return path.isEmpty() ? lastPathComponent(fileURL) : path;
}

QString importImageIntoVault(const QString &imageFileURL, const QString &vaultRootURL,
                             const QString &cardFileURL)
{
    // A folder, a device or a pipe dropped under an image name is never
    // copied (reading a pipe would block the import).
    const QFileInfo imageInfo(imageFileURL);
    if (!imageInfo.exists()) {
        throw FileError(FileError::Code::noSuchFile,
                        QStringLiteral("The file \u201C%1\u201D doesn\u2019t exist.").arg(lastPathComponent(imageFileURL)),
                        imageFileURL);
    }
    if (!imageInfo.isFile()) {
        throw FileError(FileError::Code::fileReadUnknown,
                        QStringLiteral("The item \u201C%1\u201D is not a regular file.").arg(lastPathComponent(imageFileURL)),
                        imageFileURL);
    }

    const QString imagesFolder = appendingPathComponent(vaultRootURL, imagesFolderName);
    if (!QDir().mkpath(imagesFolder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
                        QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be created.").arg(imagesFolderName),
                        imagesFolder);
    }

    const QString target = imageTargetURL(imageFileURL, imagesFolder);
    if (standardizedPath(imageFileURL) != standardizedPath(target) && !QFileInfo::exists(target)) {
        QFile image(imageFileURL);
        if (!image.copy(target)) {
            throw FileError(FileError::Code::fileWriteUnknown,
                            QStringLiteral("The file \u201C%1\u201D couldn\u2019t be copied: %2")
                                .arg(lastPathComponent(imageFileURL), image.errorString()),
                            target);
        }
    }

    const QString path = relativePath(deletingLastPathComponent(cardFileURL), target);
    const QString alt = linkAltText(deletingPathExtension(lastPathComponent(target)));
    return QStringLiteral("![") + alt + QStringLiteral("](") + linkDestination(path) + u')';
}

} // namespace sarvinel
