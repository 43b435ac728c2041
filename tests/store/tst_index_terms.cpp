/*
 * Checks the text rules for index terms and the discarding of entry files. The term tests call
 * pure functions: one lists the singular or plural forms of a term, others trim, collapse or fold
 * it. The discard tests work on real files, so init gives each test its own home, data and working
 * folder, and cleanup leaves the working folder again before the next init deletes it.
 */
#include "platform/FileError.h"
#include "store/IndexEntryStoreError.h"
#include "store/IndexEntryTrash.h"
#include "store/IndexTermResolution.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// Makes no folders, unlike a helper that calls mkpath: the parent must exist already, and init
// provides vault/index.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDir dir(folder);
    // Leaving out the dot entries keeps the recursion from entering the same folder or its parent
    // without end.
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isDir()) {
            for (const QString &inner : filesBelow(path))
                found.append(name + '/' + inner);
        } else {
            found.append(name);
        }
    }
    return found;
}

} // namespace

class IndexTermsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numberVariants_data();
    void numberVariants();
    void trimmedNonEmptyValues();
    void discardMovesToTheUsersTrash();
    void discardWithoutUsableTrashDeletesAndLeavesNoLitter();
    void discardOfMissingFileThrows();

private:
    void pointDataFolderAt(const QString &folder);

    std::optional<QTemporaryDir> m_temp;
    QString m_originalDirectory;
};

void IndexTermsTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Taken before init first changes the working folder, which is the process's own and shared by
    // all tests.
    m_originalDirectory = QDir::currentPath();
}

void IndexTermsTest::init()
{
    m_temp.emplace();
    QVERIFY(m_temp->isValid());
    // The user's Trash must be inside the test's folder, on the same file
    // system as the files trashed; the working directory too, so a file that
    // is misplaced there is seen.
    QVERIFY(QDir(m_temp->path()).mkpath("home"));
    QVERIFY(QDir(m_temp->path()).mkpath("work"));
    QVERIFY(QDir(m_temp->path()).mkpath("vault/index"));
    qputenv("HOME", QFile::encodeName(m_temp->filePath("home")));
    // This folder isn't created here, so the Trash test also shows that discarding makes the
    // missing folders itself.
    pointDataFolderAt(m_temp->filePath("home/.local/share"));
    QVERIFY(QDir::setCurrent(m_temp->filePath("work")));
}

void IndexTermsTest::cleanup()
{
    QDir::setCurrent(m_originalDirectory);
}

// Set apart from init because one test points the data folder elsewhere; the next init sets it
// back.
void IndexTermsTest::pointDataFolderAt(const QString &folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
}

void IndexTermsTest::numberVariants_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("variants");
    // An ending in ies gives the y form alone; simply dropping the s, which would give citie,
    // isn't offered as well.
    QTest::newRow("ies to y") << "cities" << QStringList{"city"};
    QTest::newRow("plain plural") << "cats" << QStringList{"cat"};
    QTest::newRow("y takes s and ies") << "city" << QStringList{"citys", "cities"};
    QTest::newRow("singular") << "cat" << QStringList{"cats"};
    QTest::newRow("ss is no plural") << "glass" << QStringList{"glasss"};
    // Three characters are too few to drop the s, so bus counts as a singular and gains one, while
    // cats with four loses it.
    QTest::newRow("too short to drop s") << "bus" << QStringList{"buss"};
    QTest::newRow("too short for ies") << "ies" << QStringList{"iess"};
    QTest::newRow("folded first") << "Tomatoes" << QStringList{"tomatoe"};
    QTest::newRow("diacritics folded") << "Caf\u00E9s" << QStringList{"cafe"};
    QTest::newRow("white space collapsed before the rules")
        << "  Big \t Cities\n" << QStringList{"big city"};
    QTest::newRow("one letter y takes s only") << "y" << QStringList{"ys"};
    QTest::newRow("two letters ending in y") << "ky" << QStringList{"kys", "kies"};
    // Four characters, five code units: the count is of user-perceived
    // characters, so the s is dropped.
    QTest::newRow("characters, not code units") << "e\u0301tas" << QStringList{"eta"};
    QTest::newRow("only white space") << " \n\t " << QStringList{};
}

void IndexTermsTest::numberVariants()
{
    QFETCH(QString, term);
    QFETCH(QStringList, variants);
    // Order counts in this comparison: for city the form with s comes before the one with ies.
    QCOMPARE(termNumberVariants(term), variants);
}

void IndexTermsTest::trimmedNonEmptyValues()
{
    using Case = IndexEntryStoreError::Case;
    // Only the ends are trimmed, so the two inner spaces stay. Collapsing, checked further down,
    // turns each run of white space into one space.
    QCOMPARE(trimmedNonEmptyIndexValue(u"\n Habit  loop \t", Case::emptyTerm), QStringLiteral("Habit  loop"));
    try {
        // The no-break space counts as white space too, so nothing is left and the case passed in
        // comes back in the error.
        trimmedNonEmptyIndexValue(u" \u00A0\r\n", Case::emptyCardID);
        QFAIL("no error");
    } catch (const IndexEntryStoreError &error) {
        QCOMPARE(error.errorCase(), Case::emptyCardID);
        QCOMPARE(error.description(), QStringLiteral("The selected Zettel does not have a valid Zettel ID."));
    }
    QCOMPARE(IndexEntryStoreError(Case::emptyTerm).description(),
             QStringLiteral("Choose an index term before adding a Zettel to the Index."));
    QCOMPARE(collapsedIndexTerm(u"  Big \t\n Cities "), QStringLiteral("Big Cities"));
    QCOMPARE(foldedIndexTerm(u" Caf\u00E9 NOIR\n"), QStringLiteral("cafe noir"));
}

void IndexTermsTest::discardMovesToTheUsersTrash()
{
    const QString entry = m_temp->filePath("vault/index/habit.md");
    writeFile(entry, "old entry");
    discardIndexEntryFile(entry);
    QVERIFY(!QFileInfo::exists(entry));
    const QString trashed = m_temp->filePath("home/.local/share/Trash/files/habit.md");
    QFile file(trashed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old entry"));
    // The Trash keeps a record beside each file, which file managers need to restore it to its old
    // place.
    QVERIFY(QFileInfo::exists(m_temp->filePath("home/.local/share/Trash/info/habit.md.trashinfo")));
}

void IndexTermsTest::discardWithoutUsableTrashDeletesAndLeavesNoLitter()
{
    // A data folder that cannot be made (a file is in the way): the Trash
    // cannot be set up, and the file must not end up in the working directory.
    writeFile(m_temp->filePath("blocked"));
    pointDataFolderAt(m_temp->filePath("blocked/share"));
    const QString entry = m_temp->filePath("vault/index/habit.md");
    writeFile(entry);
    // With no Trash to move to, the file is deleted for good and no error is thrown.
    discardIndexEntryFile(entry);
    QVERIFY(!QFileInfo::exists(entry));
    const QStringList litter = filesBelow(m_temp->filePath("work"));
    // Only the two names a misplaced Trash would produce are ruled out; the message lists
    // everything found.
    QVERIFY2(!litter.contains("files/habit.md") && !litter.contains("info/habit.md.trashinfo"),
             qPrintable(litter.join(", ")));
}

void IndexTermsTest::discardOfMissingFileThrows()
{
    try {
        // The parent folder exists, so the error can only concern the file itself.
        discardIndexEntryFile(m_temp->filePath("vault/index/gone.md"));
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::noSuchFile);
        QVERIFY(error.description().contains(QStringLiteral("\u201Cgone.md\u201D")));
    }
}

QTEST_GUILESS_MAIN(IndexTermsTest)
#include "tst_index_terms.moc"
