#include "search/ImageImport.h"

#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sarvinel {

namespace {

const QString imagesFolderName = QStringLiteral("images");

// Whether a file of the images folder already holds the image; the vault
// file is read under coordination, so a save of it is never seen half done.
bool holdsSameImage(const QString &image, const QString &candidate)
{
    try {
        return coordinatedRead(candidate, [&](const QString &granted) { return filesHaveSameBytes(image, granted); });
    } catch (const FileError &) {
        return false; // a file that cannot be read counts as different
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

QString imagesFolderURL(const QString &vaultRootURL)
{
    return appendingPathComponent(vaultRootURL, imagesFolderName);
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
        if (!QFileInfo::exists(candidate) || holdsSameImage(imageFileURL, candidate))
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
            QCoreApplication::translate("ImageImport", "The file \u201C%1\u201D doesn\u2019t exist.")
                .arg(oneLineText(lastPathComponent(imageFileURL))),
            imageFileURL);
    }
    if (!imageInfo.isFile()) {
        throw FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("ImageImport", "The item \u201C%1\u201D is not a regular file.")
                .arg(oneLineText(lastPathComponent(imageFileURL))),
            imageFileURL);
    }

    const QString imagesFolder = imagesFolderURL(vaultRootURL);
    if (!QDir().mkpath(imagesFolder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("ImageImport", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(imagesFolderName)),
            imagesFolder);
    }

    const QString target = imageTargetURL(imageFileURL, imagesFolder);
    if (standardizedPath(imageFileURL) != standardizedPath(target) && !QFileInfo::exists(target)) {
        // Written atomically, so a failed copy never leaves a partial image
        // that a later import would take for this one.
        coordinatedReadWrite(imageFileURL, target, FileWritingOption::forReplacing,
                             [](const QString &source, const QString &copy) { copyFileReplacing(source, copy); });
    }

    const QString path = relativePath(deletingLastPathComponent(cardFileURL), target);
    const QString alt = linkAltText(deletingPathExtension(lastPathComponent(target)));
    return QStringLiteral("![") + alt + QStringLiteral("](") + linkDestination(path) + u')';
}

} // namespace sarvinel
