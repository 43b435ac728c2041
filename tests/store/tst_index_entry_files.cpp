/*
 * Renders index entries as Markdown files, names them, orders their links and clears up after
 * interrupted rewrites. The pure text functions are compared with exact strings. The file tests
 * replace the coordinator for a limited scope, to make a write fail or stop halfway, and then
 * check that the old entry is intact. Removing leftovers is the job of the next index load, not of
 * the write, so that test goes through loadWorkingVaultIndex as well.
 */
#include "platform/FileCoordinator.h"
#include "platform/FileError.h"
#include "index/VaultIndexLoading.h"
#include "store/IndexEntryFiles.h"
#include "store/SingleLineText.h"
#include "support/FaultyFileCoordinator.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace sarvinel;

namespace {

// Returns a marker text instead of failing, so a missing file shows up as a readable difference in
// the caller's QCOMPARE.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Makes an empty file; its folder must exist already. A failing QVERIFY leaves just this helper,
// so the calling test runs on, although it is marked as failed.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

using Metadata = QHash<QString, QString>;
using Links = QList<IndexEntryLink>;

} // namespace

class IndexEntryFilesTest : public QObject {
    Q_OBJECT

private slots:
    // The expected order of drawer keys is that of US English. Fixing the default locale keeps the
    // machine's own settings from changing the result.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        // Runs before every test and every data row. Filling the optional again destroys the
        // previous QTemporaryDir, which deletes its folder, so no files carry over.
        m_temp.emplace();
        QVERIFY(m_temp->isValid());
    }

    void documentText_data();
    void documentText();
    void renderWritesAtomicallyAndKeepsOldFileOnFailure();
    void killedRewriteLeavesNothingAfterNextLoad();
    void uniqueFileNames();
    void linkOrder();
    void singleLineTextCollapsesOnlyRunsWithLineEnds_data();
    void singleLineTextCollapsesOnlyRunsWithLineEnds();

private:
    std::optional<QTemporaryDir> m_temp;
};

void IndexEntryFilesTest::documentText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<Links>("links");
    QTest::addColumn<QString>("expected");

    QTest::newRow("term with two Zettels")
        << "Habit"
        << Metadata{{"id", "0F0E2D9C-8A51-4F4B-9C21-6E7A2B1D3C44"},
                    {"created", "2025-03-04T09:15:00Z"},
                    {"updated", "2025-03-04T09:15:00Z"}}
        << Links{{"4a", "Title of Zettel 4a"}, {"12", "Title of Zettel 12"}}
        << ":INDEX:\n:id: 0F0E2D9C-8A51-4F4B-9C21-6E7A2B1D3C44\n:created: 2025-03-04T09:15:00Z\n"
           ":updated: 2025-03-04T09:15:00Z\n:END:\n\n# Habit\n\n"
           "- [[4a | Title of Zettel 4a]]\n- [[12 | Title of Zettel 12]]";
    // Without metadata an empty line remains between :INDEX: and :END:.
    QTest::newRow("no metadata, no links")
        << "Habit" << Metadata{} << Links{} << ":INDEX:\n\n:END:\n\n# Habit\n\n";
    // The key id leads and updated follows, though updated was given first. ID is not the fixed
    // key id, as the name must match exactly, so it is sorted with the rest without regard to
    // case. Numbers in keys count by value, which puts key9 before key10.
    QTest::newRow("fixed keys first, by exact name, then standard order")
        << "T" << Metadata{{"updated", "u"}, {"alpha", "a"}, {"id", "i"}, {"Zeta", "z"}, {"ID", "I"}, {"key10", "10"}, {"key9", "9"}}
        << Links{}
        << ":INDEX:\n:id: i\n:updated: u\n:alpha: a\n:ID: I\n:key9: 9\n:key10: 10\n:Zeta: z\n:END:\n\n# T\n\n";
    // Brackets and bars have a meaning inside a link, so a closing bracket is dropped and a bar
    // becomes a dash: "A|B]" is written as "A-B" and the address "4]a" as "4a". An empty title
    // still leaves a complete link.
    QTest::newRow("brackets and bars in links")
        << "T" << Metadata{} << Links{{"4]a", "A|B]"}, {"5", ""}}
        << ":INDEX:\n\n:END:\n\n# T\n\n- [[4a | A-B]]\n- [[5 | ]]";
    // The heading is no link, so brackets and bars stay. The title's two leading blanks follow the
    // one after the hash sign, which makes three.
    QTest::newRow("title written unchanged")
        << "  Caf\u00E9 [x] | y" << Metadata{} << Links{} << ":INDEX:\n\n:END:\n\n#   Caf\u00E9 [x] | y\n\n";
    // Line breaks must not end a drawer line, the heading or a link line:
    // ":type: zettel" on a line of its own would become a drawer key.
    QTest::newRow("line breaks in written values")
        << "Long\r\n  term" << Metadata{{"note", "a\n:type: zettel"}}
        << Links{{"4a", "Title\u2028 on two lines"}}
        << ":INDEX:\n:note: a :type: zettel\n:END:\n\n# Long term\n\n- [[4a | Title on two lines]]";
}

void IndexEntryFilesTest::documentText()
{
    QFETCH(QString, title);
    QFETCH(Metadata, metadata);
    QFETCH(Links, links);
    QFETCH(QString, expected);
    QCOMPARE(indexEntryDocumentText(title, metadata, links), expected);
}

void IndexEntryFilesTest::renderWritesAtomicallyAndKeepsOldFileOnFailure()
{
    const QString path = m_temp->filePath("habit.md");
    renderIndexEntryDocument("Caf\u00E9", {}, {{"4a", "A"}}, path);
    // Compared as bytes to fix the encoding: the accented letter has to be written in UTF-8 as C3
    // A9.
    QCOMPARE(fileBytes(path), QByteArray(":INDEX:\n\n:END:\n\n# Caf\xC3\xA9\n\n- [[4a | A]]"));

    {
        testing::FaultyFileCoordinator coordinator(testing::FaultyFileCoordinator::Fault::failWithoutAccess);
        const ScopedFileCoordinator scope(coordinator);
        QVERIFY_THROWS_EXCEPTION(FileError, renderIndexEntryDocument("Other", {}, {}, path));
    }
    // A missing folder is an error as well; the writer does not create it.
    QVERIFY_THROWS_EXCEPTION(FileError, renderIndexEntryDocument("Other", {}, {}, m_temp->filePath("missing/x.md")));
    QCOMPARE(fileBytes(path), QByteArray(":INDEX:\n\n:END:\n\n# Caf\xC3\xA9\n\n- [[4a | A]]"));
}

void IndexEntryFilesTest::killedRewriteLeavesNothingAfterNextLoad()
{
    const QString index = m_temp->filePath("index");
    QVERIFY(QDir().mkpath(index + "/people"));
    QVERIFY(QDir().mkpath(m_temp->filePath("cards")));
    const QString entry = index + "/habit.md";
    renderIndexEntryDocument("Habit", {}, {}, entry);
    const QByteArray written = fileBytes(entry);

    // Killed before the new text took the entry's name: nothing of it is left.
    {
        testing::FaultyFileCoordinator coordinator(testing::FaultyFileCoordinator::Fault::crashBetweenSteps);
        const ScopedFileCoordinator scope(coordinator);
        QVERIFY_THROWS_EXCEPTION(testing::FaultyFileCoordinator::SimulatedCrash,
                                 renderIndexEntryDocument("Other", {}, {}, entry));
    }
    QCOMPARE(fileBytes(entry), written);
    // The filter includes hidden files because the temporary names of a rewrite start with a dot
    // and would otherwise be missed.
    QCOMPARE(QDir(index).entryList(QDir::Files | QDir::Hidden), QStringList{"habit.md"});

    // Killed after naming it beside the entry (process 999999999 cannot
    // exist): the next load removes it, and only what such a rewrite names.
    const QString own = QString::number(::getpid());
    const QStringList abandoned{".habit.md.999999999-Ab12Cd.replacing", "people/.ada.md.999999999-xY34zW.replacing"};
    // Each name misses one part of the pattern or belongs to a live process: the second and third
    // lack the leading dot and the .replacing end, the last one has no process number.
    const QStringList kept{".habit.md." + own + "-Ab12Cd.replacing", "habit.md.Ab12Cd", "habit.md.backup",
                           "people/.ada.md.replacing"};
    for (const QString &name : abandoned + kept)
        touch(index + '/' + name);
    const VaultIndex loaded = loadWorkingVaultIndex(m_temp->path());
    // One entry means that habit.md was loaded and none of the similar names beside it was taken
    // for an entry.
    QCOMPARE(loaded.indexEntries().size(), 1);
    for (const QString &name : abandoned)
        QVERIFY2(!QFileInfo::exists(index + '/' + name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(index + '/' + name), qPrintable(name));
}

void IndexEntryFilesTest::uniqueFileNames()
{
    const QString folder = m_temp->path();
    QCOMPARE(uniqueIndexEntryFileURL("Habit", folder), folder + "/habit.md");
    // The function only proposes a name and creates no file, so the taken names have to be put
    // there by hand. With habit.md and habit-2.md in place, 3 is the first free number.
    touch(folder + "/habit.md");
    touch(folder + "/habit-2.md");
    QCOMPARE(uniqueIndexEntryFileURL("Habit", folder), folder + "/habit-3.md");
    // Nothing in this title can be used in a file name, so a fixed word stands in.
    QCOMPARE(uniqueIndexEntryFileURL("  !!  ", folder), folder + "/untitled.md");
}

void IndexEntryFilesTest::linkOrder()
{
    // Addresses are compared part by part with numbers by value, so 9 comes before 10, and 4
    // before its descendant 4a1. The two links to 4a1 are given in reverse, to show that titles
    // decide between equal addresses.
    Links links{{"4a1", "B"}, {"4", "Z"}, {"4a1", "A"}, {"10", "T"}, {"4b", "T"}, {"9", "T"}};
    sortIndexEntryLinks(links);
    QCOMPARE(links, (Links{{"4", "Z"}, {"4a1", "A"}, {"4a1", "B"}, {"4b", "T"}, {"9", "T"}, {"10", "T"}}));
    QVERIFY(indexEntryLinkPrecedes({"4a1", "A"}, {"4a1", "B"}));
    QVERIFY(!indexEntryLinkPrecedes({"4a1", "B"}, {"4a1", "A"}));
    // The address outweighs the title: Z at 9 still comes before A at 10.
    QVERIFY(indexEntryLinkPrecedes({"9", "Z"}, {"10", "A"}));
}

void IndexEntryFilesTest::singleLineTextCollapsesOnlyRunsWithLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks stay") << "a \t b" << "a \t b";
    // Blanks next to a line end belong to the same run, so blank, CR, LF and blank together shrink
    // to one blank. In the row before there is no line end, and the tab and blanks stay.
    QTest::newRow("CR LF with blanks") << "a \r\n b" << "a b";
    QTest::newRow("NEL and separators") << "a\u0085b\u2029c" << "a b c";
    // Line ends at the edges become blanks too and are not trimmed away; a caller that wants a
    // trimmed title has to do that itself.
    QTest::newRow("at the ends") << "\na\n" << " a ";
}

void IndexEntryFilesTest::singleLineTextCollapsesOnlyRunsWithLineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(singleLineText(text), expected);
}

QTEST_GUILESS_MAIN(IndexEntryFilesTest)
#include "tst_index_entry_files.moc"
