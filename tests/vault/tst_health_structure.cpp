/*
 * Checks the structure and synchronization sections of the vault health report, together with the
 * folder walk and the conflict copy names they rest on. Structure rows are compared from a table
 * of ready-made VaultStatus values; the other tests build real files and links in temporary
 * folders. Cloud states cannot be produced on a plain disk, so a fake provider supplies them from
 * tables and records which files it was asked about. Actual items and expected Row values both
 * pass through lines(), which turns those comparisons into comparisons of text lists.
 */
#include "vault/health/VaultHealthCheck.h"
#include "vault/health/VaultStructureHealth.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace sarvinel;

using Status = VaultHealthCheckItem::Status;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Answers from tables; files it has no entry for are ordinary local files.
class FakeCloudStateProvider final : public FileCloudStateProvider {
public:
    QHash<QString, FileCloudState> states;
    // An entry with an empty list differs from no entry: the first is an answer of no versions,
    // the second comes back as nullopt.
    QHash<QString, QStringList> conflicts;
    QStringList asked;

    std::optional<FileCloudState> state(const VaultWalkEntry &entry) override
    {
        if (states.contains(entry.path))
            return states.value(entry.path);
        return LocalFileCloudStateProvider::localState(entry);
    }
    std::optional<QStringList> unresolvedConflictVersions(const QString &path) override
    {
        // Recorded before the lookup, so questions about files without an entry are seen as well.
        asked.append(path);
        if (conflicts.contains(path))
            return conflicts.value(path);
        return std::nullopt;
    }
};

// The parts of an item worth comparing. The id is left out because it is new in each run.
struct Row {
    Status status;
    QString title;
    QString detail;
    std::optional<QString> fileURL;
    bool operator==(const Row &) const = default;
};

// One line per row, so a failing comparison prints the row that differs.
QStringList lines(const QList<Row> &rows)
{
    // An item without a file prints "-", which no absolute path can look like.
    QStringList result;
    for (const auto &row : rows)
        result.append(QStringList{rawValue(row.status), row.title, row.detail, row.fileURL.value_or("-")}.join(" | "));
    return result;
}

QStringList rows(const VaultHealthSection &section)
{
    QList<Row> result;
    for (const auto &item : section.items)
        result.append(Row{item.status, item.title, item.detail, item.fileURL});
    return lines(result);
}

// A regular cloud file. Leaving downloading out keeps isDownloading unset, which is a different
// input from false, though both count as not being downloaded.
FileCloudState ubiquitous(std::optional<FileCloudState::DownloadingStatus> status, std::optional<bool> downloading = {})
{
    FileCloudState state;
    state.isRegularFile = true;
    state.isUbiquitous = true;
    state.downloadingStatus = status;
    state.isDownloading = downloading;
    return state;
}

} // namespace


class HealthStructureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void structureItems_data();
    void structureItems();
    void localVaultIsAvailable();
    void fakeProviderStates();
    void unreadableVault();
    void linkedCardFilesAreNamed();
    void conflictCopiesBesideFiles();
    void walkListsVisibleEntriesDepthFirst();
    void cardsFolderReachedThroughALink();
    void conflictCopyNames_data();
    void conflictCopyNames();
};

// Rows for structureItems, which Qt Test runs once for each. The status is made by hand, so
// nothing has to exist at the path used here.
void HealthStructureTest::structureItems_data()
{
    QTest::addColumn<VaultStatus>("status");
    QTest::addColumn<QList<Row>>("expected");
    const QString v = QStringLiteral("/home/u/Vault");
    const QString cards = v + QStringLiteral("/cards");
    QTest::newRow("healthy") << VaultStatus{v, true, true, 1}
                             << QList<Row>{{Status::passed, "Vault folder is readable", v, v},
                                           {Status::passed, "Cards folder is present", cards + "/", cards},
                                           {Status::passed, "Markdown card files inspected",
                                            "1 files were read from the cards folder.", cards}};
    // The count item follows the cards item's file, and counts are grouped.
    QTest::newRow("no cards folder") << VaultStatus{v, true, false, 12345}
                                     << QList<Row>{{Status::passed, "Vault folder is readable", v, v},
                                                   {Status::error, "Cards folder is missing", cards + "/", v},
                                                   {Status::passed, "Markdown card files inspected",
                                                    "12,345 files were read from the cards folder.", v}};
    // An unreadable folder still yields all three items. The count stays a passed item even at
    // zero; the two errors above it carry the failure.
    QTest::newRow("unreadable") << VaultStatus{v, false, false, 0}
                                << QList<Row>{{Status::error, "Vault folder cannot be read", v, v},
                                              {Status::error, "Cards folder is missing", cards + "/", v},
                                              {Status::passed, "Markdown card files inspected",
                                               "0 files were read from the cards folder.", v}};
}

void HealthStructureTest::structureItems()
{
    QFETCH(VaultStatus, status);
    QFETCH(QList<Row>, expected);
    const auto section = checkVaultStructureHealth(status, QStringLiteral("/home/u/Vault"));
    QCOMPARE(section.kind, VaultHealthSection::Kind::structure);
    QCOMPARE(rows(section), lines(expected));
}

void HealthStructureTest::localVaultIsAvailable()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    // Every visible file counts, whatever its kind or folder; hidden ones never.
    for (const char *name : {"cards/1--a.md", "cards/trash/2--b.md", "images/p.png", "bibliography/b.bib", "top.txt",
                             ".duduradiduza/workbench-state.json", "cards/.hidden.md", ".git/config"})
        touch(v + QLatin1Char('/') + QLatin1String(name));
    QVERIFY(QFile::link(v + "/top.txt", v + "/link.txt"));

    const auto section = checkSynchronizationHealth(v);
    QCOMPARE(section.kind, VaultHealthSection::Kind::synchronization);
    // The five are 1--a.md, 2--b.md, p.png, b.bib and top.txt. The three hidden paths are left
    // out, and link.txt does not count a second time for top.txt.
    QCOMPARE(rows(section),
             lines(QList<Row>{{Status::passed, "No unresolved file versions found",
                          "The check found no sync conflict versions requiring an explicit choice.", v},
                         {Status::passed, "Vault files are available",
                          "5 ordinary vault files were inspected without a reported transfer error or unavailable "
                          "placeholder.",
                          v}}));
}

// Gives six files different states and follows them into the rows. Here a.md and d.md are waiting
// placeholders, b.md is on its way, c.md failed to upload, e.md has no usable state, and f.md is
// an ordinary local file with conflicts.
void HealthStructureTest::fakeProviderStates()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    const QStringList files{v + "/a.md", v + "/b.md", v + "/c.md", v + "/d.md", v + "/e.md", v + "/f.md"};
    for (const auto &file : files)
        touch(file);
    using DS = FileCloudState::DownloadingStatus;
    FakeCloudStateProvider provider;
    provider.states[files[0]] = ubiquitous(DS::notDownloaded);
    // Being downloaded right now: no placeholder.
    provider.states[files[1]] = ubiquitous(DS::notDownloaded, true);
    // Also not downloaded, yet counted under transfer errors alone: the placeholder row below says
    // 2, for a.md and d.md.
    auto uploadFailed = ubiquitous(DS::notDownloaded);
    uploadFailed.uploadingError = QStringLiteral("quota");
    provider.states[files[2]] = uploadFailed;
    provider.states[files[3]] = ubiquitous(DS::notDownloaded, false);
    auto unreadable = FileCloudState{};
    provider.states[files[4]] = unreadable; // no regular-file value: skipped
    provider.conflicts[files[2]] = QStringList{"v1"};
    provider.conflicts[files[5]] = QStringList{"v1", "v2"};
    provider.conflicts[files[0]] = QStringList{}; // an empty answer is no conflict

    const auto section = checkSynchronizationHealth(v, provider);
    const QString conflictDetail =
        QStringLiteral("Sarvinel preserved the competing versions and did not choose or merge them automatically.");
    // Conflicts get a row for each file, while errors and placeholders are summed up in one row
    // that points at the first file concerned. No passed row appears beside these warnings.
    QCOMPARE(rows(section),
             lines(QList<Row>{{Status::warning, "Unresolved file versions require review", conflictDetail, files[2]},
                         {Status::warning, "Unresolved file versions require review", conflictDetail, files[5]},
                         {Status::warning, "Sync transfer errors were reported",
                          "1 vault files report a download or upload error.", files[2]},
                         {Status::warning, "Vault files are not downloaded",
                          "2 vault files are currently placeholders. Choose Keep Downloaded in File Manager or Files before "
                          "relying on offline access.",
                          files[0]}}));
    // A file with a transfer error is still asked for its versions; a skipped one is not.
    QVERIFY(provider.asked.contains(files[2]));
    QVERIFY(!provider.asked.contains(files[4]));
}

void HealthStructureTest::unreadableVault()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/gone");
    // A failed walk gives one warning and nothing else, so a missing folder is not mistaken for
    // one without conflicts.
    QCOMPARE(rows(checkSynchronizationHealth(missing)),
             lines(QList<Row>{{Status::warning, "File availability could not be inspected",
                          "The vault folder could not be enumerated for sync availability and unresolved versions.",
                          missing}}));
}

void HealthStructureTest::linkedCardFilesAreNamed()
{
    QTemporaryDir dir;
    const QString v = dir.path() + QStringLiteral("/Vault");
    const QString outside = dir.path() + QStringLiteral("/outside");
    touch(outside + QStringLiteral("/elsewhere.md"));
    touch(v + QStringLiteral("/cards/1--a.md"));
    touch(v + QStringLiteral("/cards/trash/x.md"));
    // Two of the six links are to be named. The others fall out for being in the trash, hidden, a
    // link to a folder, or without the md extension, which is matched in either case, as
    // 3--deep.MD shows.
    for (const char *link : {"cards/2--linked.md", "cards/sub/3--deep.MD", "cards/trash/4--trashed.md",
                             "cards/.5--hidden.md", "cards/folder", "cards/6--notes.txt"}) {
        QDir().mkpath(QFileInfo(v + u'/' + QLatin1String(link)).path());
        // If the walk entered this linked folder, elsewhere.md inside it would raise the count of
        // files read.
        const QString target = QLatin1String(link) == u"cards/folder" ? outside : outside + QStringLiteral("/elsewhere.md");
        QVERIFY(QFile::link(target, v + u'/' + QLatin1String(link)));
    }

    QVERIFY(QDir().mkpath(v + QStringLiteral("/cards/folder.md")));

    // The whole check, as the sheet shows it: the count is of the files
    // that were read, which the links named below it were not.
    const VaultHealthReport report = runVaultHealthCheck(v, QDateTime::currentDateTimeUtc());
    const VaultHealthSection &section = report.sections.first();
    // Counted are 1--a.md and trash/x.md. The trash adds to the count, although a link inside it
    // is not named.
    QCOMPARE(section.items.at(2).detail, QStringLiteral("2 files were read from the cards folder."));
    const QString why = QStringLiteral(
        "\u201C%1\u201D was not read: a card file that is a symbolic link is left out, so that nothing outside the "
        "vault is read or written through it. Put the file itself in its place.");
    QCOMPARE(rows(section).mid(3),
             lines(QList<Row>{{Status::warning, "Card file is a symbolic link", why.arg("cards/2--linked.md"),
                               v + "/cards/2--linked.md"},
                              {Status::warning, "Card file is a symbolic link", why.arg("cards/sub/3--deep.MD"),
                               v + "/cards/sub/3--deep.MD"}}));
}

void HealthStructureTest::conflictCopiesBesideFiles()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    for (const char *name : {"cards/1--a.md", "cards/1--a.sync-conflict-20240105-093000-ABCDEF1.md", "cards/2--b.md",
                             "cards/2--b (conflicted copy 2024-01-05 093000).md", "cards/3--c.md",
                             "cards/4--d (Alex's conflicted copy 2024-01-05).md",
                             "cards/5--e.sync-conflict-20240105-093000-X1.md",
                             "cards/6--f.sync-conflict-20240105-093000-X1.md",
                             "cards/.7--g.sync-conflict-20240105-093000-X1.md", "notes.txt"})
        touch(v + QLatin1Char('/') + QLatin1String(name));
    // An original that is a link to a file is there; a folder is no original.
    QVERIFY(QFile::link(v + "/cards/3--c.md", v + "/cards/5--e.md"));
    QVERIFY(QDir().mkpath(v + "/cards/6--f.md"));

    // For 5--e no row appears at all: the linked original exists, so the copy does not report
    // itself, and the link is not reported either.
    const auto section = checkSynchronizationHealth(v);
    QStringList revealed;
    for (const auto &item : section.items) {
        if (item.title == QLatin1String("Unresolved file versions require review"))
            revealed.append(item.fileURL.value_or(QString()));
    }
    // The originals are reported; a copy whose original is gone reports
    // itself; hidden files are not looked at.
    QCOMPARE(revealed, (QStringList{v + "/cards/1--a.md", v + "/cards/2--b.md",
                                    v + "/cards/4--d (Alex's conflicted copy 2024-01-05).md",
                                    v + "/cards/6--f.sync-conflict-20240105-093000-X1.md"}));
    QCOMPARE(section.items.last().title, QStringLiteral("Vault files are available"));
    // Conflict copies are vault files too. Ten names were written and the hidden one is left out,
    // which gives nine; the link adds nothing.
    QVERIFY(section.items.last().detail.startsWith(QStringLiteral("9 ordinary")));
}

void HealthStructureTest::walkListsVisibleEntriesDepthFirst()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    for (const char *name : {"b.md", "A/x.md", "a-b.txt", ".hidden/y.md", "A/.z.md"})
        touch(v + QLatin1Char('/') + QLatin1String(name));
    // The target lies inside the vault, so following the link would list x.md twice.
    QVERIFY(QFile::link(v + "/A", v + "/link"));
    // A name that is not UTF-8: no path names it.
    const int bad = ::open((QFile::encodeName(v) + "/bad\xff.md").constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(bad >= 0);
    ::close(bad);

    using Kind = FolderEntry::Kind;
    const auto entries = walkVisibleEntries(v);
    QVERIFY(entries);
    QStringList found;
    for (const auto &entry : *entries)
        found.append(QStringLiteral("%1 %2").arg(QDir(v).relativeFilePath(entry.path)).arg(int(entry.kind)));
    // Names compared by code unit, each folder before its contents; hidden
    // entries and names that are no text are left out, and a link is
    // listed, not entered.
    const auto line = [](const char *path, Kind kind) { return QStringLiteral("%1 %2").arg(path).arg(int(kind)); };
    // Capital A (0x41) sorts before small a (0x61), and A/x.md directly follows its folder, ahead
    // of a-b.txt.
    QCOMPARE(found, (QStringList{line("A", Kind::folder), line("A/x.md", Kind::file), line("a-b.txt", Kind::file),
                                 line("b.md", Kind::file), line("link", Kind::symbolicLink)}));
    // A missing folder gives no value rather than an empty list.
    QVERIFY(!walkVisibleEntries(v + "/gone"));
}

// A cards folder that is a link is still where the cards are: its files are
// counted and its linked card files named, but the vault's walk for the
// synchronization check does not follow it.
void HealthStructureTest::cardsFolderReachedThroughALink()
{
    QTemporaryDir dir;
    const QString v = dir.path() + QStringLiteral("/Vault");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    // Two of these are markdown. The link added next is left out of that count, since a linked
    // card file is not read.
    for (const char *name : {"1--a.md", "trash/2--b.md", "notes.txt"})
        touch(elsewhere + QLatin1Char('/') + QLatin1String(name));
    QVERIFY(QFile::link(elsewhere + "/1--a.md", elsewhere + "/3--linked.md"));
    touch(v + QStringLiteral("/top.md"));
    QVERIFY(QFile::link(elsewhere, v + "/cards"));

    const VaultFolderWalk walk = VaultFolderWalk::of(v);
    QCOMPARE(walk.markdownFileCount(), std::optional(2));
    // The 3 is the caller's count and need not equal the walk's 2. The four items are the three
    // fixed ones and one for 3--linked.md.
    const auto structure = checkVaultStructureHealth(VaultStatus{v, true, true, 3}, v, walk);
    QCOMPARE(structure.items.size(), 4);
    // The path runs through the vault's own cards link, not through the folder it leads to.
    QCOMPARE(structure.items.last().fileURL, std::optional(v + "/cards/3--linked.md"));
    LocalFileCloudStateProvider provider(walk);
    // top.md is the one ordinary file; the contents of the linked cards folder are not part of
    // this count.
    QVERIFY(checkSynchronizationHealth(v, walk, provider).items.last().detail.startsWith(QStringLiteral("1 ordinary")));
}

void HealthStructureTest::conflictCopyNames_data()
{
    QTest::addColumn<QString>("name");
    // Empty stands for a name that is no conflict copy.
    QTest::addColumn<QString>("original");
    QTest::newRow("sync conflict") << "notes.sync-conflict-20240105-093000-ABCDEF1.md" << "notes.md";
    QTest::newRow("sync conflict without extension") << "README.sync-conflict-20240105-093000-ABCDEF1" << "README";
    // The dot inside 4a.b belongs to the name. What goes is the part from .sync-conflict- up to
    // the extension.
    QTest::newRow("sync conflict of a dotted name") << "4a.b.sync-conflict-20240105-093000-X1.md" << "4a.b.md";
    QTest::newRow("conflicted copy") << "notes (conflicted copy 2024-01-05 093000).md" << "notes.md";
    // The inner (1) belongs to the copy mark, so removal must reach the outer closing bracket.
    QTest::newRow("someone's conflicted copy") << "notes (Alex's conflicted copy 2024-01-05 (1)).md" << "notes.md";
    QTest::newRow("ordinary name") << "notes.md" << "";
    // The words alone do not mark a copy; without the dotted date form the name is ordinary.
    QTest::newRow("word in a title") << "on the sync-conflict problem.md" << "";
}

void HealthStructureTest::conflictCopyNames()
{
    QFETCH(QString, name);
    QFETCH(QString, original);
    // A null QString compares equal to an empty one, so nullopt meets the empty column value.
    QCOMPARE(LocalFileCloudStateProvider::conflictOriginalName(name).value_or(QString()), original);
}

QTEST_GUILESS_MAIN(HealthStructureTest)
#include "tst_health_structure.moc"
