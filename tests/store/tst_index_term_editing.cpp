/*
 * Checks the edits made to index entry files: adding a Zettel to a term, removing one, and
 * refreshing the titles shown in links. A test writes entry files into a vault in a temporary
 * folder, runs an edit with a fixed time, and compares the text left on disk, the returned entry
 * or the contents of the Trash. init has to run before an edit, because it makes the vault and
 * points the user's data folder into the temporary one. Two tests change a file between reading
 * and editing it, since an edit must work from what is on disk at that moment.
 */
#include "model/CardKinds.h"
#include "platform/FileCoordinator.h"
#include "platform/FileError.h"
#include "store/IndexEntryFiles.h"
#include "store/IndexEntryStoreError.h"
#include "store/IndexTermEditing.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

using Links = QList<IndexEntryLink>;

// Edits take their time as an argument, so the expected texts can hold exact stamps: this one is
// written as 2025-03-04T09:15:00Z and the next as 2025-03-05T10:00:30Z.
const QDateTime created = QDateTime(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC);
const QDateTime later = QDateTime(QDate(2025, 3, 5), QTime(10, 0, 30), Qt::UTC);

// Builds the card in memory only. The path in id names no file that these tests create; the edits
// are checked with the address and title alone.
ZettelCard zettel(const QString &zettelID, const QString &title)
{
    ZettelCard card;
    card.id = "/vault/cards/" + zettelID + ".md";
    card.zettelID = zettelID;
    card.title = title;
    return card;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return QString::fromUtf8(file.readAll());
}

const QRegularExpression upperUUID("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

} // namespace

class IndexTermEditingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void blankInputFailsBeforeAnyFileAccess();
    void addingANewTermMakesItsFile();
    void addingToAnExistingTermRewritesItsFile();
    void anIndexThatCannotBeReadFailsTheEdit();
    void addingMatchesFoldedTitlesAndGivesAnIdWhenMissing();
    void addressesMatchIgnoringCase();
    void removingTheLastEntryPointDiscardsTheFile();
    void removingAnUnlinkedZettelStillRewrites();
    void anotherProgramsChangeToAnEntryStays_data();
    void anotherProgramsChangeToAnEntryStays();
    void anEntryWhoseDrawerNeverClosesIsLeftAsItIs_data();
    void anEntryWhoseDrawerNeverClosesIsLeftAsItIs();
    void refreshingTitles();
    void refreshingWritesNothingWithoutChange();

private:
    // Joined with plain slashes because some tests compare the result directly with the fileURL of
    // a returned entry.
    QString indexFile(const QString &name) const { return m_vault + "/index/" + name; }

    std::optional<QTemporaryDir> m_temp;
    QString m_vault;
};

void IndexTermEditingTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void IndexTermEditingTest::init()
{
    m_temp.emplace();
    QVERIFY(m_temp->isValid());
    m_vault = m_temp->filePath("vault");
    // Only the vault itself is made, not its index folder, so the test for blank input can tell
    // whether an edit created that folder.
    QVERIFY(QDir().mkpath(m_vault));
    // Discarded entries go to a Trash inside the test's folder.
    QVERIFY(QDir().mkpath(m_temp->filePath("home/.local/share")));
    // The environment belongs to the whole process and the temporary folder changes with each
    // test, so both variables are set anew every time. Left alone, they would name a folder that
    // is already deleted.
    qputenv("HOME", QFile::encodeName(m_temp->filePath("home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_temp->filePath("home/.local/share")));
}

void IndexTermEditingTest::blankInputFailsBeforeAnyFileAccess()
{
    using Case = IndexEntryStoreError::Case;
    // Runs the call and gives the case of the error thrown, or nullopt when nothing is thrown, so
    // a missing error shows up as a failed comparison. Errors of other types pass through.
    const auto caseOf = [](auto &&call) {
        try {
            call();
        } catch (const IndexEntryStoreError &error) {
            return std::optional(error.errorCase());
        }
        return std::optional<Case>();
    };
    QCOMPARE(caseOf([&] { addZettelToIndexTerm(" \n\t", zettel("4a", "A"), m_vault, created); }), Case::emptyTerm);
    QCOMPARE(caseOf([&] { addZettelToIndexTerm("Habit", zettel(" ", "A"), m_vault, created); }), Case::emptyCardID);
    QCOMPARE(caseOf([&] { refreshIndexEntryLinkTitles("\n", "New", m_vault, std::nullopt, created); }),
             Case::emptyCardID);
    QVERIFY(!QFileInfo::exists(m_vault + "/index"));
}

void IndexTermEditingTest::addingANewTermMakesItsFile()
{
    writeFile(indexFile("habit.md"), "# Routine"); // the slug's name is taken by another term
    // Term and address are trimmed, and the line break inside the title becomes a space. A raw
    // line break would split the link over two lines in the file.
    const IndexEntry entry = addZettelToIndexTerm("  Habit \n", zettel(" 4a ", "Title\nof 4a"), m_vault, created);

    const QString path = indexFile("habit-2.md");
    const QString text = fileText(path);
    // The new id is random, so it is captured loosely here as 36 characters and checked below for
    // its grouping. Both stamps are equal because a new entry gets the same time for created and
    // updated.
    const QRegularExpression shape(
        "^:INDEX:\n:id: ([0-9A-F-]{36})\n:created: 2025-03-04T09:15:00Z\n:updated: 2025-03-04T09:15:00Z\n:END:\n\n"
        "# Habit\n\n- \\[\\[4a \\| Title of 4a\\]\\]$");
    const QRegularExpressionMatch match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QVERIFY(upperUUID.match(match.captured(1)).hasMatch());

    // The returned entry must equal a fresh reading of the file, so callers can use it without
    // loading the entry again.
    QCOMPARE(entry, parseIndexEntryFile(path));
    QCOMPARE(entry.id, match.captured(1));
    QCOMPARE(entry.title, QStringLiteral("Habit"));
    QCOMPARE(entry.links, (Links{{"4a", "Title of 4a"}}));
}

void IndexTermEditingTest::addingToAnExistingTermRewritesItsFile()
{
    writeFile(indexFile("habit.md"),
              ":INDEX:\n:id: ID-1\n:created: 2020-01-01T00:00:00Z\n:updated: 2020-01-01T00:00:00Z\n:source: x\n:END:\n\n"
              "# Habit\n\nSome words that a rewrite drops.\n- [[12 | Twelve]]\n- [[4a | Old title]]");
    // The term matches despite its case, and the heading takes the spelling just given. The link
    // to 4a is replaced, not doubled, while id, created and the unknown key source survive; only
    // updated moves to the new time.
    const IndexEntry entry = addZettelToIndexTerm("habit", zettel("4a", "New title"), m_vault, later);
    QCOMPARE(fileText(indexFile("habit.md")),
             ":INDEX:\n:id: ID-1\n:created: 2020-01-01T00:00:00Z\n:updated: 2025-03-05T10:00:30Z\n:source: x\n:END:\n\n"
             "# habit\n\n- [[4a | New title]]\n- [[12 | Twelve]]");
    QCOMPARE(entry.fileURL, indexFile("habit.md"));
    QCOMPARE(QDir(m_vault + "/index").entryList(QDir::Files), QStringList{"habit.md"});
}

// Fails the coordinated reads of one folder; everything else goes through.
class FolderReadFailure final : public FileCoordinator {
public:
    explicit FolderReadFailure(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // Returns the error without running access, so the caller's work is never done. Paths are
    // compared whole: a read claim on a file inside the folder still goes through, as does a write
    // claim on the folder itself.
    std::optional<FileError> coordinate(const QList<FileClaim> &claims, const std::function<void()> &access) override
    {
        for (const FileClaim &claim : claims) {
            if (!claim.writing && claim.path == m_folder)
                return FileError(FileError::Code::fileLocking, QStringLiteral("The file couldn\u2019t be locked."));
        }
        return FileCoordinator::shared().coordinate(claims, access);
    }

private:
    QString m_folder;
};

void IndexTermEditingTest::anIndexThatCannotBeReadFailsTheEdit()
{
    // Taken as empty, the Index would get a second file for a term it has.
    writeFile(indexFile("habit.md"), "# Habit\n\n- [[12 | Twelve]]");
    // Names the vault, not its index folder, so the test relies on the edits claiming a read of
    // exactly this path when they load the Index.
    FolderReadFailure failure(m_vault);
    // Declared after failure, so it is destroyed first and the replacement never outlives the
    // object it refers to.
    const ScopedFileCoordinator scope(failure);
    QVERIFY_THROWS_EXCEPTION(FileError, addZettelToIndexTerm("Habit", zettel("4a", "Four A"), m_vault, later));
    QVERIFY_THROWS_EXCEPTION(FileError, refreshIndexEntryLinkTitles("12", "New", m_vault, std::nullopt, later));
    QCOMPARE(QDir(m_vault + "/index").entryList(QDir::Files), QStringList{"habit.md"});
    QCOMPARE(fileText(indexFile("habit.md")), QStringLiteral("# Habit\n\n- [[12 | Twelve]]"));
}

void IndexTermEditingTest::addingMatchesFoldedTitlesAndGivesAnIdWhenMissing()
{
    writeFile(indexFile("cafe.md"), "# cafe\n\n- [[5 | Five]]");
    // The accented term finds the entry titled cafe because titles are compared folded. The
    // heading takes the new spelling, but the file keeps its name.
    const IndexEntry entry = addZettelToIndexTerm("Caf\u00E9", zettel("4", "Four"), m_vault, created);
    QCOMPARE(entry.fileURL, indexFile("cafe.md"));
    QCOMPARE(entry.title, QStringLiteral("Caf\u00E9"));
    QCOMPARE(entry.links, (Links{{"4", "Four"}, {"5", "Five"}}));
    // Without an id the entry was known by its file name; now it has a UUID.
    QVERIFY(upperUUID.match(entry.id).hasMatch());
    QCOMPARE(entry.metadata.value("created"), QStringLiteral("2025-03-04T09:15:00Z"));
}

void IndexTermEditingTest::addressesMatchIgnoringCase()
{
    writeFile(indexFile("t.md"), ":INDEX:\n:id: T\n:END:\n\n# T\n\n- [[4A | Old]]\n- [[5 | Five]]");
    // The stored 4A and the given 4a are one address, so the link is replaced and takes the new
    // spelling. The refresh below is called with 4A and changes the title only, leaving 4a as
    // written.
    IndexEntry entry = addZettelToIndexTerm("T", zettel("4a", "Added"), m_vault, created);
    QCOMPARE(entry.links, (Links{{"4a", "Added"}, {"5", "Five"}}));

    refreshIndexEntryLinkTitles("4A", "Renamed", m_vault, std::nullopt, created);
    entry = readIndexEntry(indexFile("t.md"));
    QCOMPARE(entry.links, (Links{{"4a", "Renamed"}, {"5", "Five"}}));

    const std::optional<IndexEntry> rest = removeZettelFromIndexTerm(zettel("4A", "x"), entry, created);
    QVERIFY(rest);
    QCOMPARE(rest->links, (Links{{"5", "Five"}}));
}

void IndexTermEditingTest::removingTheLastEntryPointDiscardsTheFile()
{
    const QString trash = m_temp->filePath("home/.local/share/Trash/files/");
    writeFile(indexFile("habit.md"), ":INDEX:\n:id: H\n:END:\n\n# Habit\n\n- [[4a | A]]");
    // An entry that has no links to begin with is discarded as well: what counts is that none are
    // left, not that one was removed.
    writeFile(indexFile("empty.md"), ":INDEX:\n:id: E\n:END:\n\n# Empty\n\n");
    for (const QString name : {"habit.md", "empty.md"}) {
        const IndexEntry entry = readIndexEntry(indexFile(name));
        // nullopt tells the caller that the entry is gone. The file has to turn up in the Trash
        // under its own name, which a plain deletion would not achieve.
        QCOMPARE(removeZettelFromIndexTerm(zettel("4a", "A"), entry, later), std::nullopt);
        QVERIFY(!QFileInfo::exists(indexFile(name)));
        QVERIFY2(QFileInfo::exists(trash + name), qPrintable(name));
    }
}

void IndexTermEditingTest::removingAnUnlinkedZettelStillRewrites()
{
    writeFile(indexFile("habit.md"), ":INDEX:\n:id: H\n:END:\n\n# Habit\n\n- [[12 | B]]\n- [[4a | A]]");
    const IndexEntry entry = readIndexEntry(indexFile("habit.md"));
    // Nothing links to 7, yet the file is written again: it gains an updated stamp and its links
    // change order, with 4a now ahead of 12. No created line is added.
    const std::optional<IndexEntry> written = removeZettelFromIndexTerm(zettel("7", "x"), entry, later);
    QCOMPARE(fileText(indexFile("habit.md")),
             ":INDEX:\n:id: H\n:updated: 2025-03-05T10:00:30Z\n:END:\n\n# Habit\n\n- [[4a | A]]\n- [[12 | B]]");
    QVERIFY(written);
    QCOMPARE(written->links, (Links{{"4a", "A"}, {"12", "B"}}));
}

void IndexTermEditingTest::anotherProgramsChangeToAnEntryStays_data()
{
    QTest::addColumn<bool>("removing");
    QTest::addColumn<QByteArray>("changedElsewhere");
    QTest::addColumn<QString>("expected"); // empty: no file

    // Compared with the copy read earlier, this text has one more link and one more key. Both must
    // survive the edit.
    const QByteArray added = ":INDEX:\n:id: H\n:source: sync\n:END:\n\n# Habit\n\n- [[4a | A]]\n- [[9 | Nine]]";
    QTest::newRow("removal keeps a link added since") << true << added
        << ":INDEX:\n:id: H\n:updated: 2025-03-05T10:00:30Z\n:source: sync\n:END:\n\n# Habit\n\n- [[9 | Nine]]";
    QTest::newRow("retitle keeps a link added since") << false << added
        << ":INDEX:\n:id: H\n:updated: 2025-03-05T10:00:30Z\n:source: sync\n:END:\n\n# Habit\n\n"
           "- [[4a | New A]]\n- [[9 | Nine]]";
    // Empty bytes stand for a file deleted elsewhere. The edit must not bring it back from the
    // older copy.
    QTest::newRow("removal leaves a deleted term deleted") << true << QByteArray() << QString();
    QTest::newRow("retitle leaves a deleted term deleted") << false << QByteArray() << QString();
}

void IndexTermEditingTest::anotherProgramsChangeToAnEntryStays()
{
    QFETCH(bool, removing);
    QFETCH(QByteArray, changedElsewhere);
    QFETCH(QString, expected);
    const QString path = indexFile("habit.md");
    writeFile(path, ":INDEX:\n:id: H\n:END:\n\n# Habit\n\n- [[4a | A]]");
    // The window's copy, read before a sync service changed or removed the file.
    const IndexEntry read = readIndexEntry(path);
    if (changedElsewhere.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        writeFile(path, changedElsewhere);

    // The copy passed in is out of date on purpose. It lists only 4a, so a removal worked out from
    // it would leave no links and discard the file, losing the link to 9.
    if (removing)
        removeZettelFromIndexTerm(zettel("4a", "A"), read, later);
    else
        refreshIndexEntryLinkTitles("4a", "New A", m_vault, QList<IndexEntry>{read}, later);
    if (expected.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
        // Shows that the file went by the deletion above and not through a discard. The check also
        // holds when no Trash folder was ever made.
        QVERIFY(QDir(m_temp->filePath("home/.local/share/Trash/files")).isEmpty());
    } else {
        QCOMPARE(fileText(path), expected);
    }
}

void IndexTermEditingTest::anEntryWhoseDrawerNeverClosesIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("removing");
    QTest::newRow("adding to the term") << false;
    QTest::newRow("removing an entry point") << true;
}

void IndexTermEditingTest::anEntryWhoseDrawerNeverClosesIsLeftAsItIs()
{
    QFETCH(bool, removing);
    const QString path = indexFile("habit.md");
    writeFile(path, ":INDEX:\n:id: H\n:END:\n\n# Habit\n\n- [[4a | A]]\n- [[9 | Nine]]");
    const IndexEntry read = readIndexEntry(path);
    // Another editor saved the file without the drawer's end line: read
    // now, the entry has no title of its own and no entry points.
    const QByteArray unclosed = ":INDEX:\n:id: H\n\n# Habit\n\n- [[4a | A]]\n- [[9 | Nine]]";
    writeFile(path, unclosed);

    // Stays empty when no FileError is thrown, which makes the message check below fail.
    QString failure;
    try {
        if (removing)
            removeZettelFromIndexTerm(zettel("4a", "A"), read, later);
        else
            addZettelToIndexTerm("Habit", zettel("12", "Twelve"), m_vault, later);
    } catch (const FileError &error) {
        failure = error.description();
    }
    // The bytes must be untouched. Read in this state the entry has no links, so rewriting it
    // would lose both of them, and a removal would take it for an empty entry and discard it.
    QCOMPARE(fileText(path).toUtf8(), unclosed);
    QVERIFY2(failure.contains(u"\u201Chabit.md\u201D") && failure.contains(u":END:"), qPrintable(failure));
    QCOMPARE(QDir(m_vault + "/index").entryList(QDir::Files), QStringList{"habit.md"});
    QVERIFY(QDir(m_temp->filePath("home/.local/share/Trash/files")).isEmpty());
}

void IndexTermEditingTest::refreshingTitles()
{
    writeFile(indexFile("a.md"), ":INDEX:\n:id: A\n:END:\n\n# A\n\n- [[4 | Zebra]]\n- [[4a | Old]]\n- [[4A | Old]]");
    writeFile(indexFile("b.md"), ":INDEX:\n:id: B\n:END:\n\n# B\n\n- [[5 | Five]]");
    // The new title is trimmed before use. Both spellings of the address, 4a and 4A, get it, and
    // each keeps its own case.
    refreshIndexEntryLinkTitles("4a", " Aardvark\n", m_vault, std::nullopt, later);
    // The link order stays although the new title would sort first.
    QCOMPARE(fileText(indexFile("a.md")),
             ":INDEX:\n:id: A\n:updated: 2025-03-05T10:00:30Z\n:END:\n\n# A\n\n"
             "- [[4 | Zebra]]\n- [[4a | Aardvark]]\n- [[4A | Aardvark]]");
    // A file without a link to the Zettel isn't written, so it gains no updated line.
    QCOMPARE(fileText(indexFile("b.md")), ":INDEX:\n:id: B\n:END:\n\n# B\n\n- [[5 | Five]]");

    // Of a given list only the entries that link to the Zettel are read.
    writeFile(indexFile("c.md"), ":INDEX:\n:id: C\n:END:\n\n# C\n\n- [[5 | Old five]]");
    const IndexEntry unlisted = readIndexEntry(indexFile("c.md"));
    const IndexEntry b = readIndexEntry(indexFile("b.md"));
    // c.md links to 5 as well but isn't in the list, so it keeps its old title. Passing nullopt
    // instead, as above, covers the whole Index.
    refreshIndexEntryLinkTitles("5", "New five", m_vault, QList<IndexEntry>{b}, later);
    QCOMPARE(fileText(indexFile("b.md")),
             ":INDEX:\n:id: B\n:updated: 2025-03-05T10:00:30Z\n:END:\n\n# B\n\n- [[5 | New five]]");
    QCOMPARE(readIndexEntry(indexFile("c.md")), unlisted);
}

void IndexTermEditingTest::refreshingWritesNothingWithoutChange()
{
    const QString text = ":INDEX:\n:id: A\n:END:\n\n# A\n\n- [[4a | Same]]";
    writeFile(indexFile("a.md"), text.toUtf8());
    // A blank title leaves the links alone, whereas a blank address is an error. Any write in
    // these three calls would add an updated line, so comparing the text is enough to detect one.
    refreshIndexEntryLinkTitles("4a", " \n", m_vault, std::nullopt, later);
    refreshIndexEntryLinkTitles("9", "Other", m_vault, std::nullopt, later);
    refreshIndexEntryLinkTitles("4a", "Same", m_vault, std::nullopt, later);
    QCOMPARE(fileText(indexFile("a.md")), text);
}

QTEST_GUILESS_MAIN(IndexTermEditingTest)
#include "tst_index_term_editing.moc"
