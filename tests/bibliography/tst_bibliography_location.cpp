/*
 * Tests how a vault's bibliography file is found, loaded and configured, using real files in
 * temporary folders. The lookup rows build a small vault from a list of paths and compare the
 * located file with an expected one: a configured path comes first, then the standard file, then a
 * .bib file in the bibliography folder, then one at the top. The load tests go on from that lookup
 * to keyed and sorted entries, or to the empty bibliography when reading fails. The save tests
 * write the path file and check its exact text.
 */
#include "bibliography/BibliographyLocation.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// Marks an absent value, so that a missing result or file can be compared as a string and still
// differs from an empty one.
const QString none = QStringLiteral("<none>");

// Creates the missing parent folders first, because opening a file for writing does not create
// them. The file is closed on return, so its bytes are written out before the tested code reads
// them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : none;
}

} // namespace

class BibliographyLocationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row: the orders expected below need a fixed
    // locale, not that of the machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void locatesTheFile_data();
    void locatesTheFile();
    void loadsAndKeysEntries();
    void loadFallsBackToEmpty();
    void savesTheChosenPath();
    void saveReportsAFolderItCannotCreate();
    void makesVaultRelativePaths_data();
    void makesVaultRelativePaths();
};

void BibliographyLocationTest::locatesTheFile_data()
{
    QTest::addColumn<QStringList>("items"); // a trailing "/" makes a folder
    QTest::addColumn<QByteArray>("locationFile");
    QTest::addColumn<QString>("expected"); // %OUT% is a folder beside the vault

    // A null location file, as here, means that none is written, so the lookup has only the
    // default places.
    QTest::newRow("a .bib file at the top of the vault")
        << QStringList{"refs.bib", "notes.txt"} << QByteArray() << "refs.bib";
    // top.bib loses although it would be found on its own: the bibliography folder is looked at
    // before the top of the vault.
    QTest::newRow("first .bib in the bibliography folder, standard order")
        << QStringList{"bibliography/b.bib", "bibliography/A.bib", "top.bib"} << QByteArray() << "bibliography/A.bib";
    QTest::newRow("extension compared without case")
        << QStringList{"bibliography/Refs.BIB", "bibliography/notes.txt"} << QByteArray() << "bibliography/Refs.BIB";
    // As plain text "10.bib" would come first, since '1' sorts before '9'.
    QTest::newRow("numbers in names sort by value") << QStringList{"10.bib", "9.bib"} << QByteArray() << "9.bib";
    QTest::newRow("hidden files are skipped") << QStringList{".hidden.bib", "bibliography/.x.bib"} << QByteArray()
                                              << none;
    QTest::newRow("the standard file wins over other files")
        << QStringList{"bibliography/A.bib", "bibliography/bibliography.bib"} << QByteArray()
        << "bibliography/bibliography.bib";
    QTest::newRow("a folder at the standard place counts")
        << QStringList{"bibliography/bibliography.bib/", "bibliography/A.bib"} << QByteArray()
        << "bibliography/bibliography.bib";
    QTest::newRow("a folder with the .bib extension is listed") << QStringList{"refs.bib/"} << QByteArray()
                                                                << "refs.bib";
    // The two empty lines, one of them ended by CR LF, are passed over and the blanks around the
    // path are cut. The configured file also wins over the standard one, which exists here.
    QTest::newRow("configured file after empty lines, trimmed")
        << QStringList{"refs/main.bib", "bibliography/bibliography.bib"} << QByteArray("\n\r\n  refs/main.bib  \n")
        << "refs/main.bib";
    // The folder "sub" is never created, so "sub/.." has to be resolved in the text of the path
    // and not on disk.
    QTest::newRow("configured relative path is standardized")
        << QStringList{"refs/main.bib"} << QByteArray("sub/../refs/./main.bib") << "refs/main.bib";
    QTest::newRow("configured absolute path outside the vault")
        << QStringList{"bibliography/bibliography.bib"} << QByteArray("%OUT%/other.bib\nignored") << "%OUT%/other.bib";
    // Unlike the empty lines above, a line of blanks counts as the first line. Trimmed, it names
    // no file, and the lookup goes on to the default places without using refs/main.bib.
    QTest::newRow("a first line of blanks hides the next line")
        << QStringList{"refs/main.bib", "bibliography/bibliography.bib"} << QByteArray(" \t \nrefs/main.bib\n")
        << "bibliography/bibliography.bib";
    QTest::newRow("configured file missing: default places")
        << QStringList{"bibliography/bibliography.bib"} << QByteArray("refs/gone.bib\n")
        << "bibliography/bibliography.bib";
    // One bad byte discards the whole location file, the readable path before it included.
    // refs/main.bib is not in a default place, so top.bib is found.
    QTest::newRow("location file not UTF-8: default places")
        << QStringList{"refs/main.bib", "top.bib"} << QByteArray("refs/main.bib\xFF\n") << "top.bib";
    QTest::newRow("nothing to find") << QStringList{"bibliography/", "notes.txt"} << QByteArray() << none;
}

void BibliographyLocationTest::locatesTheFile()
{
    QFETCH(QStringList, items);
    QFETCH(QByteArray, locationFile);
    QFETCH(QString, expected);

    QTemporaryDir vault;
    QTemporaryDir outside;
    writeFile(outside.filePath("other.bib"), "@misc{o, title={O}}");
    for (const QString &item : items) {
        if (item.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(vault.filePath(item)));
        else
            writeFile(vault.filePath(item), "");
    }
    // Null, not merely empty, is the sign for no location file. The marker is replaced only here
    // because the outside folder has a new path in each run.
    if (!locationFile.isNull())
        writeFile(vault.filePath(".duduradiduza/bibliography-path.txt"),
                  QByteArray(locationFile).replace("%OUT%", outside.path().toUtf8()));

    const std::optional<QString> located = locateBibliographyFile(vault.path());
    QString shown = located.value_or(none);
    // Both folders have random names, so their paths are taken out before the comparison: vault
    // files become relative and outside ones start with %OUT%. The text for no result passes
    // through unchanged.
    shown.replace(vault.path() + QLatin1Char('/'), QString()).replace(outside.path(), QStringLiteral("%OUT%"));
    QCOMPARE(shown, expected);
}

void BibliographyLocationTest::loadsAndKeysEntries()
{
    QTemporaryDir vault;
    const QString file = vault.filePath("bibliography/bibliography.bib");
    QFile fixture(QStringLiteral(SARVINEL_FIXTURES_DIR "/bibliography/library.bib"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The added key differs from Kroeger2019 only in case. It comes last in the file, so it has to
    // lose, and five entries remain.
    writeFile(file, fixture.readAll() + "\n@misc{KROEGER2019, title = {A later duplicate}}\n");

    const BibTeXBibliography bibliography = loadBibliography(vault.path());
    QCOMPARE(bibliography.fileURL, std::optional<QString>(file));
    QStringList keys;
    for (const BibTeXEntry &entry : bibliography.sortedEntries)
        keys.append(entry.key);
    // Ordered by creator, not by key: luhmann-notes goes under its editor Beaumont and so comes
    // before Garcia2017.
    QCOMPARE(keys, (QStringList{"anon-web", "luhmann-notes", "Garcia2017", "Kroeger2019", "sato_2021_graphs"}));
    QCOMPARE(QStringList(bibliography.entriesByKey.keys()).size(), 5);
    QCOMPARE(bibliography.entry(QStringLiteral("kroeger2019"))->key, QStringLiteral("Kroeger2019"));
    QCOMPARE(bibliography.entriesByKey.value(QStringLiteral("luhmann-notes")).fileURL, file);
}

void BibliographyLocationTest::loadFallsBackToEmpty()
{
    QTemporaryDir vault;
    QCOMPARE(loadBibliography(vault.path()), BibTeXBibliography::empty());

    // 0xC3 0xA9 is a valid "é", but 0xFF never occurs in UTF-8. The bad byte in the second entry
    // makes the whole file unreadable, so the sound first entry is not returned either.
    writeFile(vault.filePath("refs.bib"), "@misc{k, title = {Caf\xC3\xA9}}\n@misc{j, title = {\xFF}}");
    QCOMPARE(loadBibliography(vault.path()), BibTeXBibliography::empty());

    // A file read without entries keeps its file URL.
    writeFile(vault.filePath("refs.bib"), "% nothing here\n");
    const BibTeXBibliography read = loadBibliography(vault.path());
    QCOMPARE(read.fileURL, std::optional<QString>(vault.filePath("refs.bib")));
    QVERIFY(read.sortedEntries.isEmpty());
    QVERIFY(read != BibTeXBibliography::empty());

    // An unreadable item at the standard place is not passed over.
    QVERIFY(QDir().mkpath(vault.filePath("bibliography/bibliography.bib")));
    // refs.bib is still there and readable, but the folder made above is located first, and a
    // failed read does not send the search on to the next place.
    QCOMPARE(loadBibliography(vault.path()), BibTeXBibliography::empty());
}

void BibliographyLocationTest::savesTheChosenPath()
{
    QTemporaryDir vault;
    QTemporaryDir outside;
    const QString chosen = vault.filePath("bib/a.bib");
    writeFile(chosen, "@misc{k, title = {T}}");
    const QString pathFile = vault.filePath(".duduradiduza/bibliography-path.txt");

    // As the command runs it: inside a coordinated write of the vault folder.
    coordinatedWrite(vault.path(), FileWritingOption::forMerging,
                     [&](const QString &folder) { saveBibliographyPath(folder, chosen, vault.path()); });
    QCOMPARE(readFile(pathFile), QStringLiteral("bib/a.bib\n"));
    QCOMPARE(configuredBibliographyURL(vault.path()), std::optional<QString>(chosen));
    QCOMPARE(loadBibliography(vault.path()).sortedEntries.size(), 1);

    // Nothing creates this file: saving stores the path without needing the file to exist. A path
    // outside the vault is kept absolute, and it replaces the earlier line instead of being added
    // to it.
    const QString elsewhere = outside.filePath("other.bib");
    saveBibliographyPath(vault.path(), elsewhere, vault.path());
    QCOMPARE(readFile(pathFile), elsewhere + QLatin1Char('\n'));
}

void BibliographyLocationTest::saveReportsAFolderItCannotCreate()
{
    QTemporaryDir vault;
    // An ordinary file takes the name of the folder that the path file needs, so that folder
    // cannot be created.
    writeFile(vault.filePath(".duduradiduza"), "a file in the way");
    QVERIFY_THROWS_EXCEPTION(FileError,
                             saveBibliographyPath(vault.path(), vault.filePath("a.bib"), vault.path()));
    QCOMPARE(readFile(vault.filePath(".duduradiduza")), QStringLiteral("a file in the way"));
}

void BibliographyLocationTest::makesVaultRelativePaths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("vault");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside") << "/v/bib/a.bib" << "/v" << "bib/a.bib";
    QTest::newRow("vault with trailing slash") << "/v/bib/a.bib" << "/v/" << "bib/a.bib";
    // The file becomes /v/bib/a.bib and the vault /v, and only then is the vault part taken off.
    QTest::newRow("standardized first") << "/v/x/../bib/./a.bib" << "/w/../v" << "bib/a.bib";
    // "/vault2/a.bib" begins with "/vault" as text, so the match has to end at a slash.
    QTest::newRow("a sibling folder sharing the prefix") << "/vault2/a.bib" << "/vault" << "/vault2/a.bib";
    QTest::newRow("beside the vault") << "/a.bib" << "/v" << "/a.bib";
    QTest::newRow("vault at the root gives absolute paths") << "/a.bib" << "/" << "/a.bib";
    // The vault has no name relative to itself, so its absolute path comes back instead of an
    // empty string.
    QTest::newRow("the vault itself") << "/v" << "/v" << "/v";
}

void BibliographyLocationTest::makesVaultRelativePaths()
{
    QFETCH(QString, file);
    QFETCH(QString, vault);
    QFETCH(QString, expected);
    QCOMPARE(vaultRelativePath(file, vault), expected);
}

// Runs on QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(BibliographyLocationTest)
#include "tst_bibliography_location.moc"
