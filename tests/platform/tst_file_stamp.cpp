#include "platform/FileStamp.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace sarvinel;
using sarvinel::testing::write;

namespace {

// Sets the file's modification time to `nanoseconds`, as a sync tool or a
// copy that keeps times does.
void setModified(const QString &path, qint64 nanoseconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Lets the clock move on, so that a change cannot fall in the same tick as
// the stamp before it on a file system with coarse times.
void letTimePass()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

class FileStampTest : public QObject {
    Q_OBJECT

private slots:
    void anUntouchedFileKeepsItsStamp();
    void aChangeWithTheSameSizeAndTimeShows_data();
    void aChangeWithTheSameSizeAndTimeShows();
    void aMissingFileHasNone();
};

void FileStampTest::anUntouchedFileKeepsItsStamp()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.md"));
    write(path, "The card.\n");
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    QVERIFY(stamp);
    QCOMPARE(stamp->size, qint64(10));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("The card.\n"));
    }
    QCOMPARE(FileStamp::of(path), stamp);
}

// Another text of the same length, with the modification time set back to
// the stamped one: only the file's identity or its change time tells.
void FileStampTest::aChangeWithTheSameSizeAndTimeShows_data()
{
    QTest::addColumn<bool>("replacedByRename");
    QTest::addRow("rewritten in place") << false;
    QTest::addRow("replaced by another file") << true;
}

void FileStampTest::aChangeWithTheSameSizeAndTimeShows()
{
    QFETCH(bool, replacedByRename);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.md"));
    write(path, "The card.\n");
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    QVERIFY(stamp);
    const qint64 modified = stamp->modifiedNanoseconds;
    letTimePass();

    if (replacedByRename) {
        const QString other = dir.filePath(QStringLiteral("other.md"));
        write(other, "The CARD.\n");
        setModified(other, modified);
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else {
        write(path, "The CARD.\n");
        setModified(path, modified);
    }

    const std::optional<FileStamp> after = FileStamp::of(path);
    QVERIFY(after);
    QCOMPARE(after->size, stamp->size);
    QCOMPARE(after->modifiedNanoseconds, stamp->modifiedNanoseconds);
    QVERIFY(after != stamp);
}

void FileStampTest::aMissingFileHasNone()
{
    QTemporaryDir dir;
    QVERIFY(!FileStamp::of(dir.filePath(QStringLiteral("gone.md"))));
}

QTEST_GUILESS_MAIN(FileStampTest)
#include "tst_file_stamp.moc"
