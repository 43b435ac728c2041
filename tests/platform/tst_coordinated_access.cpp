/*
 * Checks that reads, writes and moves run their accessor under a file claim, and that replacing a
 * file either commits whole or leaves the old item alone. Accessors get paths and hand back a
 * value or an error, which the tests compare with what the coordinator itself reported. Error
 * cases put a FaultyFileCoordinator in place for one scope, while the claim tests watch the shared
 * coordinator through ObserverScope. Waiting is tested with a second thread that stays inside its
 * accessor until a promise lets it go.
 */
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileCoordinator.h"
#include "platform/FileReplacement.h"
#include "support/FaultyFileCoordinator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace sarvinel;
using sarvinel::testing::FaultyFileCoordinator;

namespace {

// Has no base in common with FileError, so a catch clause can tell the accessor's own error from
// one raised by the coordination.
struct AccessorFailure {
    int tag;
};

enum class Operation { read, write, move, readWrite };

// Runs one operation with an accessor that returns 7 or throws AccessorFailure.
int runOperation(Operation operation, const QString &a, const QString &b, bool accessorThrows, bool *ran)
{
    // The flag is set before the throw, so an accessor that fails still counts as having run.
    auto body = [&]() -> int {
        *ran = true;
        if (accessorThrows)
            throw AccessorFailure{42};
        return 7;
    };
    switch (operation) {
    case Operation::read:
        return coordinatedRead(a, [&](const QString &) { return body(); });
    case Operation::write:
        return coordinatedWrite(a, FileWritingOption::forReplacing, [&](const QString &) { return body(); });
    case Operation::move:
        return coordinatedMove(a, b, [&](const QString &, const QString &) { return body(); });
    case Operation::readWrite:
        return coordinatedReadWrite(a, b, FileWritingOption::forMerging,
                                    [&](const QString &, const QString &) { return body(); });
    }
    // Reached only by a value outside the enum, since each case above returns or throws.
    return 0;
}

// Runs work on its own thread and tells whether it finished in time. A thread
// that deadlocked is left behind so the test can fail instead of hanging.
bool finishesInTime(std::function<void()> work, std::chrono::seconds limit = std::chrono::seconds(5))
{
    // Shared with the thread because a stuck thread outlives this call: a promise on this stack
    // would be gone when the thread came to set it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    // A future taken from a promise does not block when destroyed, unlike one from std::async, so
    // a timeout returns false here without waiting for the stuck thread.
    return finished.wait_for(limit) == std::future_status::ready;
}

// Collects the claims that the shared coordinator reports while this object lives. The callback
// keeps a pointer to the object, which therefore must stay where it is; the mutex member already
// rules out copying and moving.
class ObserverScope {
public:
    ObserverScope()
    {
        m_id = FileCoordinator::shared().addObserver([this](const QList<FileClaim> &written) {
            std::lock_guard lock(m_mutex);
            m_seen.append(written);
        });
    }
    // Runs before the members are destroyed, so the callback is taken off the list while the mutex
    // and the list it uses still exist.
    ~ObserverScope() { FileCoordinator::shared().removeObserver(m_id); }
    // Hands out a copy made under the lock, so a caller compares a snapshot that later reports
    // cannot change.
    QList<FileClaim> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    int m_id = 0;
    std::mutex m_mutex;
    QList<FileClaim> m_seen;
};

} // namespace

// Needed for QFETCH and addColumn to carry these enums in a QVariant. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(FaultyFileCoordinator::Fault)

class CoordinatedAccessTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and before each data row. Emplacing destroys the
    // previous QTemporaryDir, which deletes its folder, so no row sees files of the one before.
    void init()
    {
        m_temp.emplace();
        QVERIFY(m_temp->isValid());
    }

    void outcomeDecidesInFixedOrder_data();
    void outcomeDecidesInFixedOrder();
    void voidAccessorNeverRunIsAnError();
    void relativePathIsRefusedByTheCoordinator();
    void moveOfOneFileIsAReplacingWrite();
    void moveClaimsSourceForMovingAndTargetForReplacing();
    void writerWaitsForReaderOfEnclosingFolder();
    void readersShare();
    void nestedClaimsOnOneThreadGoOnAtOnce();
    void linkAndTargetShareOneKey();
    void atomicWriteReplacesContent();
    void atomicWriteThatCannotCommitKeepsWhatWasThere();
    void atomicWriteIntoMissingFolderFails();

private:
    // A fresh folder per test function.
    std::optional<QTemporaryDir> m_temp;
};

void CoordinatedAccessTest::outcomeDecidesInFixedOrder_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<FaultyFileCoordinator::Fault>("fault");
    QTest::addColumn<bool>("accessorThrows");
    // 0: value 7; -1: the accessor's error; otherwise the FileError code.
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("accessorRuns");

    using F = FaultyFileCoordinator::Fault;
    const QList<std::pair<const char *, Operation>> operations = {
        {"read", Operation::read}, {"write", Operation::write},
        {"move", Operation::move}, {"readWrite", Operation::readWrite}};
    // Four operations with six outcomes each give 24 rows, with names such as "move: accessor
    // never ran".
    for (const auto &entry : operations) {
        // Plain names, not a structured binding: clang before 16 cannot capture one in a lambda.
        const char *const name = entry.first;
        const Operation operation = entry.second;
        // Only the plain read reports a read error here; the other three operations involve
        // writing and expect the write error.
        const int neverRan = operation == Operation::read ? 256 : 512;
        auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", name, what); };
        row("value") << operation << F::none << false << 0 << true;
        row("accessor error passes unchanged") << operation << F::none << true << -1 << true;
        row("coordinator error wins over a value") << operation << F::failAfterAccess << false << 255 << true;
        // Both sides fail in this row: the accessor runs and throws tag 42, yet the caller must
        // see 255. The coordinator's error is therefore looked at before the accessor's outcome.
        row("coordinator error wins over accessor error") << operation << F::failAfterAccess << true << 255 << true;
        row("coordinator error without access") << operation << F::failWithoutAccess << false << 255 << false;
        // Here the coordinator reports no error and yet never calls the accessor, so the operation
        // has to notice by itself that there is no result.
        row("accessor never ran") << operation << F::skipAccess << false << neverRan << false;
    }
}

void CoordinatedAccessTest::outcomeDecidesInFixedOrder()
{
    QFETCH(Operation, operation);
    QFETCH(FaultyFileCoordinator::Fault, fault);
    QFETCH(bool, accessorThrows);
    QFETCH(int, expected);
    QFETCH(bool, accessorRuns);

    FaultyFileCoordinator coordinator(fault);
    // Declared after the coordinator and so destroyed before it: the scope ends while the object
    // it refers to still exists.
    const ScopedFileCoordinator scope(coordinator);
    bool ran = false;
    int value = 0;
    int thrown = 0;
    try {
        value = runOperation(operation, m_temp->filePath("a.md"), m_temp->filePath("b.md"), accessorThrows, &ran);
    } catch (const AccessorFailure &failure) {
        QCOMPARE(failure.tag, 42);
        thrown = -1;
    } catch (const FileError &error) {
        thrown = int(error.code());
        if (thrown == 256)
            QCOMPARE(error.description(), QStringLiteral("The file couldn\u2019t be opened."));
        if (thrown == 512)
            QCOMPARE(error.description(), QStringLiteral("The file couldn\u2019t be saved."));
        // An error made up for an accessor that never ran names no file, so its path stays empty.
        if (thrown == 256 || thrown == 512)
            QVERIFY(error.path().isEmpty());
    }
    QCOMPARE(ran, accessorRuns);
    // An expected 0 stands for "returned a value". If an error came instead, value would still be
    // 0 and the comparison with 7 would fail, so a wrong throw cannot pass unnoticed.
    if (expected == 0)
        QCOMPARE(value, 7);
    else
        QCOMPARE(thrown, expected);
}

void CoordinatedAccessTest::voidAccessorNeverRunIsAnError()
{
    // A writer with no result must not report success when nothing was written.
    FaultyFileCoordinator coordinator(FaultyFileCoordinator::Fault::skipAccess);
    const ScopedFileCoordinator scope(coordinator);
    try {
        coordinatedWrite(m_temp->filePath("a.md"), FileWritingOption::forDeleting, [](const QString &) {});
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::fileWriteUnknown);
    }
}

void CoordinatedAccessTest::relativePathIsRefusedByTheCoordinator()
{
    // No faulty coordinator is installed here, so the refusal comes from the regular one, before
    // the accessor gets to run.
    bool ran = false;
    try {
        coordinatedRead(QStringLiteral("cards/a.md"), [&](const QString &) { ran = true; });
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::fileReadInvalidFileName);
    }
    QVERIFY(!ran);
}

void CoordinatedAccessTest::moveOfOneFileIsAReplacingWrite()
{
    ObserverScope observer;
    const QString path = m_temp->filePath("cards/a.md");
    // Spells the same file with "." and "x/..". Neither "cards" nor "x" exists on disk, so the two
    // paths must be matched without looking the folders up.
    const QString sameFile = m_temp->path() + QStringLiteral("/cards/./x/../a.md");
    QStringList handed;
    const bool result = coordinatedMove(path, sameFile, [&](const QString &source, const QString &target) {
        handed = {source, target};
        return true;
    });
    QVERIFY(result);
    QCOMPARE(handed, (QStringList{path, path}));
    // One claim is reported, not a pair: claiming source and target separately would claim the
    // same file twice.
    QCOMPARE(observer.seen(), (QList<FileClaim>{{path, true, 8}}));
}

void CoordinatedAccessTest::moveClaimsSourceForMovingAndTargetForReplacing()
{
    ObserverScope observer;
    const QString source = m_temp->filePath("a.md");
    const QString target = m_temp->filePath("not-yet-there/b.md");
    QStringList handed;
    // The accessor moves nothing and neither file exists: claims concern paths, so a target in a
    // folder still to be made can be claimed too.
    coordinatedMove(source, target, [&](const QString &s, const QString &t) { handed = {s, t}; });
    QCOMPARE(handed, (QStringList{source, target}));
    QCOMPARE(observer.seen(), (QList<FileClaim>{{source, true, 2}, {target, true, 8}}));

    coordinatedWrite(source, FileWritingOption::forMerging, [](const QString &) {});
    coordinatedRead(source, [](const QString &) {});
    // The move reported two claims and the write one; the read adds none, since observers hear
    // only of writing. That makes three, with the write's claim last.
    QCOMPARE(observer.seen().size(), 3);
    QCOMPARE(observer.seen().last(), (FileClaim{source, true, 4}));
}

void CoordinatedAccessTest::writerWaitsForReaderOfEnclosingFolder()
{
    QVERIFY(QDir(m_temp->path()).mkpath("vault/cards"));
    const QString vault = m_temp->filePath("vault");
    // The first promise tells that the reader is inside its claim, the second lets it out.
    std::promise<void> holding;
    std::promise<void> letGo;
    std::shared_future<void> letGoSignal = letGo.get_future().share();
    std::thread reader([&] {
        coordinatedRead(vault, [&](const QString &) {
            holding.set_value();
            letGoSignal.wait();
        });
    });
    // Without this wait the writer could get its claim before the reader, and the check below
    // would prove nothing.
    holding.get_future().wait();

    std::atomic<bool> written = false;
    std::thread writer([&] {
        // The reader claimed only the folder "vault"; this file two levels further down must be
        // covered by that claim.
        coordinatedWrite(vault + "/cards/4a.md", FileWritingOption::forReplacing,
                         [&](const QString &) { written = true; });
    });
    // Give an unguarded writer every chance to slip in.
    QTest::qWait(200);
    QVERIFY(!written);

    letGo.set_value();
    reader.join();
    writer.join();
    QVERIFY(written);
}

void CoordinatedAccessTest::readersShare()
{
    const QString vault = m_temp->path();
    std::promise<void> holding;
    std::promise<void> letGo;
    std::shared_future<void> letGoSignal = letGo.get_future().share();
    std::thread reader([&] {
        coordinatedRead(vault, [&](const QString &) {
            holding.set_value();
            letGoSignal.wait();
        });
    });
    holding.get_future().wait();
    // The path is captured by value because the thread may outlive this function. The result is
    // checked only after the reader has been released and joined, as a failed QVERIFY returns at
    // once and would skip both.
    const bool readInside = finishesInTime([vault] { coordinatedRead(vault + "/a.md", [](const QString &) {}); });
    letGo.set_value();
    reader.join();
    QVERIFY(readInside);
}

void CoordinatedAccessTest::nestedClaimsOnOneThreadGoOnAtOnce()
{
    const QString source = m_temp->filePath("inbox.md");
    const QString target = m_temp->filePath("cards/4a.md");
    const QString vault = m_temp->path();
    QString readBack;
    // A writer that reads back the file it moves, and a read of the whole
    // vault that writes one file, must not wait for themselves.
    const bool done = finishesInTime([&] {
        coordinatedMove(source, target, [&](const QString &, const QString &t) {
            // The move still holds its claim on the target while this read asks for the same path
            // on the same thread.
            readBack = coordinatedRead(t, [](const QString &p) { return p; });
        });
        // The harder direction: a read claim is held and a write inside it is asked for. If the
        // write waited for all readers, it would wait for its own thread.
        coordinatedRead(vault, [&](const QString &) {
            coordinatedWrite(source, FileWritingOption::forMerging, [](const QString &) {});
        });
    });
    QVERIFY(done);
    QCOMPARE(readBack, target);
}

void CoordinatedAccessTest::linkAndTargetShareOneKey()
{
    QVERIFY(QDir(m_temp->path()).mkpath("real"));
    QVERIFY(QFile::link(m_temp->filePath("real"), m_temp->filePath("link")));
    // "new" does not exist, so the key has to resolve the part that exists and append the rest
    // unchanged.
    const QString key = FileCoordinator::canonicalKey(m_temp->filePath("real/new/a.md"));
    QCOMPARE(FileCoordinator::canonicalKey(m_temp->filePath("link/new/a.md")), key);
    QCOMPARE(FileCoordinator::canonicalKey(m_temp->path() + "/link/../real/new/a.md"), key);
    // Only the end is compared, because the temporary folder's own path may contain links that the
    // key resolves.
    QVERIFY(key.endsWith("/real/new/a.md"));
}

void CoordinatedAccessTest::atomicWriteReplacesContent()
{
    const QString path = m_temp->filePath("a.md");
    replaceFileWith(path, "old", LinkAtDestination::refuse);
    // The first call creates the file and this one replaces it. The accented letter becomes two
    // bytes in UTF-8, C3 A9, which must arrive unaltered.
    replaceFileWith(path, QStringLiteral("Caf\u00E9").toUtf8(), LinkAtDestination::refuse);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Caf\xC3\xA9"));
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files), QStringList{"a.md"});
}

void CoordinatedAccessTest::atomicWriteThatCannotCommitKeepsWhatWasThere()
{
    // The temporary file can be written, but it cannot be renamed over a
    // folder: the commit fails and must be reported.
    QVERIFY(QDir(m_temp->path()).mkpath("taken/inner"));
    try {
        replaceFileWith(m_temp->filePath("taken"), "text", LinkAtDestination::refuse);
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::fileWriteUnknown);
        QVERIFY(error.description().startsWith(QStringLiteral("The file \u201Ctaken\u201D couldn\u2019t be saved.")));
        QCOMPARE(error.path(), m_temp->filePath("taken"));
    }
    QVERIFY(QFileInfo(m_temp->filePath("taken/inner")).isDir());
    // Hidden entries are listed as well, so a temporary file left under a dot name would show up.
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"taken"});
}

void CoordinatedAccessTest::atomicWriteIntoMissingFolderFails()
{
    try {
        // The parent folder is not created on the way; its absence has an error code of its own,
        // apart from that of a failed commit.
        replaceFileWith(m_temp->filePath("missing/a.md"), "text", LinkAtDestination::refuse);
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::noSuchFile);
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(CoordinatedAccessTest)
#include "tst_coordinated_access.moc"
