#include "card/CardImagePreviewStrip.h"
#include "search/CardImagePreviews.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace sarvinel;

namespace {

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A vault with a card folder and images in and beside it.
struct Vault {
    QTemporaryDir dir;
    QString card;

    Vault()
    {
        card = dir.filePath(QStringLiteral("cards/1.md"));
        writeFile(dir.filePath(QStringLiteral("cards/images/x.png")), pngBytes(8, 6));
        writeFile(dir.filePath(QStringLiteral("images/x.png")), pngBytes(6, 8));
        writeFile(dir.filePath(QStringLiteral("cards/my pic.png")), pngBytes(5, 5));
        writeFile(dir.filePath(QStringLiteral("cards/text.png")), "not an image");
        writeFile(dir.filePath(QStringLiteral("cards/100%zz.png")), pngBytes(4, 4));
    }

    // The previews of a body, as "destination -> file below the vault".
    QStringList previews(const QString &body) const
    {
        QStringList found;
        for (const CardImagePreview &preview : cardImagePreviews(body, card))
            found.append(preview.artifact.destination + QStringLiteral(" -> ")
                + QDir(dir.path()).relativeFilePath(preview.url));
        return found;
    }
};

} // namespace

class CardImagePreviewsTest : public QObject {
    Q_OBJECT

private slots:
    void destinations_data();
    void destinations();
    void sameImageTwiceGivesTwoPreviews();
    void filesThatAreNoImagesAreNeverRead();
    void fittedLayout_data();
    void fittedLayout();
    void tilesAndZoom();
    void tiffAndWebPPreviews_data();
    void tiffAndWebPPreviews();
};

void CardImagePreviewsTest::destinations_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("previews");
    QTest::newRow("beside the card") << "![a](images/x.png)" << QStringList{"images/x.png -> cards/images/x.png"};
    QTest::newRow("vault images folder") << "![a](../images/x.png)" << QStringList{"../images/x.png -> images/x.png"};
    QTest::newRow("percent escape") << "![a](my%20pic.png)" << QStringList{"my%20pic.png -> cards/my pic.png"};
    QTest::newRow("invalid escape used as written") << "![a](100%zz.png)" << QStringList{"100%zz.png -> cards/100%zz.png"};
    QTest::newRow("web address") << "![a](https://example.org/x.png)" << QStringList();
    QTest::newRow("file and data schemes") << "![a](file:///x.png) ![b](data:image/png;base64,AA)" << QStringList();
    QTest::newRow("anchor and scheme-relative") << "![a](#x.png) ![b](//host/x.png)" << QStringList();
    QTest::newRow("a link is no image") << "[a](images/x.png)" << QStringList();
    QTest::newRow("text named like an image") << "![a](text.png)" << QStringList();
    QTest::newRow("missing file") << "![a](gone.png)" << QStringList();
    QTest::newRow("in body order")
        << "![b](../images/x.png) text ![a](images/x.png)"
        << QStringList{"../images/x.png -> images/x.png", "images/x.png -> cards/images/x.png"};
}

void CardImagePreviewsTest::destinations()
{
    QFETCH(QString, body);
    QFETCH(QStringList, previews);
    Vault vault;
    QCOMPARE(vault.previews(body), previews);
}

void CardImagePreviewsTest::sameImageTwiceGivesTwoPreviews()
{
    Vault vault;
    const QList<CardImagePreview> previews =
        cardImagePreviews(QStringLiteral("![a](images/x.png) ![a](images/x.png)"), vault.card);
    QCOMPARE(previews.size(), 2);
    QVERIFY(previews.at(0).id() != previews.at(1).id());
    QCOMPARE(previews.at(0).imageData, previews.at(1).imageData);
    // An empty label takes the destination as the title.
    const QList<CardImagePreview> unlabelled = cardImagePreviews(QStringLiteral("![](images/x.png)"), vault.card);
    QCOMPARE(unlabelled.value(0).title(), QStringLiteral("images/x.png"));
}

void CardImagePreviewsTest::filesThatAreNoImagesAreNeverRead()
{
    // A body may name a device, a pipe or a huge file: each is skipped at
    // once, without reading it (a pipe without writer would block forever,
    // a device would fill the memory).
    Vault vault;
    const QString fifo = vault.dir.filePath(QStringLiteral("cards/pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = vault.dir.filePath(QStringLiteral("cards/huge.png"));
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(4, 4));
        QVERIFY(file.resize(cardImagePreviewMaximumFileSize + 1));
    }
    QVERIFY(QFile::link(vault.dir.filePath(QStringLiteral("cards/images/x.png")),
        vault.dir.filePath(QStringLiteral("cards/linked.png"))));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(vault.previews(QStringLiteral("![z](/dev/zero) ![p](pipe.png) ![h](huge.png) ![d](images) "
                                           "![l](linked.png)")),
        QStringList{QStringLiteral("linked.png -> cards/linked.png")});
    QVERIFY(timer.elapsed() < 5000);
}

void CardImagePreviewsTest::fittedLayout_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("limit");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<int>("percentage");
    QTest::newRow("scaled down") << QSizeF(800, 600) << QSizeF(200, 200) << QSizeF(200, 150) << 25;
    QTest::newRow("never enlarged") << QSizeF(100, 50) << QSizeF(200, 200) << QSizeF(100, 50) << 100;
    QTest::newRow("height decides") << QSizeF(100, 400) << QSizeF(200, 200) << QSizeF(50, 200) << 50;
    QTest::newRow("no size") << QSizeF(0, 50) << QSizeF(200, 200) << QSizeF(180, 120) << 100;
    QTest::newRow("half rounds away from zero") << QSizeF(400, 400) << QSizeF(10, 10) << QSizeF(10, 10) << 3;
}

void CardImagePreviewsTest::fittedLayout()
{
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, limit);
    QFETCH(QSizeF, shown);
    QFETCH(int, percentage);
    const FittedDisplayLayout layout = fittedDisplayLayout(image, limit);
    QCOMPARE(QSizeF(layout.width, layout.height), shown);
    QCOMPARE(layout.percentage, percentage);
}

void CardImagePreviewsTest::tilesAndZoom()
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("images/My Pic.png"));
    writeFile(image, pngBytes(800, 600));
    const QString card = dir.filePath(QStringLiteral("cards/1.md"));
    const QList<CardImagePreview> previews =
        cardImagePreviews(QStringLiteral("![](../images/My Pic.png)"), card);
    QCOMPARE(previews.size(), 1);

    CardImagePreviewStrip strip;
    strip.setPreviews(previews, QSizeF(200, 200));
    strip.show();
    QCOMPARE(strip.objectName(), QStringLiteral("mainBox.imagePreviews"));
    auto *tile = strip.findChild<QAbstractButton *>(QStringLiteral("mainBox.imagePreview.---images-My-Pic-png"));
    QVERIFY(tile);
    QCOMPARE(tile->size(), QSize(200, 150));
    QCOMPARE(tile->toolTip(), QStringLiteral("Zoom ../images/My Pic.png"));
    QCOMPARE(tile->accessibleName(), QStringLiteral("Zoom image ../images/My Pic.png"));

    tile->click();
    QCOMPARE(strip.zoomedPreview(), previews.first());
    QVERIFY(strip.zoomPopup());
    QCOMPARE(strip.zoomPopup()->objectName(), QStringLiteral("mainBox.imageZoom.---images-My-Pic-png"));
    strip.zoomPopup()->close();
    QTRY_VERIFY(!strip.zoomedPreview());
}

void CardImagePreviewsTest::tiffAndWebPPreviews_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("fileName");
    // Both decoders come with Qt's image format plug-ins, not with Qt itself.
    QTest::newRow("TIFF") << QByteArray("TIFF") << "scan.tiff";
    QTest::newRow("WebP") << QByteArray("WEBP") << "photo.webp";
}

void CardImagePreviewsTest::tiffAndWebPPreviews()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, fileName);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY2(image.save(&buffer, format.constData()),
        "no image plug-in for this format: scripts/install-deps.sh installs qt6-image-formats-plugins");
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("cards/images/") + fileName), bytes);

    const QList<CardImagePreview> previews = cardImagePreviews(
        QStringLiteral("![a](images/") + fileName + u')', dir.filePath(QStringLiteral("cards/1.md")));
    QCOMPARE(previews.size(), 1);
    CardImagePreviewStrip strip;
    strip.setPreviews(previews, QSizeF(200, 200));
    strip.show();
    auto *tile = strip.findChild<QAbstractButton *>();
    QVERIFY(tile);
    // The tile has the picture's own size, so the picture was decoded.
    QCOMPARE(tile->size(), QSize(40, 30));
}

QTEST_MAIN(CardImagePreviewsTest)
#include "tst_card_image_previews.moc"
