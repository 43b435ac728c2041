#pragma once

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace sarvinel {

struct PhysicalDocxMediaEntry;

// Pictures of the physical export are fitted into 5 by 6.5 inches, in
// English Metric Units; without a known size they get 5 by 3.75 inches.
inline constexpr qint64 physicalImageBoxWidthEMU = 4572000;
inline constexpr qint64 physicalImageBoxHeightEMU = 5943600;
inline constexpr qint64 physicalImageDefaultHeightEMU = 3429000;

struct ImageExtentEMU {
    qint64 cx = 0;
    qint64 cy = 0;
    bool operator==(const ImageExtentEMU &) const = default;
};

// The lower-cased extension with "jpeg" as "jpg" and "bin" for none.
QString mediaFileExtension(const QString &path);
// The MIME type by that extension; "application/octet-stream" when unknown.
QString mediaContentType(const QString &path);
// The pixel size read from the image file's header; none when the file
// cannot be read or is no image.
std::optional<QSizeF> imagePixelSize(const QString &path);
// The drawing size: the image scaled to fit the box (small ones enlarged),
// or the default extent when its size is unknown.
ImageExtentEMU imageExtentEMU(const QString &path);
// The extent of a known pixel size.
ImageExtentEMU imageExtentEMU(const std::optional<QSizeF> &pixelSize);
// Media entries by the extension of their name, each group in the given order.
QHash<QString, QList<PhysicalDocxMediaEntry>> mediaEntriesByExtension(const QList<PhysicalDocxMediaEntry> &entries);

} // namespace sarvinel
