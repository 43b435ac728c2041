/*
 * Checks what replaceFileWith leaves on disk after a success and after a failure. Each test builds
 * its items in a temporary folder, replaces one, then reads the contents back and lists the folder
 * to show that no temporary file remains.
 */
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class FileReplacementTest : public QObject {
    Q_OBJECT

private slots:
    void replaceTakesThePlaceOfWhatIsThere();
    void failedReplaceLeavesTheOldItem();
};

void FileReplacementTest::replaceTakesThePlaceOfWhatIsThere()
{
    QTemporaryDir folder;
    // A link is replaced itself; its target keeps its text.
    const QString target = folder.filePath("target");
    const QString link = folder.filePath("link");
    write(target, "kept");
    QVERIFY(QFile::link(target, link));
    // No link option is passed, so this relies on the default, which puts a regular file where the
    // link was.
    replaceFileWith(link, "new");
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(contents(link), QByteArray("new"));
    QCOMPARE(contents(target), QByteArray("kept"));

    // A read-only file is replaced and stays read-only.
    const QString readOnly = folder.filePath("read-only");
    write(readOnly, "old");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    replaceFileWith(readOnly, "new");
    QCOMPARE(contents(readOnly), QByteArray("new"));
    // Masks out everything but the owner's write bit; an empty result means the new file took over
    // the old one's lack of it.
    QCOMPARE(QFileInfo(readOnly).permissions() & QFile::WriteOwner, QFile::Permissions());

    // Nothing but the replaced files is left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{"link", "read-only", "target"}));
}

void FileReplacementTest::failedReplaceLeavesTheOldItem()
{
    QTemporaryDir folder;
    const QString occupied = folder.filePath("occupied");
    // The file inside keeps the folder from being empty, so a rename cannot put a file in its
    // place.
    write(occupied + "/inside", "text");
    QVERIFY_THROWS_EXCEPTION(FileError, replaceFileWith(occupied, "new"));
    QCOMPARE(contents(occupied + "/inside"), QByteArray("text"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"occupied"});
    try {
        replaceFileWith(folder.filePath("missing/file"), "new");
        QFAIL("written");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::noSuchFile);
    }

    // A disk that fills up part-way: the old file stays, nothing is left
    // beside it, and the error says why.
    const QString file = folder.filePath("file");
    write(file, "old");
    try {
        // The 4096 bytes below pass the limit of 1024, so writing fails midway. The object lives
        // only inside the try block: the limit is gone before the checks that follow.
        const FileSizeLimit fullDisk(1024);
        replaceFileWith(file, QByteArray(4096, 'x'));
        QFAIL("written");
    } catch (const FileError &error) {
        QVERIFY2(error.description().contains(u"File too large"), qPrintable(error.description()));
    }
    QCOMPARE(contents(file), QByteArray("old"));
    // "missing" is not in the list either: the failed call above did not create the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"file", "occupied"}));
}

QTEST_GUILESS_MAIN(FileReplacementTest)
#include "tst_file_replacement.moc"
