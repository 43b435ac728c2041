/*
 * Checks that a card which changes its file name ends up in exactly one file, whichever writer
 * does the renaming. Five writers are described as rows of test data, and renameCase turns a row
 * into a prepared vault file plus a closure that performs the rename. One test runs the closure to
 * its end, another stops it at each step in turn through a faulty file coordinator, and both then
 * search the vault for files that declare the id U1. The last test covers the underlying rename
 * call, which must refuse a name that is already taken.
 */
#include "bibliography/BibTeXEntry.h"
#include "platform/FileCoordinator.h"
#include "platform/NoReplaceRename.h"
#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardSaves.h"
#include "store/CardStoreErrors.h"
#include "store/InboxCardWriters.h"
#include "store/LiteratureNoteWriters.h"

#include "support/FaultyFileCoordinator.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::contents;
using sarvinel::testing::FaultyFileCoordinator;
using sarvinel::testing::write;

namespace {

// A fixed time in UTC keeps the text that the writers produce independent of the clock and the
// time zone.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);

enum class Writer { inboxTitle, placement, literatureTitle, literatureBinding, placedZettel };

// Every card file below the folder that declares the id, by path.
QMap<QString, QByteArray> filesHoldingID(const QString &folder, const QByteArray &id)
{
    QMap<QString, QByteArray> found;
    // Hidden files are searched as well, so a temporary or backup copy left under a dot name would
    // count as a second holder of the card.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray text = contents(path);
        // The line feeds on both sides make this match a whole drawer line, so U1 does not match
        // an id such as U10.
        if (text.contains("\n:id: " + id + "\n"))
            found.insert(path, text);
    }
    return found;
}

// The closure holds copies of the paths and reads the card only when it is called, so a test can
// first record the old text and install a coordinator. The vault has to outlive the case, since
// the folder is deleted with it.
struct RenameCase {
    QString oldPath;
    QString newPath;
    std::function<void()> rename;
    // A line of the new text that the old text does not hold.
    QByteArray newLine = "\n# New\n";
};

// Writes the card of one writer into the vault and returns its rename.
RenameCase renameCase(Writer writer, const QTemporaryDir &vault)
{
    // Three writers start from this same inbox card: the title change, the placement and the
    // literature binding.
    const QByteArray inboxText = ":ZETTEL:\n:id: U1\n:type: inbox\n:title: Old\n:created: 2026-01-01T00:00:00Z\n"
                                 ":END:\n\n# Old\n\nBody";
    switch (writer) {
    case Writer::inboxTitle: {
        const QString old = vault.filePath(QStringLiteral("cards/20260101000000--old.md"));
        write(old, inboxText);
        // The new name keeps the stamp 20260101000000 from the old one and changes only the title
        // part; the time in now does not enter it.
        return {old, vault.filePath(QStringLiteral("cards/20260101000000--new.md")), [old] {
                    updateInboxCard(readUnplacedCard(old), QStringLiteral("New"), QStringLiteral("Body"), now);
                }};
    }
    case Writer::placement: {
        const QString old = vault.filePath(QStringLiteral("cards/inbox/20260101000000--old.md"));
        write(old, inboxText);
        // Placement moves the card from cards/inbox up to cards and swaps the stamp for the
        // address 4. The title stays Old, so the heading cannot show that the new text was
        // written, and the type line serves as the mark instead.
        return {old, vault.filePath(QStringLiteral("cards/4--old.md")), [old, path = vault.path()] {
                    placeInboxCardAsZettel(readUnplacedCard(old), path, QStringLiteral("4"), QSet<QString>(), now);
                }, "\n:type: zettel\n"};
    }
    case Writer::literatureTitle: {
        const QString old = vault.filePath(QStringLiteral("cards/smith2020--old.md"));
        write(old, ":ZETTEL:\n:id: U1\n:type: lit\n:citekey: smith2020\n:title: Old\n:END:\n\n# Old\n\nBody");
        return {old, vault.filePath(QStringLiteral("cards/smith2020--new.md")), [old] {
                    updateLiteratureNote(readLiteratureNote(old), QStringLiteral("New"), QStringLiteral("Body"), now);
                }};
    }
    case Writer::literatureBinding: {
        const QString old = vault.filePath(QStringLiteral("cards/20260101000000--old.md"));
        write(old, inboxText);
        // Both parts of the new name come from this entry: the key gives smith2020 and the title
        // field gives new, replacing the stamp and old.
        BibTeXEntry entry;
        entry.type = QStringLiteral("book");
        entry.key = QStringLiteral("smith2020");
        entry.fields.insert(QStringLiteral("title"), QStringLiteral("New"));
        return {old, vault.filePath(QStringLiteral("cards/smith2020--new.md")), [old, entry, path = vault.path()] {
                    bindInboxCardAsLiteratureNote(readUnplacedCard(old), entry, path, now);
                }};
    }
    case Writer::placedZettel: {
        const QString old = vault.filePath(QStringLiteral("cards/4--old.md"));
        const QString target = vault.filePath(QStringLiteral("cards/4--new.md"));
        write(old, ":ZETTEL:\n:id: U1\n:type: zettel\n:zettel-id: 4\n:title: Old\n:END:\n\n# Old\n\nBody");
        // Here the test passes the target path and the complete new text itself, so this row
        // exercises writeCardFile directly.
        return {old, target, [old, target] {
                    writeCardFile(old, target, readPlacedCard(old),
                                  QStringLiteral(":ZETTEL:\n:id: U1\n:type: zettel\n:zettel-id: 4\n:title: New\n"
                                                 ":END:\n\n# New\n\nBody"));
                }};
    }
    }
    return {};
}

void addWriterRows()
{
    // Both data-driven tests use these rows, so a writer added here is checked for the finished
    // rename and for the interrupted one.
    QTest::addColumn<Writer>("writer");
    QTest::newRow("inbox card renamed by its title") << Writer::inboxTitle;
    QTest::newRow("inbox card placed as a Zettel") << Writer::placement;
    QTest::newRow("literature note renamed by its title") << Writer::literatureTitle;
    QTest::newRow("inbox card bound as a literature note") << Writer::literatureBinding;
    QTest::newRow("placed Zettel saved under a new name") << Writer::placedZettel;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class CardRenamesTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs the _data function first and then calls the test of the same name once for each
    // row.
    void crashBetweenStepsLeavesOneFile_data() { addWriterRows(); }
    void crashBetweenStepsLeavesOneFile();
    void renameLeavesOneFile_data() { addWriterRows(); }
    void renameLeavesOneFile();
    void renameNeverReplacesATakenName();
};

// A process killed in the middle of a rename used to leave the old name with
// the old text and the new name with the new text: one card in two files,
// which the next load reports as a duplicate id. Killed at any step, the
// card is in one file under its old name, with its old text or its new one.
void CardRenamesTest::crashBetweenStepsLeavesOneFile()
{
    QFETCH(Writer, writer);
    // Set once a crash has left the new text under the old name. Without this check the loop could
    // pass when no crash ever fell between the save and the rename.
    bool newTextUnderOldName = false;
    for (int step = 1;; ++step) {
        // Each step needs a fresh vault, because the crash before it left the previous one half
        // changed.
        QTemporaryDir vault;
        const RenameCase rename = renameCase(writer, vault);
        const QByteArray oldText = contents(rename.oldPath);
        FaultyFileCoordinator crashing(FaultyFileCoordinator::Fault::crashBetweenSteps, step);
        try {
            // The scope ends when the simulated crash unwinds, before the vault is inspected. The
            // coordinator is declared outside the try block so that its step count can still be
            // read afterwards.
            ScopedFileCoordinator scope(crashing);
            rename.rename();
        } catch (const FaultyFileCoordinator::SimulatedCrash &) {
        }
        // Fewer steps than asked for means the rename ran to its end without a crash. With three
        // steps, rounds 1 to 3 crash and round 4 reaches only 3 and stops. The break must come
        // before the checks below, since the card now has its new name.
        if (crashing.stepsReached() < step)
            break;
        const QMap<QString, QByteArray> holders = filesHoldingID(vault.path(), "U1");
        QCOMPARE(holders.keys(), QStringList{rename.oldPath});
        QVERIFY(holders.first() == oldText || holders.first().contains(rename.newLine));
        newTextUnderOldName = newTextUnderOldName || holders.first() != oldText;
    }
    // The step between the save and the rename was among them.
    QVERIFY(newTextUnderOldName);
}

void CardRenamesTest::renameLeavesOneFile()
{
    QFETCH(Writer, writer);
    QTemporaryDir vault;
    const RenameCase rename = renameCase(writer, vault);
    rename.rename();
    const QMap<QString, QByteArray> holders = filesHoldingID(vault.path(), "U1");
    // Comparing the whole key list proves two things at once: the new name exists, and no other
    // file still declares the id.
    QCOMPARE(holders.keys(), QStringList{rename.newPath});
    QVERIFY(holders.first().contains(rename.newLine));
}

void CardRenamesTest::renameNeverReplacesATakenName()
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.md"));
    const QString taken = folder.filePath(QStringLiteral("taken.md"));
    const QString brokenLink = folder.filePath(QStringLiteral("link.md"));
    write(source, "source");
    write(taken, "taken");
    // The link points to a file that does not exist. QFile::exists follows links and would report
    // this name as free, yet the name is taken and renaming onto it would destroy the link.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")), brokenLink));

    QCOMPARE(renameWithoutReplacing(source, taken), NoReplaceRenameResult::targetTaken);
    QCOMPARE(renameWithoutReplacing(source, brokenLink), NoReplaceRenameResult::targetTaken);
    // A refused rename must leave the source in place as well as the target, so that the caller
    // can try another name.
    QCOMPARE(contents(source), QByteArray("source"));
    QCOMPARE(contents(taken), QByteArray("taken"));
    QVERIFY(QFileInfo(brokenLink).isSymLink());

    const QString free = folder.filePath(QStringLiteral("free.md"));
    QCOMPARE(renameWithoutReplacing(source, free), NoReplaceRenameResult::renamed);
    QCOMPARE(contents(free), QByteArray("source"));
    QVERIFY(!QFile::exists(source));
    // The successful rename above has already moved source.md away. A missing source is reported
    // by an exception, unlike a taken target, which is an ordinary result value.
    QVERIFY_THROWS_EXCEPTION(FileError, renameWithoutReplacing(source, folder.filePath(QStringLiteral("x.md"))));
}

QTEST_GUILESS_MAIN(CardRenamesTest)
#include "tst_card_renames.moc"
