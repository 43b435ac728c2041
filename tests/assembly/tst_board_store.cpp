/*
 * Checks how board state travels to and from its JSON file in a vault's hidden state folder.
 * Loading returns the state plus the bytes it was read from, or a default state without bytes when
 * there was nothing usable. Saving takes encoded bytes and the digests of contents the caller
 * already knows; a file on disk that is not among them is copied aside before being replaced. So
 * tests pass what they saved or loaded on to the next save through known(). A direct save throws
 * FileError, while a queued one reports the failure as text in its result.
 */
#include "assembly/WritingAssemblyBoardFile.h"
#include "assembly/WritingAssemblyPersistence.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The contents a session would know: none, or these.
QSet<QByteArray> known(const QList<QByteArray> &contents = {})
{
    QSet<QByteArray> digests;
    // Digests are what save expects, not the bytes themselves. With no contents given the set
    // stays empty, and a file already on disk then counts as one the session has not seen.
    for (const QByteArray &bytes : contents)
        digests.insert(WritingAssemblyPersistence::contentDigest(bytes));
    return digests;
}

// Written by hand with just ids and a title; the loader accepts a board without items or pool, as
// the symbolic link test shows by reading it.
const QByteArray validFile = R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay"}]})";

WritingAssemblyState essay(const QString &title = QStringLiteral("Essay"))
{
    // The last "B" is the active board's id and has to equal the id of a board in the list,
    // exactly in case, or the loader refuses the encoded state.
    return WritingAssemblyState{{WritingAssemblyBoard{"B", title, {}, {}, 1.0}}, "B"};
}

// The names in the vault's state folder, sorted.
QStringList stateFolder(const QString &vault)
{
    // Hidden and System widen the listing so that a stray temporary file would show up too.
    // Sorting puts the board file at index 0 and a copy at index 1, since a copy's name is the
    // board file's name plus a suffix.
    return QDir(vault + QStringLiteral("/.duduradiduza")).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                                     QDir::Name);
}

} // namespace

// Each test makes its own temporary folder, so the slots share no state and can run alone or in
// any order.
class BoardStoreTest : public QObject {
    Q_OBJECT

private slots:
    void firstSaveMakesFolderAndFile();
    void missingFileLoadsDefault();
    void refusedFiles_data();
    void refusedFiles();
    void refusedFileIsKeptAsideBeforeReplaced();
    void fileChangedOnDiskIsKeptAside();
    void queuedSavesRunInOrder();
    void failedSaveLeavesOldFile();
    void failedSetAsideLeavesNoCopy();
    void saveIntoFolderThatIsNoFolder();
    void symbolicLinkIsReplacedNotFollowed();
};

void BoardStoreTest::firstSaveMakesFolderAndFile()
{
    QTemporaryDir vault;
    const QByteArray bytes = encodeWritingAssemblyState(essay());
    // Nothing is known here and still no copy appears, because there is no earlier file to keep.
    WritingAssemblyPersistence::save(bytes, vault.path(), known());
    QCOMPARE(contents(WritingAssemblyPersistence::boardFileURL(vault.path())), bytes);
    QCOMPARE(stateFolder(vault.path()), QStringList{"writing-assemblies.json"});
    const auto loaded = WritingAssemblyPersistence::loadBoards(vault.path());
    QVERIFY(loaded.state == essay());
    QCOMPARE(loaded.bytes, bytes);
}

void BoardStoreTest::missingFileLoadsDefault()
{
    QTemporaryDir vault;
    const auto loaded = WritingAssemblyPersistence::loadBoards(vault.path());
    QCOMPARE(loaded.state.boards.size(), 1);
    QCOMPARE(loaded.state.boards[0].title, QStringLiteral("Assembly 1"));
    // Missing bytes mark a default state that stands for no content on disk, so the caller has
    // nothing to add to its known digests.
    QVERIFY(!loaded.bytes);
    QVERIFY(QDir(vault.path()).isEmpty());
}

// Each row breaks one condition for a usable file. The first five are well-formed JSON and fail on
// their ids or board list; the last two do not parse at all.
void BoardStoreTest::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("active board names none") << QByteArray(R"({"activeBoardID":"X","boards":[{"id":"B"}]})");
    QTest::newRow("no boards") << QByteArray(R"({"activeBoardID":"B","boards":[]})");
    QTest::newRow("active board differs in case") << QByteArray(R"({"activeBoardID":"b","boards":[{"id":"B"}]})");
    // A board without id gets a new one on every read, so it never matches.
    QTest::newRow("board without id") << QByteArray(R"({"activeBoardID":"B","boards":[{"title":"T"}]})");
    QTest::newRow("no active board") << QByteArray(R"({"boards":[{"id":"B"}]})");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("boards: B");
}

// A refused file gives the same default state as a missing one. Loading leaves its bytes
// untouched, since setting it aside is left to the save that replaces it.
void BoardStoreTest::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir vault;
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    write(file, bytes);
    const auto loaded = WritingAssemblyPersistence::loadBoards(vault.path());
    QCOMPARE(loaded.state.boards.size(), 1);
    QCOMPARE(loaded.state.boards[0].title, QStringLiteral("Assembly 1"));
    QVERIFY(!loaded.bytes);
    QCOMPARE(contents(file), bytes);
}

void BoardStoreTest::refusedFileIsKeptAsideBeforeReplaced()
{
    QTemporaryDir vault;
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    // The JSON is valid and the board ids match, but the item has nothing except an id. That one
    // item makes the loader refuse the whole file rather than drop the item.
    const QByteArray damaged = R"({"activeBoardID":"B","boards":[{"id":"B","items":[{"id":"I"}]}]})";
    write(file, damaged);
    const auto loaded = WritingAssemblyPersistence::loadBoards(vault.path());

    const QByteArray first = encodeWritingAssemblyState(loaded.state);
    QVERIFY(!loaded.bytes);
    WritingAssemblyPersistence::save(first, vault.path(), known());
    const QStringList names = stateFolder(vault.path());
    QCOMPARE(names.size(), 2);
    // The suffix tells why a copy was kept: "unreadable" for a file the loader refuses, "replaced"
    // for a readable one with unknown contents. The pattern ends after fourteen digits, so a first
    // copy carries no further ending.
    QVERIFY2(QRegularExpression("^writing-assemblies\\.json\\.unreadable-\\d{14}$").match(names[1]).hasMatch(),
             qPrintable(names[1]));
    QCOMPARE(contents(vault.path() + "/.duduradiduza/" + names[1]), damaged);
    QCOMPARE(contents(file), first);

    // The next save replaces what the first wrote; nothing more is kept.
    const QByteArray second = encodeWritingAssemblyState(essay());
    WritingAssemblyPersistence::save(second, vault.path(), known({first}));
    QCOMPARE(stateFolder(vault.path()).size(), 2);
    QCOMPARE(contents(file), second);

    // A second refused file, maybe within the same second, gets a name of
    // its own.
    write(file, damaged);
    WritingAssemblyPersistence::save(second, vault.path(), known());
    const QStringList kept = stateFolder(vault.path()).filter("unreadable");
    QCOMPARE(kept.size(), 2);
    QCOMPARE(contents(vault.path() + "/.duduradiduza/" + kept[1]), damaged);
}

void BoardStoreTest::fileChangedOnDiskIsKeptAside()
{
    QTemporaryDir vault;
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    const QByteArray ours = encodeWritingAssemblyState(essay());
    WritingAssemblyPersistence::save(ours, vault.path(), known());
    // Another program writes a readable file after our save. The known digest belongs to our
    // bytes, so these no longer match it and must survive as a copy.
    write(file, validFile + "\n");
    const QByteArray next = encodeWritingAssemblyState(essay("Draft"));
    WritingAssemblyPersistence::save(next, vault.path(), known({ours}));
    const QStringList names = stateFolder(vault.path());
    QCOMPARE(names.size(), 2);
    QVERIFY2(names[1].startsWith("writing-assemblies.json.replaced-"), qPrintable(names[1]));
    QCOMPARE(contents(vault.path() + "/.duduradiduza/" + names[1]), validFile + "\n");
    QCOMPARE(contents(file), next);
}

void BoardStoreTest::queuedSavesRunInOrder()
{
    QTemporaryDir vault;
    WritingAssemblyPersistence persistence;
    persistence.enqueueStateSave(essay("One"), vault.path(), known());
    // This call passes no digests although the first save will have written the file by then, so
    // the queue itself has to remember what it wrote.
    persistence.enqueueStateSave(essay("Two"), vault.path(), known());
    // A load asked for after both reads what the second wrote.
    const auto loaded = persistence.enqueueLoad(vault.path()).result();
    QCOMPARE(loaded.state.boards[0].title, QStringLiteral("Two"));
    persistence.waitForIdle();
    QCOMPARE(contents(WritingAssemblyPersistence::boardFileURL(vault.path())), encodeWritingAssemblyState(essay("Two")));
    // The first save's file counts as the queue's own: nothing kept aside.
    QCOMPARE(stateFolder(vault.path()).size(), 1);
}

void BoardStoreTest::failedSaveLeavesOldFile()
{
    QTemporaryDir vault;
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    const QByteArray old = encodeWritingAssemblyState(essay());
    WritingAssemblyPersistence::save(old, vault.path(), known());
    // The 4000 characters of title push the encoded state past the limit of 1024 set below, so the
    // write cannot complete.
    const QByteArray larger = encodeWritingAssemblyState(essay(QString(4000, u'x')));
    WritingAssemblyPersistence persistence;
    {
        // The limit lasts as long as this object. The queued save's result() is awaited inside the
        // block so that the save runs while the limit still holds.
        const FileSizeLimit limit(1024);
        QVERIFY_THROWS_EXCEPTION(FileError, WritingAssemblyPersistence::save(larger, vault.path(), known({old})));
        // Queued, the failure is told.
        const WritingAssemblySaveResult result
            = persistence.enqueueStateSave(essay(QString(4000, u'x')), vault.path(), known({old})).result();
        QVERIFY(result.failure);
        QVERIFY2(result.failure->contains(u".duduradiduza/writing-assemblies.json")
                && result.failure->contains(u"File too large"),
            qPrintable(*result.failure));
    }
    QCOMPARE(contents(file), old);
    // The old contents were known, so no copy is due, and the failed attempts must not leave a
    // temporary file behind.
    QCOMPARE(stateFolder(vault.path()), QStringList{"writing-assemblies.json"});
    // The queue goes on with the next save.
    QVERIFY(!persistence.enqueueStateSave(essay("Next"), vault.path(), known({old})).result().failure);
    QCOMPARE(contents(file), encodeWritingAssemblyState(essay("Next")));
}

void BoardStoreTest::failedSetAsideLeavesNoCopy()
{
    // Another program's file, too large to be copied aside on a full disk:
    // the save fails whole, and no empty or partial copy is left.
    QTemporaryDir vault;
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    // Here the long title is in the file already on disk and the state to be saved has the short
    // one, so it is the copy aside that meets the limit.
    const QByteArray theirs = encodeWritingAssemblyState(essay(QString(4000, u'y')));
    write(file, theirs);
    QString failure;
    try {
        const FileSizeLimit limit(1024);
        WritingAssemblyPersistence::save(encodeWritingAssemblyState(essay()), vault.path(), known());
        QFAIL("saved");
    } catch (const FileError &error) {
        failure = error.description();
    }
    QCOMPARE(contents(file), theirs);
    QCOMPARE(stateFolder(vault.path()), QStringList{"writing-assemblies.json"});
    // The message names the board file even though the copy failed, because from the user's side
    // it is the save that did not happen.
    QCOMPARE(failure,
        QStringLiteral("The file \u201Cwriting-assemblies.json\u201D couldn\u2019t be saved. (File too large)"));
}

void BoardStoreTest::saveIntoFolderThatIsNoFolder()
{
    QTemporaryDir parent;
    // A plain file stands where the vault folder should be, so the state folder cannot be created
    // below it. The save has to throw without touching that file or leaving anything beside it.
    const QString notAFolder = parent.filePath("vault");
    write(notAFolder, "text");
    QVERIFY_THROWS_EXCEPTION(FileError, WritingAssemblyPersistence::save(validFile, notAFolder, known()));
    QCOMPARE(contents(notAFolder), QByteArray("text"));
    QCOMPARE(QDir(parent.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"vault"});
}

void BoardStoreTest::symbolicLinkIsReplacedNotFollowed()
{
    QTemporaryDir vault;
    const QString target = vault.filePath("elsewhere.json");
    write(target, validFile);
    // QFile::link does not create parent folders, so the state folder must exist before the link
    // is made.
    QDir().mkpath(vault.filePath(".duduradiduza"));
    const QString file = WritingAssemblyPersistence::boardFileURL(vault.path());
    QVERIFY(QFile::link(target, file));
    const auto loaded = WritingAssemblyPersistence::loadBoards(vault.path());
    QCOMPARE(loaded.state.boards[0].title, QStringLiteral("Essay"));

    const QByteArray bytes = encodeWritingAssemblyState(essay("Draft"));
    // Loading followed the link, so these bytes are the target's. Saving puts a regular file in
    // the link's place, and the target keeps its old contents.
    WritingAssemblyPersistence::save(bytes, vault.path(), known({*loaded.bytes}));
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(contents(file), bytes);
    QCOMPARE(contents(target), validFile);
}

// No window is needed, so a QCoreApplication will do. The moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(BoardStoreTest)
#include "tst_board_store.moc"
