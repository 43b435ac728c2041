/*
 * Checks the way of an image into a vault: which names count as images, which folder is the root
 * for a card, how names and relative paths are formed, and the Markdown link that
 * importImageIntoVault returns. The import tests work on real files. For each test and each data
 * row, init sets up a fresh temporary vault with one card, and writeFile adds the sources. Many of
 * them then compare the link and also the files in the images folder, since one could be right
 * while the other is wrong.
 */
#include "model/CardReferences.h"
#include "platform/FileError.h"
#include "search/CardBodyInsertion.h"
#include "search/ImageImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

class ImageImportTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void acceptedExtensions();
    void vaultRoot_data();
    void vaultRoot();
    void relativePaths_data();
    void relativePaths();
    void sanitizedNames_data();
    void sanitizedNames();

    void sameImageTwiceIsStoredOnce();
    void differentImagesWithOneNameGetNumberedNames();
    void imageAlreadyInImagesFolderIsNotCopied();
    void blankNameBecomesImage();
    void cardOutsideCardsFolderLinksFromItsOwnFolder();
    void linkOfAwkwardNameResolvesToTheStoredFile_data();
    void linkOfAwkwardNameResolvesToTheStoredFile();
    void failures();

private:
    QString writeFile(const QString &relative, const QByteArray &bytes);
    QStringList imagesFolderEntries() const;

    // Held by pointer so that init can replace it; destroying the old QTemporaryDir removes its
    // files from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_vault;
    QString m_card;
};

// Qt Test calls this before each test function and each data row, so numbered names such as "photo
// 2.png" cannot carry over. The images folder is not created here: an import has to do that
// itself.
void ImageImportTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_vault = m_dir->filePath(QStringLiteral("vault"));
    m_card = m_vault + QStringLiteral("/cards/1--card.md");
    writeFile(QStringLiteral("vault/cards/1--card.md"), "card");
}

// Writes a file below the temporary folder and returns its full path. A failure ends the whole run
// through qFatal, because QVERIFY returns without a value and so cannot be used in a function that
// returns a string.
QString ImageImportTest::writeFile(const QString &relative, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(relative);
    // QFile does not create missing folders, so opening the file would fail without this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return path;
}

// Lists plain files only, sorted by name; a missing folder gives an empty list.
QStringList ImageImportTest::imagesFolderEntries() const
{
    return QDir(m_vault + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name);
}

// Only the name is judged, ignoring case: none of these files exist. A name without a dot, or with
// nothing before it as in .png, has no usable extension.
void ImageImportTest::acceptedExtensions()
{
    QVERIFY(isImageFile(u"/x/photo.JPG"));
    QVERIFY(isImageFile(u"/x/scan.tiff"));
    QVERIFY(isImageFile(u"/x/a.heic"));
    QVERIFY(!isImageFile(u"/x/drawing.svg"));
    QVERIFY(!isImageFile(u"/x/png"));
    QVERIFY(!isImageFile(u"/x/.png"));
    // Pins the size of the list, so adding or removing a format must be matched here.
    QCOMPARE(imageFileExtensions().size(), 10);
}

// The root is the parent of the nearest folder named exactly "cards" above the card. Without one,
// the folder of the card itself serves as the root.
void ImageImportTest::vaultRoot_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("root");
    QTest::newRow("in cards") << "/v/cards/1--a.md" << "/v";
    QTest::newRow("below cards") << "/v/cards/sub/deeper/1--a.md" << "/v";
    // The search goes upwards from the card and stops at the first match, so the outer cards
    // folder is not reached.
    QTest::newRow("nearest cards wins") << "/v/cards/x/cards/1--a.md" << "/v/cards/x";
    QTest::newRow("no cards folder") << "/v/notes/1--a.md" << "/v/notes";
    QTest::newRow("folder name is case-sensitive") << "/v/Cards/1--a.md" << "/v/Cards";
    QTest::newRow("cards at the top") << "/cards/1--a.md" << "/";
    QTest::newRow("card at the top") << "/1--a.md" << "/";
}

void ImageImportTest::vaultRoot()
{
    QFETCH(QString, card);
    QFETCH(QString, root);
    QCOMPARE(vaultRootForCard(card), root);
}

void ImageImportTest::relativePaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path");
    QTest::newRow("sibling folder") << "/v/cards" << "/v/images/p.png" << "../images/p.png";
    QTest::newRow("two levels down") << "/v/cards/sub" << "/v/images/p.png" << "../../images/p.png";
    QTest::newRow("below") << "/v" << "/v/images/p.png" << "images/p.png";
    QTest::newRow("same folder") << "/v/images" << "/v/images/p.png" << "p.png";
    QTest::newRow("from the root") << "/" << "/images/p.png" << "images/p.png";
    // Both paths are cleaned first: the folder becomes /v/cards and the file /v/images/p.png.
    // Otherwise the extra parts would add steps upwards.
    QTest::newRow("unstandardized") << "/v/cards/./x/.." << "/v//images/p.png" << "../images/p.png";
}

void ImageImportTest::relativePaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, path);
    QCOMPARE(relativePath(folder, file), path);
}

void ImageImportTest::sanitizedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sanitized");
    QTest::newRow("kept") << "photo.png" << "photo.png";
    QTest::newRow("trimmed") << " \tphoto.png\n" << "photo.png";
    QTest::newRow("blank") << "   " << "image";
    // As file names, "." and ".." would point to folders, so they are replaced just like a blank
    // name.
    QTest::newRow("dot") << "." << "image";
    QTest::newRow("parent folder") << ".." << "image";
}

void ImageImportTest::sanitizedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, sanitized);
    QCOMPARE(sanitizedImageFileName(name), sanitized);
}

// The second import finds a stored file with the same bytes and returns its link instead of making
// "photo 2.png". The link text is the file name without its extension.
void ImageImportTest::sameImageTwiceIsStoredOnce()
{
    const QString image = writeFile(QStringLiteral("drop/photo.png"), "PNG-1");
    QCOMPARE(importImageIntoVault(image, m_vault, m_card), QStringLiteral("![photo](../images/photo.png)"));
    QCOMPARE(importImageIntoVault(image, m_vault, m_card), QStringLiteral("![photo](../images/photo.png)"));
    QCOMPARE(imagesFolderEntries(), QStringList{QStringLiteral("photo.png")});
}

// A taken name with other contents gets the next free number, starting at 2 and placed before the
// extension. All three sources are 5 bytes long, so comparing sizes alone would wrongly reuse a
// stored file.
void ImageImportTest::differentImagesWithOneNameGetNumberedNames()
{
    const QString first = writeFile(QStringLiteral("a/photo.png"), "PNG-1");
    const QString second = writeFile(QStringLiteral("b/photo.png"), "PNG-2");
    // Same size as the stored files but different bytes.
    const QString third = writeFile(QStringLiteral("c/photo.png"), "PNG-3");
    QCOMPARE(importImageIntoVault(first, m_vault, m_card), QStringLiteral("![photo](../images/photo.png)"));
    QCOMPARE(importImageIntoVault(second, m_vault, m_card), QStringLiteral("![photo 2](../images/photo 2.png)"));
    QCOMPARE(importImageIntoVault(third, m_vault, m_card), QStringLiteral("![photo 3](../images/photo 3.png)"));
    // The second image again finds its identical copy under "photo 2.png".
    QCOMPARE(importImageIntoVault(second, m_vault, m_card), QStringLiteral("![photo 2](../images/photo 2.png)"));
    // In name order the space sorts before the dot, which puts "photo.png" last.
    QCOMPARE(imagesFolderEntries(),
             (QStringList{QStringLiteral("photo 2.png"), QStringLiteral("photo 3.png"), QStringLiteral("photo.png")}));
    QFile stored(m_vault + QStringLiteral("/images/photo 3.png"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("PNG-3"));
}

// The source already lies in the target folder, so the link points to it and no numbered copy
// appears.
void ImageImportTest::imageAlreadyInImagesFolderIsNotCopied()
{
    const QString image = writeFile(QStringLiteral("vault/images/scan.jpg"), "JPG");
    QCOMPARE(importImageIntoVault(image, m_vault, m_card), QStringLiteral("![scan](../images/scan.jpg)"));
    QCOMPARE(imagesFolderEntries(), QStringList{QStringLiteral("scan.jpg")});
}

// Both names are blank and become "image". They have no extension, so the number for the second,
// different file goes at the very end.
void ImageImportTest::blankNameBecomesImage()
{
    const QString first = writeFile(QStringLiteral("a/   "), "one");
    QCOMPARE(importImageIntoVault(first, m_vault, m_card), QStringLiteral("![image](../images/image)"));
    const QString other = writeFile(QStringLiteral("c/ \t"), "other");
    QCOMPARE(importImageIntoVault(other, m_vault, m_card), QStringLiteral("![image 2](../images/image 2)"));
}

// With no cards folder the root is the card's own folder, so the images folder lies beside the
// card and the link needs no "..".
void ImageImportTest::cardOutsideCardsFolderLinksFromItsOwnFolder()
{
    const QString card = writeFile(QStringLiteral("plain/1--card.md"), "card");
    const QString image = writeFile(QStringLiteral("drop/photo.png"), "PNG");
    const QString root = vaultRootForCard(card);
    QCOMPARE(root, m_dir->filePath(QStringLiteral("plain")));
    QCOMPARE(importImageIntoVault(image, root, card), QStringLiteral("![photo](images/photo.png)"));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/images/photo.png")));
}

// The link text and the destination are treated differently. The text loses brackets and
// backticks, and a line feed becomes a space; the destination escapes parentheses, percent signs,
// backticks and line feeds, so the stored name can be recovered in full.
void ImageImportTest::linkOfAwkwardNameResolvesToTheStoredFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    QTest::newRow("brackets and parentheses")
        << "a[1] (2).png" << "![a1 (2)](../images/a[1] %282%29.png)";
    // The percent sign must itself be escaped as %25, or decoding could read it as the start of an
    // escape.
    QTest::newRow("percent and backticks")
        << "100% `done`.png" << "![100% done](../images/100%25 %60done%60.png)";
    QTest::newRow("line feed") << "two\nlines.png" << "![two lines](../images/two%0Alines.png)";
}

void ImageImportTest::linkOfAwkwardNameResolvesToTheStoredFile()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    const QString image = writeFile(QStringLiteral("drop/") + name, "bytes");
    QCOMPARE(importImageIntoVault(image, m_vault, m_card), link);
    // The body parser finds the link as one local image, so it stays in the
    // trailing attachment block and resolves to the stored file.
    QVERIFY(isAttachmentLine(link));
    // Takes what stands between "](" and the final parenthesis. The first "](" is the right one
    // because the link text keeps no brackets.
    const QString destination = link.mid(link.indexOf(QStringLiteral("](")) + 2).chopped(1);
    QCOMPARE(resolveArtifactURL(destination, m_card), m_vault + QStringLiteral("/images/") + name);
    QCOMPARE(normalizeTrailingAttachmentBlock(QStringLiteral("Text\n") + link + QStringLiteral("\n\n") + link),
             QStringLiteral("Text\n\n") + link + u'\n' + link);
}

void ImageImportTest::failures()
{
    // A folder under an image name is not copied, and the vault is untouched.
    const QString folder = m_dir->filePath(QStringLiteral("drop/album.png"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY_THROWS_EXCEPTION(FileError, importImageIntoVault(folder, m_vault, m_card));
    QVERIFY_THROWS_EXCEPTION(FileError,
                             importImageIntoVault(m_dir->filePath(QStringLiteral("drop/gone.png")), m_vault, m_card));
    // Neither failed import may leave even an empty images folder behind.
    QVERIFY(!QFileInfo::exists(m_vault + QStringLiteral("/images")));

    // A file where the images folder belongs.
    writeFile(QStringLiteral("vault/images"), "not a folder");
    const QString image = writeFile(QStringLiteral("drop/photo.png"), "PNG");
    // Caught by hand, since QVERIFY_THROWS_EXCEPTION checks only the type and this test also
    // compares the code and the message.
    try {
        importImageIntoVault(image, m_vault, m_card);
        QFAIL("expected a file error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::fileWriteUnknown);
        QCOMPARE(error.description(), QStringLiteral("The folder \u201Cimages\u201D couldn\u2019t be created."));
    }
}

QTEST_GUILESS_MAIN(ImageImportTest)
#include "tst_image_import.moc"
