/*
 * Runs the exports over an output folder that may already hold an earlier file, stops them part
 * way and checks what is left on disk. A Form value picks one output file: runExport produces it
 * from a one-card board, and target gives the path to look at. The init slot runs before each test
 * and data row; it makes fresh folders and points TMPDIR at one of them, so that staging leftovers
 * can be listed. Failures come from a file size limit on the process or a file coordinator that
 * throws, and one test plants leftovers to see which ones later exports remove.
 */
#include "export/PhysicalExport.h"
#include "export/WritingAssemblyDocx.h"
#include "export/WritingAssemblyMarkdownBundle.h"
#include "export/WritingAssemblyTextExports.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/FileError.h"

#include "ExportTesting.h"
#include "support/FaultyFileCoordinator.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sarvinel;
using namespace sarvinel::testing;

// A value stands for one output file, not one export: the two bundle values run the same export,
// as do the two physical ones, and differ in the file that is checked.
enum class Form { org, opml, docx, bundleDocument, bundleAsset, physicalDocument, physicalManifest };
Q_DECLARE_METATYPE(Form)

// An export over an earlier one: whatever stops it, the earlier file stays
// whole and nothing of the export is left beside it.
class ReplacingExportsTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void failedWriteKeepsEarlierFile_data() { exportRows(); }
    void failedWriteKeepsEarlierFile();
    void crashBeforeLastStepKeepsEarlierFile_data() { exportRows(); }
    void crashBeforeLastStepKeepsEarlierFile();
    void leftoversOfCrashedExportsAreCleared();
    void fullTemporaryFolderIsToldAsTheDocuments_data();
    void fullTemporaryFolderIsToldAsTheDocuments();

private:
    void exportRows();
    void runExport(Form form) const;
    QString target(Form form) const;
    QString out() const { return m_dir->filePath(QStringLiteral("out")); }
    QString vault() const { return m_dir->filePath(QStringLiteral("Vault")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Where the staging folders go during a test.
    std::unique_ptr<QTemporaryDir> m_temp;
};

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(9, 5, 0), QTimeZone::utc());
const QByteArray earlier = "the earlier export";

// Files may grow to a few bytes only while it lives: every write past
// that fails with "File too large", as on a full disk, and the process is
// not stopped for it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit drops, because by default SIGXFSZ ends the
        // process at a write past the limit.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and leaves the hard one as it was: an unprivileged process cannot
        // raise a hard limit again, so the destructor could not undo that.
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted while the signal is still ignored, so there is no moment with the low
    // limit in force and the former handler back in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

void setAgeInDays(const QString &path, int days)
{
    // The cast makes the product 64 bits wide. Two days give 2 * 24 * 3600 = 172800 seconds before
    // now.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() - qint64(days) * 24 * 3600;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// No process has this id: it is above the largest the system gives out.
const QString goneProcess = QStringLiteral("999999999");

} // namespace

void ReplacingExportsTest::init()
{
    // Read once, before TMPDIR is first changed below. A later call would return the previous
    // test's temporary folder, and replacing m_temp deletes that folder along with a new m_dir
    // made inside it.
    static const QString base = QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/replacing-test-XXXXXX"));
    m_temp = std::make_unique<QTemporaryDir>(base + QStringLiteral("/replacing-temp-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(m_temp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    write(vault() + QStringLiteral("/cards/pic.png"), "png bytes of the vault");
}

void ReplacingExportsTest::exportRows()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("Org outline") << Form::org;
    QTest::newRow("OPML outline") << Form::opml;
    QTest::newRow("Word outline") << Form::docx;
    QTest::newRow("Markdown bundle's outline") << Form::bundleDocument;
    QTest::newRow("Markdown bundle's picture") << Form::bundleAsset;
    QTest::newRow("physical export's document") << Form::physicalDocument;
    QTest::newRow("physical export's manifest") << Form::physicalManifest;
}

void ReplacingExportsTest::runExport(Form form) const
{
    ZettelCard card = placedCard(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("Body ![p](pic.png)"));
    // The picture link in the body is relative, so the card needs a path in the vault's cards
    // folder for pic.png to lead to the file written by init. Path and references are set before
    // the card is copied into the list for indexOf.
    card.fileURL = vault() + QStringLiteral("/cards/1--one.md");
    card.references = ZettelMarkdownProfile::parseReferences(card.body);
    const VaultIndex index = indexOf({card});
    const WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0)});
    switch (form) {
    case Form::org:
        exportWritingAssemblyOrg(board, index, target(form), exportTime);
        return;
    case Form::opml:
        exportWritingAssemblyOPML(board, index, target(form), exportTime);
        return;
    case Form::docx:
        exportWritingAssemblyDocx(board, index, target(form), exportTime);
        return;
    case Form::bundleDocument:
    case Form::bundleAsset:
        exportWritingAssemblyMarkdownBundle(board, vault(), index, out(), exportTime);
        return;
    case Form::physicalDocument:
    case Form::physicalManifest:
        exportPhysicalDuduradiduza(vault() + u'/', index, out(), {false}, 10, exportTime, {}, {});
        return;
    }
}

// The bundle and the physical export receive just the folder and choose the names in it, so the
// last four names must follow any change there. With card 1 alone, the physical document is
// zettels-1-to-1.docx.
QString ReplacingExportsTest::target(Form form) const
{
    switch (form) {
    case Form::org:
        return out() + QStringLiteral("/board.org");
    case Form::opml:
        return out() + QStringLiteral("/board.opml");
    case Form::docx:
        return out() + QStringLiteral("/board.docx");
    case Form::bundleDocument:
        return out() + QStringLiteral("/outline.md");
    case Form::bundleAsset:
        return out() + QStringLiteral("/assets/pic.png");
    case Form::physicalDocument:
        return out() + QStringLiteral("/zettels-1-to-1.docx");
    case Form::physicalManifest:
        return out() + QStringLiteral("/manifest.md");
    }
    return {};
}

void ReplacingExportsTest::failedWriteKeepsEarlierFile()
{
    QFETCH(Form, form);
    QVERIFY(QDir().mkpath(out()));
    // A first run without a limit creates the target and its neighbours. The second run then has
    // something to replace, and the folder listings taken before and after it can be equal.
    runExport(form);
    QVERIFY2(QFileInfo::exists(target(form)), qPrintable(folderEntries(out()).join(u' ')));
    write(target(form), earlier);
    const QStringList before = folderEntries(QFileInfo(target(form)).path());

    std::optional<FileError> failure;
    {
        // The limit covers the whole process, so the block ends it before the checks, whose
        // messages may themselves go to a file.
        const FileSizeLimit limit(4);
        try {
            runExport(form);
        } catch (const FileError &error) {
            failure = error;
        }
    }
    QVERIFY2(failure, "the export did not fail");
    QVERIFY2(failure->description().contains(QStringLiteral("(File too large)")),
             qPrintable(failure->description()));
    QCOMPARE(contents(target(form)), earlier);
    QCOMPARE(folderEntries(QFileInfo(target(form)).path()), before);
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

void ReplacingExportsTest::crashBeforeLastStepKeepsEarlierFile()
{
    QFETCH(Form, form);
    QVERIFY(QDir().mkpath(out()));
    runExport(form);
    write(target(form), earlier);
    const QStringList before = folderEntries(QFileInfo(target(form)).path());

    FaultyFileCoordinator crashing(FaultyFileCoordinator::Fault::crashBetweenSteps);
    {
        const ScopedFileCoordinator scope(crashing);
        // The macro wants this exception type, so an export that turned the simulated crash into a
        // FileError would fail the test.
        QVERIFY_THROWS_EXCEPTION(FaultyFileCoordinator::SimulatedCrash, runExport(form));
    }
    QCOMPARE(contents(target(form)), earlier);
    QCOMPARE(folderEntries(QFileInfo(target(form)).path()), before);
}

void ReplacingExportsTest::leftoversOfCrashedExportsAreCleared()
{
    const QString ownProcess = QString::number(::getpid());
    const QString temp = m_temp->path() + u'/';
    // Both must go: one names a process that is gone, the other names no process and is made two
    // days old below.
    const QStringList abandonedStaging{
        QStringLiteral("DuduradiduzaDocxExport-") + goneProcess + u'-' + upperUuid(),
        QStringLiteral("DuduradiduzaPhysicalExport-") + upperUuid(),
    };
    // These must stay: a folder of this running process, a fresh one without a process number, and
    // a name that merely shares the prefix.
    const QStringList keptStaging{
        QStringLiteral("DuduradiduzaDocxExport-") + ownProcess + u'-' + upperUuid(),
        QStringLiteral("DuduradiduzaPhysicalExport-") + upperUuid(),
        QStringLiteral("DuduradiduzaDocxExport-notes"),
    };
    // Creating the word folder renews the modification time of the staging folder around it, so
    // the ageing has to come after this loop.
    for (const QString &name : abandonedStaging + keptStaging)
        write(temp + name + QStringLiteral("/word/document.xml"), "part");
    // The older naming carries no process: only a day-old one is taken.
    setAgeInDays(temp + abandonedStaging.at(1), 2);

    const QString abandonedBeside = QStringLiteral(".board.docx.") + goneProcess + QStringLiteral("-Ab12Cd.replacing");
    const QStringList keptBeside{
        QStringLiteral(".board.docx.") + ownProcess + QStringLiteral("-Ab12Cd.replacing"),
        QStringLiteral("board.docx.Ab12Cd"),
        QStringLiteral("notes.replacing"),
    };
    for (const QString &name : keptBeside + QStringList{abandonedBeside})
        write(out() + u'/' + name, "bytes");

    // A physical export killed part way left its run folder; one of this
    // process may still be in use.
    const QString abandonedRun = QStringLiteral(".physical-export-") + goneProcess + u'-' + upperUuid();
    const QString keptRun = QStringLiteral(".physical-export-") + ownProcess + u'-' + upperUuid();
    for (const QString &name : {abandonedRun, keptRun})
        write(out() + u'/' + name + QStringLiteral("/zettels-1-to-1.docx"), "document");

    runExport(Form::docx);
    runExport(Form::physicalDocument);

    QStringList expectedTemp = keptStaging;
    // The listing comes back sorted, names with a leading dot included, so the expected names are
    // sorted before comparing.
    expectedTemp.sort();
    QCOMPARE(folderEntries(m_temp->path()), expectedTemp);
    QStringList expectedBeside = keptBeside
        + QStringList{QStringLiteral("board.docx"), keptRun, QStringLiteral("zettels-1-to-1.docx"),
                      QStringLiteral("manifest.md")};
    expectedBeside.sort();
    QCOMPARE(folderEntries(out()), expectedBeside);
}

void ReplacingExportsTest::fullTemporaryFolderIsToldAsTheDocuments_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("Word outline") << Form::docx;
    QTest::newRow("physical export's document") << Form::physicalDocument;
}

// A Word package is put together in the temporary folder; when that was
// full, the failure named a part of the package ("[Content_Types].xml"),
// which the user never chose, and not the document.
void ReplacingExportsTest::fullTemporaryFolderIsToldAsTheDocuments()
{
    QFETCH(Form, form);
    QVERIFY(QDir().mkpath(out()));
    std::optional<FileError> failure;
    {
        // A package part is longer than four bytes, so the limit acts like a full temporary folder
        // and stops the export while it is still staging.
        const FileSizeLimit limit(4);
        try {
            runExport(form);
        } catch (const FileError &error) {
            failure = error;
        }
    }
    QVERIFY2(failure, "the export did not fail");
    // The message must name board.docx or zettels-1-to-1.docx, and m_temp as the folder. Both
    // values go into one arg call, so a percent sign in the first is not taken for a marker.
    QCOMPARE(failure->description(),
             QStringLiteral("The file \u201C%1\u201D couldn\u2019t be saved: its parts couldn\u2019t be written to the "
                            "temporary folder \u201C%2\u201D. (File too large)")
                 .arg(QFileInfo(target(form)).fileName(), m_temp->path()));
}

QTEST_GUILESS_MAIN(ReplacingExportsTest)
#include "tst_replacing_exports.moc"
