/*
 * Checks how the export finds a picture's pixel size from its first bytes and turns that into the
 * size it takes up in the document. Small builders put together PNG, GIF, JPEG and TIFF headers
 * byte by byte, so no picture files are needed, and the header test reads them through a memory
 * buffer. The remaining tests cover scaling into the picture box, file extensions with their
 * content types, and real paths whose name and content disagree.
 */
#include "export/ImageHeaderSize.h"
#include "export/PhysicalImageMedia.h"

#include "support/TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

class ImageHeaderSizeTest : public QObject {
    Q_OBJECT

private slots:
    void headers_data();
    void headers();
    void extents_data();
    void extents();
    void mediaNames_data();
    void mediaNames();
    void filesThatAreNoPictures();
};

namespace {

// Writes the lowest `width` bytes of the value, highest first: 300 in two bytes is 01 2C. Higher
// bytes are dropped, so the value has to fit.
QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

QByteArray littleEndian(quint32 value, int width)
{
    QByteArray bytes = bigEndian(value, width);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray png(quint32 width, quint32 height)
{
    // The length 13 covers width, height and the five bytes after them (4 + 4 + 5). The chunk's
    // checksum is left out, so these bytes suffice only for reading the header.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) + bigEndian(height, 4)
        + QByteArray(5, '\0');
}

// A JPEG segment: marker, length (counting itself) and body.
QByteArray segment(quint8 marker, const QByteArray &body)
{
    // The length includes its own two bytes: a body of 20 bytes is written as 22. It must fit 16
    // bits, which limits a body to 65533 bytes.
    return QByteArray(1, char(0xFF)) + char(marker) + bigEndian(quint32(body.size() + 2), 2) + body;
}

QByteArray frameHeader(quint32 width, quint32 height)
{
    // A JPEG frame stores height before width, the reverse of PNG.
    return QByteArray(1, char(8)) + bigEndian(height, 2) + bigEndian(width, 2) + QByteArray(7, '\1');
}

const QByteArray jpegStart("\xFF\xD8", 2);

// A TIFF whose first directory lies after some padding and holds width
// and height with the given field types (3 SHORT, 4 LONG).
QByteArray tiff(bool bigEndianOrder, quint32 width, int widthType, quint32 height, int heightType)
{
    const auto number = [&](quint32 value, int size) {
        return bigEndianOrder ? bigEndian(value, size) : littleEndian(value, size);
    };
    // A directory entry is 12 bytes: tag, type, a count of one and four bytes of value.
    const auto field = [&](quint32 tag, int type, quint32 value) {
        // A SHORT value sits in the first two bytes of the four.
        const QByteArray stored = type == 3 ? number(value, 2) + QByteArray(2, '\0') : number(value, 4);
        return number(tag, 2) + number(type, 2) + number(1, 4) + stored;
    };
    // The directory offset 16 is the 4 bytes of mark, the 4 of the offset itself and 8 of padding,
    // so changing the padding means changing the offset. The mark contains a zero byte, hence its
    // explicit length. Field 254 comes first so that a reader has to step past it to reach width
    // and height.
    return QByteArray(bigEndianOrder ? "MM\0*" : "II*\0", 4) + number(16, 4) + QByteArray(8, '\0') + number(3, 2)
        + field(254, 4, 0) + field(256, widthType, width) + field(257, heightType, height) + number(0, 4);
}

} // namespace

void ImageHeaderSizeTest::headers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // an invalid size: none expected

    QTest::newRow("png") << png(1000, 500) << QSize(1000, 500);
    QTest::newRow("gif") << (QByteArray("GIF89a") + littleEndian(7, 2) + littleEndian(300, 2) + QByteArray(4, '\0'))
                         << QSize(7, 300);
    // Metadata segments of any length, fill bytes and the Huffman tables
    // (whose marker sits among the frame markers) come before the frame.
    QTest::newRow("jpeg after metadata and tables")
        << (jpegStart + segment(0xE0, "JFIF" + QByteArray(10, '\0')) + segment(0xE1, QByteArray(40000, '\0'))
            + segment(0xC4, QByteArray(20, '\x10')) + QByteArray(2, char(0xFF)) + segment(0xC2, frameHeader(600, 400)))
        << QSize(600, 400);
    // 70000 is more than a SHORT can hold, so the height has to be read as a LONG.
    QTest::newRow("tiff little-endian, short and long")
        << tiff(false, 300, 3, 70000, 4) << QSize(300, 70000);
    // Reading these SHORT values as four-byte numbers would give 20 * 65536 instead of 20.
    QTest::newRow("tiff big-endian") << tiff(true, 20, 3, 10, 3) << QSize(20, 10);

    QTest::newRow("png cut after its signature") << png(10, 10).left(8) << QSize();
    QTest::newRow("png of zero width") << png(0, 5) << QSize();
    // Image data starts before any frame header here, so the reader must give up and not return
    // the 5 x 5 of the later frame.
    QTest::newRow("jpeg data before any frame")
        << (jpegStart + segment(0xDA, QByteArray(8, '\0')) + segment(0xC0, frameHeader(5, 5))) << QSize();
    // The segment claims 0xFFF0 bytes, but the data ends right after that length.
    QTest::newRow("jpeg segment running past the end") << (jpegStart + bigEndian(0xFFE1FFF0, 4)) << QSize();
    QTest::newRow("tiff directory past the end")
        << (QByteArray("II*\0", 4) + littleEndian(4000, 4)) << QSize();
    QTest::newRow("text") << QByteArray("Not a picture at all.") << QSize();
}

void ImageHeaderSizeTest::headers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::optional<QSize> measured = imageHeaderPixelSize(buffer);
    QCOMPARE(measured.value_or(QSize()), size);
}

void ImageHeaderSizeTest::extents_data()
{
    QTest::addColumn<QSizeF>("pixels"); // an empty size: unknown
    QTest::addColumn<qint64>("cx");
    QTest::addColumn<qint64>("cy");
    // The picture is scaled to the full width of 4572000 and half of that in height. The next row
    // would be too tall at that width, so its height is held at 5943600 and its width becomes a
    // quarter of it.
    QTest::newRow("width-bound") << QSizeF(1000, 500) << qint64(4572000) << qint64(2286000);
    QTest::newRow("height-bound") << QSizeF(500, 2000) << qint64(1485900) << qint64(5943600);
    QTest::newRow("small, enlarged") << QSizeF(10, 10) << qint64(4572000) << qint64(4572000);
    // The exact width is about 0.06 units and would round to zero; the result is kept at one.
    QTest::newRow("sliver stays one unit wide") << QSizeF(1, 100000000) << qint64(1) << qint64(5943600);
    QTest::newRow("unknown") << QSizeF() << qint64(4572000) << qint64(3429000);
}

void ImageHeaderSizeTest::extents()
{
    QFETCH(QSizeF, pixels);
    QFETCH(qint64, cx);
    QFETCH(qint64, cy);
    // A default QSizeF counts as empty, which lets the "unknown" row stand for no size at all.
    const std::optional<QSizeF> size = pixels.isEmpty() ? std::nullopt : std::optional<QSizeF>(pixels);
    QCOMPARE(imageExtentEMU(size), (ImageExtentEMU{cx, cy}));
}

void ImageHeaderSizeTest::mediaNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("contentType");
    // JPEG is shortened to jpg, whereas tif and tiff below keep their own spelling in lower case
    // and share one content type.
    QTest::newRow("JPEG") << "/a/photo.JPEG" << "jpg" << "image/jpeg";
    QTest::newRow("none") << "/a/README" << "bin" << "application/octet-stream";
    QTest::newRow("tif") << "/a/x.tif" << "tif" << "image/tiff";
    QTest::newRow("tiff") << "/a/x.TIFF" << "tiff" << "image/tiff";
    // A type without a known content type still keeps its extension.
    QTest::newRow("heic") << "/a/x.heic" << "heic" << "application/octet-stream";
}

void ImageHeaderSizeTest::mediaNames()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, contentType);
    QCOMPARE(mediaFileExtension(path), extension);
    QCOMPARE(mediaContentType(path), contentType);
}

void ImageHeaderSizeTest::filesThatAreNoPictures()
{
    QTemporaryDir dir;
    // The file's content decides, not its name; a folder or a missing file
    // gives the default box.
    testing::write(dir.filePath(QStringLiteral("named.gif")), png(1000, 500));
    // The PNG bytes are measured despite the .gif name: 1000 x 500 gives the same box as the
    // width-bound row.
    QCOMPARE(imageExtentEMU(dir.filePath(QStringLiteral("named.gif"))), (ImageExtentEMU{4572000, 2286000}));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.png"))));
    // A folder has a valid path but no header to read, so there is no size.
    QCOMPARE(imagePixelSize(dir.filePath(QStringLiteral("folder.png"))), std::nullopt);
    QCOMPARE(imageExtentEMU(dir.filePath(QStringLiteral("gone.png"))), (ImageExtentEMU{4572000, 3429000}));
}

QTEST_GUILESS_MAIN(ImageHeaderSizeTest)
#include "tst_image_header_size.moc"
