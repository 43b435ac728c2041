#include "export/ImageHeaderSize.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

namespace sarvinel {

namespace {

// The unsigned number in the first `width` bytes of `data`.
quint32 decodeUnsigned(const QByteArray &data, int width, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(data.at(bigEndian ? i : width - 1 - i));
    return value;
}

// Reads from a random-access device; every read is exact or fails.
class HeaderReader {
public:
    explicit HeaderReader(QIODevice &device) : m_device(device) {}

    bool seek(qint64 offset) { return offset >= 0 && offset <= m_device.size() && m_device.seek(offset); }
    qint64 position() const { return m_device.pos(); }

    std::optional<QByteArray> bytes(qint64 count)
    {
        QByteArray data = m_device.read(count);
        if (data.size() != count)
            return std::nullopt;
        return data;
    }

    std::optional<quint32> unsignedInt(int width, bool bigEndian)
    {
        const std::optional<QByteArray> data = bytes(width);
        if (!data)
            return std::nullopt;
        return decodeUnsigned(*data, width, bigEndian);
    }

private:
    QIODevice &m_device;
};

std::optional<QSize> validSize(quint32 width, quint32 height)
{
    if (width < 1 || height < 1 || width > quint32(INT32_MAX) || height > quint32(INT32_MAX))
        return std::nullopt;
    return QSize(int(width), int(height));
}

// PNG: the signature, then the IHDR chunk with width and height.
std::optional<QSize> pngSize(HeaderReader &in)
{
    if (!in.seek(12))
        return std::nullopt;
    const std::optional<QByteArray> chunkType = in.bytes(4);
    if (!chunkType || *chunkType != "IHDR")
        return std::nullopt;
    const auto width = in.unsignedInt(4, true);
    const auto height = in.unsignedInt(4, true);
    if (!width || !height)
        return std::nullopt;
    return validSize(*width, *height);
}

// GIF: the logical screen size right after the signature.
std::optional<QSize> gifSize(HeaderReader &in)
{
    in.seek(6);
    const auto width = in.unsignedInt(2, false);
    const auto height = in.unsignedInt(2, false);
    if (!width || !height)
        return std::nullopt;
    return validSize(*width, *height);
}

bool isJPEGStartOfFrame(quint8 marker)
{
    // SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// JPEG: walk the segments up to the first start-of-frame, skipping the
// bodies of the others (metadata segments can be tens of kilobytes).
std::optional<QSize> jpegSize(HeaderReader &in)
{
    in.seek(2);
    while (true) {
        const auto lead = in.unsignedInt(1, true);
        if (!lead || *lead != 0xFF)
            return std::nullopt;
        std::optional<quint32> marker = in.unsignedInt(1, true);
        while (marker && *marker == 0xFF) // fill bytes
            marker = in.unsignedInt(1, true);
        if (!marker)
            return std::nullopt;
        if (*marker == 0x01 || (*marker >= 0xD0 && *marker <= 0xD8))
            continue; // markers without a segment
        if (*marker == 0xD9 || *marker == 0xDA)
            return std::nullopt; // image data before any frame header
        const auto length = in.unsignedInt(2, true);
        if (!length || *length < 2)
            return std::nullopt;
        if (isJPEGStartOfFrame(quint8(*marker))) {
            const auto precision = in.unsignedInt(1, true);
            const auto height = in.unsignedInt(2, true);
            const auto width = in.unsignedInt(2, true);
            if (!precision || !height || !width)
                return std::nullopt;
            return validSize(*width, *height);
        }
        if (!in.seek(in.position() + *length - 2))
            return std::nullopt;
    }
}

// TIFF: the ImageWidth and ImageLength tags of the first image directory.
std::optional<QSize> tiffSize(HeaderReader &in, bool bigEndian)
{
    in.seek(4);
    const auto directory = in.unsignedInt(4, bigEndian);
    if (!directory || !in.seek(*directory))
        return std::nullopt;
    const auto count = in.unsignedInt(2, bigEndian);
    if (!count)
        return std::nullopt;
    std::optional<quint32> width;
    std::optional<quint32> height;
    for (quint32 i = 0; i < *count && !(width && height); ++i) {
        const auto tag = in.unsignedInt(2, bigEndian);
        const auto type = in.unsignedInt(2, bigEndian);
        const auto valueCount = in.unsignedInt(4, bigEndian);
        const std::optional<QByteArray> field = in.bytes(4);
        if (!tag || !type || !valueCount || !field)
            return std::nullopt;
        if ((*tag != 256 && *tag != 257) || *valueCount < 1)
            continue;
        // A SHORT sits in the first two bytes of the value field, a LONG
        // fills it.
        const int valueWidth = *type == 3 ? 2 : *type == 4 ? 4 : 0;
        if (valueWidth == 0)
            return std::nullopt;
        (*tag == 256 ? width : height) = decodeUnsigned(*field, valueWidth, bigEndian);
    }
    if (!width || !height)
        return std::nullopt;
    return validSize(*width, *height);
}

} // namespace

std::optional<QSize> imageHeaderPixelSize(QIODevice &device)
{
    if (!device.isOpen() || device.isSequential())
        return std::nullopt;
    HeaderReader in(device);
    if (!in.seek(0))
        return std::nullopt;
    const std::optional<QByteArray> signature = in.bytes(8);
    if (!signature)
        return std::nullopt;
    if (*signature == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return pngSize(in);
    if (signature->startsWith("GIF87a") || signature->startsWith("GIF89a"))
        return gifSize(in);
    if (signature->startsWith("\xFF\xD8\xFF"))
        return jpegSize(in);
    if (signature->startsWith(QByteArray("II*\0", 4)))
        return tiffSize(in, false);
    if (signature->startsWith(QByteArray("MM\0*", 4)))
        return tiffSize(in, true);
    return std::nullopt;
}

} // namespace sarvinel
