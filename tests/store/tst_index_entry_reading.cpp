/*
 * Checks how index entry files on disk become entries with an id, a title, metadata and links, and
 * how a written entry reads back. A test puts raw bytes into a temporary folder, calls a reading
 * function on the path and compares the entry it returns. init swaps in a fresh folder before each
 * test and data row, so no files carry over. Reading a single file throws on bad bytes, while
 * loading a whole Index passes over such a file.
 */
#include "platform/FileCoordinator.h"
#include "platform/Utf8File.h"
#include "store/IndexEntryFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

using Metadata = QHash<QString, QString>;
using Links = QList<IndexEntryLink>;

// Makes missing parent folders too, so tests can name nested paths directly. A failed check
// returns from this helper only, but the running test is still marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A marker instead of empty bytes, so a missing file can't compare equal to an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

QStringList titles(const QList<IndexEntry> &entries)
{
    QStringList result;
    for (const IndexEntry &entry : entries)
        result.append(entry.title);
    return result;
}

const QByteArray habitFile = ":INDEX:\n:id: 0F0E2D9C-8A51-4F4B-9C21-6E7A2B1D3C44\n:created: 2025-03-04T09:15:00Z\n"
                             ":updated: 2025-03-04T09:15:00Z\n:END:\n\n# Habit\n\n"
                             "- [[4a | Title of Zettel 4a]]\n- [[12 | Title of Zettel 12]]";

} // namespace

class IndexEntryReadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        m_temp.emplace();
        QVERIFY(m_temp->isValid());
    }

    void writtenFileReadsBackAndRewritesByteForByte();
    void lenientReading_data();
    void lenientReading();
    void displayURLIsRecorded();
    void unreadableFileIsAReadError();
    void loadingTheIndex();
    void loadingWithoutIndexFolderIsEmpty();

private:
    std::optional<QTemporaryDir> m_temp;
};

void IndexEntryReadingTest::writtenFileReadsBackAndRewritesByteForByte()
{
    const QString path = m_temp->filePath("vault/index/habit.md");
    writeFile(path, habitFile);
    const IndexEntry entry = readIndexEntry(path);
    QCOMPARE(entry.id, QStringLiteral("0F0E2D9C-8A51-4F4B-9C21-6E7A2B1D3C44"));
    QCOMPARE(entry.title, QStringLiteral("Habit"));
    QCOMPARE(entry.metadata.size(), 3);
    QCOMPARE(entry.links, (Links{{"4a", "Title of Zettel 4a"}, {"12", "Title of Zettel 12"}}));
    QCOMPARE(entry.fileURL, path);

    // The metadata is a hash without an order of its own, so the bytes match only if the writer
    // puts id, created and updated in a fixed order.
    renderIndexEntryDocument(entry.title, entry.metadata, entry.links, path);
    QCOMPARE(fileBytes(path), habitFile);

    // A link written with an empty title reads back with its address.
    renderIndexEntryDocument("T", {}, {{"4a", ""}}, path);
    QCOMPARE(readIndexEntry(path).links, (Links{{"4a", "4a"}}));
}

void IndexEntryReadingTest::lenientReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<Links>("links");

    // Links count before the heading too, and several may share a line. With no title, or a blank
    // one as in the link to 6, the address serves as title.
    QTest::newRow("no drawer: links anywhere in the body")
        << "Intro [[4a]] text\n# Term\n\n* [[5 | Five]] and [[6 |  ]]"
        << "term-file" << "Term" << Metadata{} << Links{{"4a", "4a"}, {"5", "Five"}, {"6", "6"}};
    QTest::newRow("id trimmed")
        << ":INDEX:\n:id:   X  \n:END:\n# T" << "X" << "T" << Metadata{{"id", "X"}} << Links{};
    // The file name stands in for the id only when the key is absent; a key with an empty value is
    // kept.
    QTest::newRow("empty id stays empty")
        << ":INDEX:\n:id:\n:END:\n# T" << "" << "T" << Metadata{{"id", ""}} << Links{};
    // The header line may differ in case and have spaces around it, but keys are compared exactly,
    // so the id falls back to term-file.
    QTest::newRow("header any case, Id is not id")
        << " :index: \n:Id: Y\n:END:\n# T" << "term-file" << "T" << Metadata{{"Id", "Y"}} << Links{};
    QTest::newRow("first heading wins; #word is no heading")
        << ":INDEX:\n:END:\n#word\n# First \n# Second" << "term-file" << "First" << Metadata{} << Links{};
    QTest::newRow("no heading: title from the file name")
        << ":INDEX:\n:END:\n\n- [[4a | A]]" << "term-file" << "term-file" << Metadata{} << Links{{"4a", "A"}};
    QTest::newRow("same Zettel twice gives two links")
        << "# T\n- [[4a | A]]\n- [[4a | A]]" << "term-file" << "T" << Metadata{} << Links{{"4a", "A"}, {"4a", "A"}};
    // Without an end line the rest of the file belongs to the drawer. The id is still found, but
    // the heading and link are not, so the title comes from the file name.
    QTest::newRow("drawer never closed: empty body")
        << ":INDEX:\n:id: Z\n# T\n- [[4a | A]]" << "Z" << "term-file" << Metadata{{"id", "Z"}}
        << Links{};
}

void IndexEntryReadingTest::lenientReading()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(Metadata, metadata);
    QFETCH(Links, links);

    const QString path = m_temp->filePath("term-file.md");
    writeFile(path, text.toUtf8());
    const IndexEntry entry = parseIndexEntryFile(path);
    QCOMPARE(entry.title, title);
    QCOMPARE(entry.id, id);
    QCOMPARE(entry.metadata, metadata);
    QCOMPARE(entry.links, links);
}

void IndexEntryReadingTest::displayURLIsRecorded()
{
    const QString path = m_temp->filePath("a.md");
    writeFile(path, "# A");
    // The second argument is only recorded as fileURL; the bytes still come from path.
    QCOMPARE(parseIndexEntryFile(path, QStringLiteral("/vault/index/a.md")).fileURL, QStringLiteral("/vault/index/a.md"));
    QCOMPARE(parseIndexEntryFile(path).fileURL, path);
}

void IndexEntryReadingTest::unreadableFileIsAReadError()
{
    const QString path = m_temp->filePath("bad.md");
    // The byte FF can't occur in UTF-8, so decoding has to fail rather than yield a replacement
    // character.
    writeFile(path, "# Bad \xFF");
    QVERIFY_THROWS_EXCEPTION(FileReadError, parseIndexEntryFile(path));
    QVERIFY_THROWS_EXCEPTION(FileReadError, readIndexEntry(m_temp->filePath("missing.md")));
}

void IndexEntryReadingTest::loadingTheIndex()
{
    const QString vault = m_temp->filePath("vault");
    writeFile(vault + "/index/zettel-10.md", "# Zettel 10");
    writeFile(vault + "/index/a/zettel-9.md", "# Zettel 9");
    writeFile(vault + "/index/alpha.MD", "# alpha");
    writeFile(vault + "/index/bad.md", "# Bad \xC3");
    writeFile(vault + "/index/trash/old.md", "# Old");
    writeFile(vault + "/index/.hidden.md", "# Hidden");
    writeFile(vault + "/index/notes.txt", "# Text");
    writeFile(vault + "/cards/4a.md", "# Card");
    const QList<IndexEntry> entries = readIndexEntries(vault);
    // Subfolders are searched and .MD counts as .md, while the undecodable file, the trash folder,
    // the hidden file and the text file are left out. Numbers sort by value, so 9 precedes 10
    // although plain text order would reverse them.
    QCOMPARE(titles(entries), (QStringList{"alpha", "Zettel 9", "Zettel 10"}));
    QCOMPARE(entries.at(1).fileURL, vault + "/index/a/zettel-9.md");
}

void IndexEntryReadingTest::loadingWithoutIndexFolderIsEmpty()
{
    QVERIFY(loadIndexEntries(m_temp->path()).isEmpty());
    // A file named "index" is no Index folder either.
    writeFile(m_temp->filePath("index"), "# x");
    QVERIFY(loadIndexEntries(m_temp->path()).isEmpty());
}

QTEST_GUILESS_MAIN(IndexEntryReadingTest)
#include "tst_index_entry_reading.moc"
