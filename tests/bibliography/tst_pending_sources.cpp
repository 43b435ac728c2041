/*
 * Drives the pending-source code through real files in temporary folders and compares what it
 * reads, encodes, renders and writes back. The helpers build manifest JSON from one list of keys,
 * so a test names only the values it cares about and expected sources pass through the same
 * decoder as the loaded ones. The reading and rendering tests are tables of rows. The rewriting
 * tests call the remove and update functions on a vault folder, then read manifest.json and
 * pending-sources.bib again. They fix the order of the two writes: the manifest goes first, and
 * the BibTeX file is made from its remaining sources.
 */
#include "bibliography/PendingBibliographySources.h"
#include "bibliography/PendingSourceRewrites.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// Serves both as the recipe for test sources and as the expected key set in encodesWithSortedKeys.
// A key that the encoder starts or stops writing has to be changed here too, or that test fails.
// The order here is free, since the test sorts a copy.
const QStringList sourceKeys = {
    "id",          "status",       "temporaryBibKey", "sourceKind", "title",     "author",  "year",
    "publisher",   "place",        "edition",         "containerTitle", "journalTitle", "volume", "issue",
    "pages",       "isbn",         "doi",             "pmid",       "pmcid",     "arxivID", "url",
    "capturedText", "noteFileName", "created",        "updated"};

// A source object with every key; each value is "<key>-<id>" unless given
// ("<remove>" leaves the key out).
QJsonObject sourceObject(const QString &id, const QString &noteFileName, const QJsonObject &changes = {})
{
    QJsonObject object;
    for (const QString &key : sourceKeys)
        object.insert(key, key + QLatin1Char('-') + id);
    // These two replace the generated values, so sourceObject("A", "a.md") has the id "A" and not
    // "id-A", while its title stays "title-A".
    object.insert("id", id);
    object.insert("noteFileName", noteFileName);
    // Changes come last and so win over the defaults. A key outside sourceKeys, such as "rating",
    // is simply added, which is how the tests make unknown keys.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == QJsonValue("<remove>"))
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return object;
}

// The version is a QJsonValue and not an integer, so that rows can pass "1" or 1.5 and test how
// the decoder treats a wrong type.
QByteArray manifestJSON(const QJsonArray &sources, const QJsonValue &version = 1)
{
    QJsonObject object{{"version", version}, {"updated", "2020-01-01T00:00:00Z"}, {"sources", sources}};
    return QJsonDocument(object).toJson();
}

// Has to stay a void function, because QVERIFY leaves its function with a plain return. The file
// is closed when it goes out of scope, so the bytes can be read as soon as the helper returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so the parent must exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, and shows up readably
    // in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds an expected source by decoding JSON instead of filling in the struct, so it equals what
// loading the same object gives. The result of the decoder is used unchecked, which holds as long
// as sourceObject supplies the required keys as strings.
PendingBibliographySource source(const QString &id, const QString &noteFileName)
{
    return decodePendingBibliographyManifest(manifestJSON({sourceObject(id, noteFileName)}))->sources.first();
}

// Keeps the order of the list, so comparing the result also checks the order of the sources.
QStringList idsOf(const QList<PendingBibliographySource> &sources)
{
    QStringList ids;
    for (const PendingBibliographySource &source : sources)
        ids.append(source.id);
    return ids;
}

// Accepts a UTC time in whole seconds, such as 2020-01-01T00:00:00Z; a fraction or an offset like
// +01:00 does not match. It tests the form only, not whether the time is recent.
const QRegularExpression stampPattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));

} // namespace

// Qt Test runs a slot once per row of the slot with the same name and the ending _data. Tests that
// touch the disk make their own temporary vault, so none depends on files another has left.
class PendingSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheManifest_data();
    void readsTheManifest();
    void looksSourcesUpByNoteFileName();
    void missingFolderGivesNothing();
    void encodesWithSortedKeys();

    void rendersEntries_data();
    void rendersEntries();

    void removingTheLastSourceRemovesBothFiles();
    void removingRewritesManifestThenBibTeX();
    void rewritesLeaveAnUnreadableManifestAlone();
    void updatingFollowsARenamedNote();
    void updatingWithoutChangeWritesNothing();
    void failedBibTeXWriteLeavesTheNewManifest();
};

void PendingSourcesTest::readsTheManifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("ids"); // empty: the manifest reads as empty

    const QJsonObject a = sourceObject("A", "a.md");
    const QJsonObject b = sourceObject("B", "b.md");
    // The ids are out of alphabetical order on purpose: a reader that sorted its sources would
    // fail here.
    QTest::newRow("two sources in file order") << manifestJSON({b, a}) << QStringList{"B", "A"};
    QTest::newRow("empty source list") << manifestJSON({}) << QStringList{};
    // Version 3 is read like version 1, so the decoder asks for a whole number and not for a
    // particular one.
    QTest::newRow("extra keys at both levels are ignored")
        << QJsonDocument(QJsonObject{{"version", 3}, {"updated", "x"}, {"producer", "tool"},
                                     {"sources", QJsonArray{sourceObject("A", "a.md", {{"rating", 5}})}}})
               .toJson()
        << QStringList{"A"};
    // Covers both ways of leaving a field out: pmid and arxivID have no key at all, pmcid and url
    // are there with null. Neither makes the source invalid.
    QTest::newRow("optional fields missing or null")
        << manifestJSON({sourceObject("A", "a.md", {{"pmid", "<remove>"}, {"pmcid", QJsonValue::Null},
                                                    {"arxivID", "<remove>"}, {"url", QJsonValue::Null}})})
        << QStringList{"A"};
    QTest::newRow("whole-number version written as a decimal") << manifestJSON({a}, 2.0) << QStringList{"A"};
    QTest::newRow("version as a string") << manifestJSON({a}, "1") << QStringList{};
    QTest::newRow("version not a whole number") << manifestJSON({a}, 1.5) << QStringList{};
    // Source B is valid and comes first, yet the result is empty. One bad source rejects the whole
    // manifest; nothing is read in part.
    QTest::newRow("required key missing in one source")
        << manifestJSON({b, sourceObject("A", "a.md", {{"capturedText", "<remove>"}})}) << QStringList{};
    QTest::newRow("required key null") << manifestJSON({sourceObject("A", "a.md", {{"title", QJsonValue::Null}})})
                                       << QStringList{};
    // An optional field may be absent or null, but if it has a value that must be a string: the
    // number 12 rejects the manifest just as a missing required key does.
    QTest::newRow("optional key of the wrong type") << manifestJSON({sourceObject("A", "a.md", {{"pmid", 12}})})
                                                    << QStringList{};
    QTest::newRow("source that is not an object") << manifestJSON({a, "B"}) << QStringList{};
    // Written by hand from here on, because manifestJSON can produce neither an object without
    // "sources" nor a broken or non-object document.
    QTest::newRow("sources missing") << QByteArray("{\"version\": 1, \"updated\": \"x\"}") << QStringList{};
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << QStringList{};
    QTest::newRow("top level is an array") << QByteArray("[]") << QStringList{};
}

void PendingSourcesTest::readsTheManifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, ids);

    QTemporaryDir vault;
    writeFile(vault.filePath("bibliography-import/manifest.json"), json);
    const PendingBibliographySources read = loadPendingBibliographySources(vault.path());
    QCOMPARE(idsOf(read.sources), ids);
    // The sources within a row have different note names, so the lookup needs one entry per id,
    // and none when the manifest was rejected.
    QCOMPARE(read.byNoteFileName.size(), ids.size());
}

void PendingSourcesTest::looksSourcesUpByNoteFileName()
{
    QTemporaryDir vault;
    // Here the accent is a combining mark after a plain "e"; the lookup below asks with the single
    // character U+00E9. Both spell the same name in Unicode, so they must meet even though their
    // code units differ.
    const QString decomposed = QStringLiteral("Cafe\u0301.md");
    writeFile(vault.filePath("bibliography-import/manifest.json"),
              manifestJSON({sourceObject("A", "note.md", {{"pmid", QJsonValue::Null}}), sourceObject("B", "note.md"),
                            sourceObject("C", decomposed)}));
    const PendingBibliographySources read = loadPendingBibliographySources(vault.path());

    QCOMPARE(idsOf(read.sources), (QStringList{"A", "B", "C"}));
    const PendingBibliographySource first = read.sources.first();
    QCOMPARE(first.temporaryBibKey, QStringLiteral("temporaryBibKey-A"));
    // A null in the JSON arrives as an empty string, so users of the struct need no separate case
    // for it.
    QCOMPARE(first.pmid, QString());
    QCOMPARE(first.capturedText, QStringLiteral("capturedText-A"));
    QCOMPARE(read.sourceForNoteFileName("note.md"), std::optional(first)); // the first of a name
    QCOMPARE(read.sourceForNoteFileName("Note.md"), std::nullopt);          // letter case counts
    QCOMPARE(read.sourceForNoteFileName(" note.md"), std::nullopt);         // no trimming
    QCOMPARE(read.sourceForNoteFileName(QStringLiteral("Caf\u00E9.md"))->id, QStringLiteral("C"));
}

void PendingSourcesTest::missingFolderGivesNothing()
{
    QTemporaryDir vault;
    // A vault without an import folder is an ordinary state: loading returns the default value and
    // does not throw.
    QCOMPARE(loadPendingBibliographySources(vault.path()), PendingBibliographySources{});
    // Inside a coordinated read of the vault, as its callers run it.
    QCOMPARE(coordinatedRead(vault.path(), [](const QString &folder) { return loadPendingBibliographySources(folder); }),
             PendingBibliographySources{});
}

void PendingSourcesTest::encodesWithSortedKeys()
{
    PendingBibliographySource empty;
    empty.id = QStringLiteral("A");
    // Version 7 and the text "now" show that the encoder writes what it is given. It neither
    // resets the version nor puts in a time of its own; that is left to the rewriting functions.
    const QByteArray json = encodePendingBibliographyManifest({7, QStringLiteral("now"), {empty}});
    // A line break followed by four blanks shows that the output is indented.
    QVERIFY(json.contains("\n    "));

    QStringList keys;
    // Collects the key names in the order they appear in the text. Parsing the JSON would not do,
    // as a QJsonObject sorts its keys itself and would hide the order in the file. The colon
    // straight after the closing quote tells a key from a value.
    for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral("\"(\\w+)\":")).globalMatch(QString::fromUtf8(json)))
        keys.append(match.captured(1));
    QStringList sortedSourceKeys = sourceKeys;
    sortedSourceKeys.sort();
    // "sources" sorts before "updated" and "version", and the keys of its single source stand
    // inside it, so they come between the first name and the last two.
    QCOMPARE(keys, (QStringList{"sources"} + sortedSourceKeys + QStringList{"updated", "version"}));
    // Empty fields are written too, and everything reads back.
    const PendingBibliographyImportManifest written{7, QStringLiteral("now"), {empty}};
    QCOMPARE(decodePendingBibliographyManifest(json), std::optional(written));
}

void PendingSourcesTest::rendersEntries_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("entry");

    // The keys must be present for the decoder to accept the source, but an empty value prints no
    // field. A row therefore shows just the fields it fills in.
    const QJsonObject emptyValues = [] {
        QJsonObject object;
        for (const QString &key : sourceKeys)
            object.insert(key, "");
        return object;
    }();
    auto with = [&](const QJsonObject &values) {
        QJsonObject object = emptyValues;
        for (auto it = values.begin(); it != values.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    };

    // Letter case of the kind does not matter. The row also shows the renaming (journalTitle to
    // journal, issue to number) and that an article prints no publisher, while status and
    // capturedText are not printed here either.
    QTest::newRow("article written with a capital A")
        << with({{"sourceKind", "Article"}, {"temporaryBibKey", "tmp-1"}, {"title", "T"}, {"journalTitle", "J"},
                 {"volume", "4"}, {"issue", "2"}, {"pages", "1-9"}, {"publisher", "not shown"}, {"id", "S1"},
                 {"noteFileName", "n.md"}, {"status", "pending"}, {"capturedText", "not shown"}})
        << QStringLiteral("@article{tmp-1,\n  title = {T},\n  journal = {J},\n  volume = {4},\n  number = {2},\n"
                          "  pages = {1-9},\n  duduradiduzaPendingId = {S1},\n  duduradiduzaPendingNote = {n.md}\n}");
    // The kind is not trimmed before it is compared, so " article" is no article and falls back to
    // @book. The journal title is then left out, and the publisher, which the article above
    // dropped, is printed.
    QTest::newRow("kind with a leading blank is a book")
        << with({{"sourceKind", " article"}, {"temporaryBibKey", "k"}, {"journalTitle", "J"}, {"publisher", "P"},
                 {"place", "Basel"}, {"edition", "3"}, {"isbn", "978"}})
        << QStringLiteral("@book{k,\n  publisher = {P},\n  address = {Basel},\n  edition = {3},\n  isbn = {978}\n}");
    // Fixes the order of the fields in a long entry, with containerTitle as booktitle and place as
    // address. The percent sign in the address passes through unchanged.
    QTest::newRow("chapter is a collection entry")
        << with({{"sourceKind", "CHAPTER"}, {"temporaryBibKey", "k"}, {"author", "A"}, {"year", "2001"},
                 {"containerTitle", "Book"}, {"publisher", "P"}, {"place", "Pl"}, {"edition", "2"}, {"volume", "V"},
                 {"issue", "I"}, {"pages", "3"}, {"doi", "10.1/x"}, {"pmid", "11"}, {"pmcid", "PMC2"},
                 {"url", "https://e.org/a%20b"}})
        << QStringLiteral("@incollection{k,\n  author = {A},\n  year = {2001},\n  booktitle = {Book},\n"
                          "  publisher = {P},\n  address = {Pl},\n  edition = {2},\n  volume = {V},\n  number = {I},\n"
                          "  pages = {3},\n  doi = {10.1/x},\n  pmid = {11},\n  pmcid = {PMC2},\n"
                          "  url = {https://e.org/a%20b}\n}");
    // Runs of white space become one blank and the ends are trimmed. The author is Sm{i}th \& Co
    // once C++ has read the literal, and comes out as Sm\{i\}th \\& Co. Backslashes have to be
    // doubled before braces are escaped, or the ones added for the braces would be doubled as
    // well. The key k{x} is printed as it is.
    QTest::newRow("values on one line, backslashes and braces escaped")
        << with({{"temporaryBibKey", "k{x}"}, {"title", "  A\n\tlong\r\n  title  "}, {"author", "Sm{i}th \\& Co"}})
        << QStringLiteral("@book{k{x},\n  title = {A long title},\n  author = {Sm\\{i\\}th \\\\& Co}\n}");
    // With no field to print, the line break after the key and the one before the closing brace
    // meet, which leaves the empty line.
    QTest::newRow("blank arXiv id gives no eprint") << with({{"temporaryBibKey", "k"}, {"arxivID", " \n "}})
                                                    << QStringLiteral("@book{k,\n\n}");
    // The id is trimmed, and both eprint lines come after the pending fields, so they end the
    // entry. The prefix is fixed text that depends on the id being there.
    QTest::newRow("arXiv id gives eprint and prefix")
        << with({{"temporaryBibKey", "k"}, {"arxivID", " 2101.00001 "}, {"id", "S"}})
        << QStringLiteral("@book{k,\n  duduradiduzaPendingId = {S},\n  eprint = {2101.00001},\n"
                          "  archivePrefix = {arXiv}\n}");
    QTest::newRow("everything empty") << emptyValues << QStringLiteral("@book{,\n\n}");
}

void PendingSourcesTest::rendersEntries()
{
    QFETCH(QJsonObject, changes);
    QFETCH(QString, entry);
    // Going through the decoder means the rows are written as JSON objects and also have to be
    // valid manifests. The check that follows protects the access to the first source.
    const std::optional<PendingBibliographyImportManifest> manifest = decodePendingBibliographyManifest(manifestJSON({changes}));
    QVERIFY(manifest);
    QCOMPARE(renderPendingSourceBibTeX(manifest->sources.first()), entry);
}

void PendingSourcesTest::removingTheLastSourceRemovesBothFiles()
{
    QTemporaryDir vault;
    writeFile(vault.filePath("bibliography-import/manifest.json"), manifestJSON({sourceObject("A", "a.md")}));
    writeFile(vault.filePath("bibliography-import/pending-sources.bib"), "@book{x,\n}\n");

    // The id alone decides: "other.md" belongs to no source, yet A is removed. The call runs
    // inside a coordinated write and uses the folder handed to it.
    coordinatedWrite(vault.path(), FileWritingOption::forMerging,
                     [](const QString &folder) { removePendingSource(QStringLiteral("A"), QStringLiteral("other.md"), folder); });
    QVERIFY(!QFileInfo::exists(vault.filePath("bibliography-import/manifest.json")));
    QVERIFY(!QFileInfo::exists(vault.filePath("bibliography-import/pending-sources.bib")));
    // Only the two files go; the folder stays.
    QVERIFY(QFileInfo(vault.filePath("bibliography-import")).isDir());
}

void PendingSourcesTest::removingRewritesManifestThenBibTeX()
{
    QTemporaryDir vault;
    const QString manifestPath = vault.filePath("bibliography-import/manifest.json");
    const QString bibPath = vault.filePath("bibliography-import/pending-sources.bib");
    // The extra key shows that a rewrite is built from the decoded fields: what the decoder
    // ignores is gone from the file afterwards.
    const QJsonObject a = sourceObject("A", "a.md", {{"unknown", "dropped"}});
    writeFile(manifestPath, manifestJSON({a, sourceObject("B", "b.md"), sourceObject("C", "c.md")}, 4));

    // An id of blanks matches by note file name alone.
    removePendingSource(QStringLiteral(" \n"), QStringLiteral("b.md"), vault.path());
    std::optional<PendingBibliographyImportManifest> manifest = decodePendingBibliographyManifest(readBytes(manifestPath));
    QVERIFY(manifest);
    // Of the top-level values the version is carried over, while the time is written in the usual
    // stamp form.
    QCOMPARE(manifest->version, qint64(4));
    QVERIFY(stampPattern.match(manifest->updated).hasMatch());
    QCOMPARE(manifest->sources, (QList{source("A", "a.md"), source("C", "c.md")}));
    QVERIFY(!readBytes(manifestPath).contains("unknown"));
    // An empty line separates two entries, and one line break ends the file.
    QCOMPARE(QString::fromUtf8(readBytes(bibPath)), renderPendingSourceBibTeX(source("A", "a.md")) + "\n\n" +
                                                        renderPendingSourceBibTeX(source("C", "c.md")) + "\n");

    // A trimmed id matches the source's id exactly; letter case counts.
    removePendingSource(QStringLiteral(" c "), QStringLiteral("x.md"), vault.path());
    QCOMPARE(loadPendingBibliographySources(vault.path()).sources.size(), 2);
    removePendingSource(QStringLiteral(" C "), QStringLiteral("x.md"), vault.path());
    QCOMPARE(loadPendingBibliographySources(vault.path()).sources, QList{source("A", "a.md")});

    // Removing what is not there still rewrites both files.
    QFile::remove(bibPath);
    removePendingSource(QStringLiteral("Z"), QStringLiteral("z.md"), vault.path());
    QCOMPARE(loadPendingBibliographySources(vault.path()).sources, QList{source("A", "a.md")});
    QCOMPARE(QString::fromUtf8(readBytes(bibPath)), renderPendingSourceBibTeX(source("A", "a.md")) + "\n");
}

void PendingSourcesTest::rewritesLeaveAnUnreadableManifestAlone()
{
    QTemporaryDir vault;
    const QString manifestPath = vault.filePath("bibliography-import/manifest.json");
    // The version "one" makes the decoder reject the manifest although its source is sound.
    // Rewriting from an empty result would lose that source, so both functions must leave without
    // writing or throwing.
    const QByteArray broken = manifestJSON({sourceObject("A", "a.md")}, "one");
    writeFile(manifestPath, broken);

    removePendingSource(QStringLiteral("A"), QStringLiteral("a.md"), vault.path());
    updatePendingSourceNoteFileName(QStringLiteral("A"), QStringLiteral("a.md"), QStringLiteral("b.md"), vault.path());
    QCOMPARE(readBytes(manifestPath), broken);
    QVERIFY(!QFileInfo::exists(vault.filePath("bibliography-import/pending-sources.bib")));

    QTemporaryDir empty;
    removePendingSource(QStringLiteral("A"), QStringLiteral("a.md"), empty.path());
    // A vault that never had an import folder does not get one from a removal.
    QVERIFY(!QFileInfo::exists(empty.filePath("bibliography-import")));
}

void PendingSourcesTest::updatingFollowsARenamedNote()
{
    QTemporaryDir vault;
    const QString manifestPath = vault.filePath("bibliography-import/manifest.json");
    writeFile(manifestPath, manifestJSON({sourceObject("A", "old.md"), sourceObject("B", "b.md"), sourceObject("C", "old.md")}));

    // A source matches by id or by its old note name: B is found by its id although its note is
    // b.md, A and C by "old.md". So this one call changes three sources.
    updatePendingSourceNoteFileName(QStringLiteral("B"), QStringLiteral("old.md"), QStringLiteral("new.md"), vault.path());
    const std::optional<PendingBibliographyImportManifest> manifest =
        decodePendingBibliographyManifest(readBytes(manifestPath));
    QVERIFY(manifest);
    QCOMPARE(manifest->sources.size(), 3);
    for (const PendingBibliographySource &changed : manifest->sources) {
        QCOMPARE(changed.noteFileName, QStringLiteral("new.md"));
        // One stamp is used for the manifest and the changed sources, so the two are equal, not
        // merely close. The creation time keeps its old value.
        QCOMPARE(changed.updated, manifest->updated);
        QCOMPARE(changed.created, QStringLiteral("created-") + changed.id);
    }
    QVERIFY(stampPattern.match(manifest->updated).hasMatch());
    QVERIFY(readBytes(vault.filePath("bibliography-import/pending-sources.bib")).contains("duduradiduzaPendingNote = {new.md}"));
}

void PendingSourcesTest::updatingWithoutChangeWritesNothing()
{
    QTemporaryDir vault;
    const QString manifestPath = vault.filePath("bibliography-import/manifest.json");
    const QByteArray original = manifestJSON({sourceObject("A", "a.md")});
    writeFile(manifestPath, original);

    updatePendingSourceNoteFileName(QStringLiteral("Z"), QStringLiteral("z.md"), QStringLiteral("y.md"), vault.path());
    // Comparing bytes is stricter than comparing sources, because a rewrite would also change the
    // time stamp.
    QCOMPARE(readBytes(manifestPath), original);
    QVERIFY(!QFileInfo::exists(vault.filePath("bibliography-import/pending-sources.bib")));

    // Equal names return before anything is read.
    QTemporaryDir empty;
    updatePendingSourceNoteFileName(QStringLiteral("A"), QStringLiteral("a.md"), QStringLiteral("a.md"), empty.path());
    QVERIFY(QDir(empty.path()).isEmpty());
}

void PendingSourcesTest::failedBibTeXWriteLeavesTheNewManifest()
{
    QTemporaryDir vault;
    const QString manifestPath = vault.filePath("bibliography-import/manifest.json");
    writeFile(manifestPath, manifestJSON({sourceObject("A", "a.md"), sourceObject("B", "b.md")}));
    // A folder with something in it stands where the BibTeX file should go, so the file cannot be
    // written or moved into place.
    QVERIFY(QDir().mkpath(vault.filePath("bibliography-import/pending-sources.bib/in-the-way")));

    QVERIFY_THROWS_EXCEPTION(FileError, removePendingSource(QStringLiteral("A"), QString(), vault.path()));
    // The error reaches the caller, but the manifest is already written and is not rolled back: A
    // is gone and B remains.
    QCOMPARE(loadPendingBibliographySources(vault.path()).sources, QList{source("B", "b.md")});
}

// No window or widget is needed, so a QCoreApplication is enough. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(PendingSourcesTest)
#include "tst_pending_sources.moc"
