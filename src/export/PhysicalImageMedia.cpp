/*
 * Works out what a document needs to know about its pictures: extension, MIME type and drawing
 * size. The MIME type builds on the normalised extension, so both agree for one path. The drawing
 * size comes from the pixel size in the file's header, and an image that cannot be measured ends
 * up with the default extent instead of an error.
 */
#include "export/PhysicalImageMedia.h"

#include "export/ImageHeaderSize.h"
#include "export/PhysicalDocxWriter.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace sarvinel {

QString mediaFileExtension(const QString &path)
{
    const QString extension = pathExtension(path).toLower();
    if (extension == u"jpeg")
        return QStringLiteral("jpg");
    return extension.isEmpty() ? QStringLiteral("bin") : extension;
}

QString mediaContentType(const QString &path)
{
    const QString extension = mediaFileExtension(path);
    if (extension == u"jpg")
        return QStringLiteral("image/jpeg");
    // For these two the MIME subtype equals the extension; "jpg" and "tif" differ from theirs and
    // need their own branches.
    if (extension == u"png" || extension == u"gif")
        return QStringLiteral("image/") + extension;
    if (extension == u"tif" || extension == u"tiff")
        return QStringLiteral("image/tiff");
    return QStringLiteral("application/octet-stream");
}

std::optional<QSizeF> imagePixelSize(const QString &path)
{
    try {
        return coordinatedRead(path, [](const QString &readPath) -> std::optional<QSizeF> {
            // Opening a pipe or a device named like a picture could block.
            if (!QFileInfo(readPath).isFile())
                return std::nullopt;
            QFile file(readPath);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            if (const std::optional<QSize> size = imageHeaderPixelSize(file))
                return QSizeF(*size);
            return std::nullopt;
        });
    } catch (const FileError &) {
        // A FileError counts as an unknown size, so an unreadable picture does not stop the export
        // here.
        return std::nullopt;
    }
}

ImageExtentEMU imageExtentEMU(const QString &path)
{
    return imageExtentEMU(imagePixelSize(path));
}

ImageExtentEMU imageExtentEMU(const std::optional<QSizeF> &pixelSize)
{
    // Written as "not greater than zero" so that NaN is caught along with zero and negative sizes,
    // before the divisions below.
    if (!pixelSize || !(pixelSize->width() > 0) || !(pixelSize->height() > 0))
        return {physicalImageBoxWidthEMU, physicalImageDefaultHeightEMU};
    const double width = pixelSize->width();
    const double height = pixelSize->height();
    // The smaller ratio makes both sides fit and keeps the proportions. For 1000 by 500 pixels the
    // ratios are 4572 and 11887.2, so the result is 4572000 by 2286000.
    const double scale = std::min(double(physicalImageBoxWidthEMU) / width, double(physicalImageBoxHeightEMU) / height);
    const auto rounded = [](double value) {
        // A very thin picture could round to 0 on its short side; it gets at least 1.
        return std::max<qint64>(std::llround(value), 1);
    };
    return {rounded(width * scale), rounded(height * scale)};
}

QHash<QString, QList<PhysicalDocxMediaEntry>> mediaEntriesByExtension(const QList<PhysicalDocxMediaEntry> &entries)
{
    QHash<QString, QList<PhysicalDocxMediaEntry>> groups;
    for (const PhysicalDocxMediaEntry &entry : entries) {
        const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
        // "image1.png" goes to group "png", while a name without a dot forms a group under its
        // whole name. Case is not changed here.
        groups[dot < 0 ? entry.name : entry.name.mid(dot + 1)].append(entry);
    }
    return groups;
}

} // namespace sarvinel
