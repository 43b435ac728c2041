/*
 * Runs the functions that save, rename, place, bind or trash a card file, with the file changed or
 * left alone after the card was read. An enum names the writers: fixtureOf gives the starting file
 * for one, and run reads the card, calls a hook that may change the file, then writes and returns
 * the versions kept aside. Another program's text must end up in the conflicts folder, while
 * unchanged files and this program's own earlier saves leave no copy there. An unclosed drawer or
 * a symbolic link must stop a save and leave the text as it was. Each test works in a temporary
 * vault of its own.
 */
#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardSaves.h"
#include "store/CardStoreErrors.h"
#include "store/InboxCardWriters.h"
#include "store/LiteratureNoteWriters.h"

#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/PathNames.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::contents;
using sarvinel::testing::write;

namespace {

// Fixed and in UTC, so that the writers given a time do not depend on the clock or the local zone.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);

// The tests make their variants by replacing ":END:" and the blank line before "# ". A fixture
// must contain both, or the replacement does nothing and the test runs on unchanged text.
const QByteArray inboxText = ":ZETTEL:\n:id: U1\n:title: Idea\n:type: inbox\n:created: 2026-01-01T00:00:00Z\n"
                             ":END:\n\n# Idea\n\nFirst thoughts";
const QByteArray literatureText = ":ZETTEL:\n:id: L1\n:type: lit\n:citekey: smith2020\n:title: Paper\n:END:\n\n"
                                  "# Paper\n\nReading notes";
const QByteArray pendingText = ":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: Draft\n"
                               ":END:\n\n# Draft\n\nNotes";
// The address 4a stands both in the drawer and in the fixture's file name, "4a--lamp.md".
const QByteArray placedText = ":ZETTEL:\n:id: Z1\n:type: zettel\n:zettel-id: 4a\n:title: Lamp\n:END:\n\n"
                              "# Lamp\n\nLight";

// The card writers that replace, rename or move a card file, each run on a
// card read from its file beforehand.
enum class Writer {
    inboxSave,
    inboxRename,
    literatureSave,
    pendingRename,
    placedSave,
    placedRename,
    placement,
    binding,
    inboxTrash,
    pendingTrash,
};

struct Fixture {
    QString relativePath;
    QByteArray text;
};

// Inbox saves, placement, binding and the inbox trash share the default. A new writer for another
// kind of card needs a case of its own, or it would be handed an inbox file.
Fixture fixtureOf(Writer writer)
{
    switch (writer) {
    case Writer::literatureSave:
        return {QStringLiteral("cards/smith2020--paper.md"), literatureText};
    case Writer::pendingRename:
    case Writer::pendingTrash:
        return {QStringLiteral("cards/p--draft.md"), pendingText};
    case Writer::placedSave:
    case Writer::placedRename:
        return {QStringLiteral("cards/4a--lamp.md"), placedText};
    default:
        return {QStringLiteral("cards/20260101000000--idea.md"), inboxText};
    }
}

BibTeXEntry entry()
{
    BibTeXEntry result;
    result.type = QStringLiteral("book");
    result.key = QStringLiteral("doe2021");
    result.fields.insert(QStringLiteral("title"), QStringLiteral("Book"));
    return result;
}

// Runs the writer on the card read from `path` before `between` ran.
QList<KeptCardVersion> run(Writer writer, const QString &vault, const QString &path,
                           const std::function<void()> &between)
{
    // The read stands inside each branch because the card types differ. The hook has to run after
    // it, so that the card still carries the old text when the writer meets the new one.
    switch (writer) {
    case Writer::inboxSave:
    case Writer::inboxRename:
    case Writer::placement:
    case Writer::binding:
    case Writer::inboxTrash: {
        const UnplacedCard card = readUnplacedCard(path);
        between();
        if (writer == Writer::inboxTrash)
            return trashInboxCard(card, vault);
        if (writer == Writer::placement)
            return placeInboxCardAsZettel(card, vault, QStringLiteral("7"), QSet<QString>{}, now).keptVersions;
        if (writer == Writer::binding)
            return bindInboxCardAsLiteratureNote(card, entry(), vault, now).keptVersions;
        // The title alone separates the two saves: "Idea" is the fixture's own title, "Other" a
        // new one.
        const QString title = writer == Writer::inboxSave ? QStringLiteral("Idea") : QStringLiteral("Other");
        return updateInboxCard(card, title, QStringLiteral("Edited"), now).keptVersions;
    }
    case Writer::literatureSave: {
        const LiteratureNote note = readLiteratureNote(path);
        between();
        return updateLiteratureNote(note, note.title, QStringLiteral("Edited"), now).keptVersions;
    }
    case Writer::pendingRename:
    case Writer::pendingTrash: {
        const PendingLiteratureNote note = readPendingLiteratureNote(path, vault);
        between();
        if (writer == Writer::pendingTrash)
            return trashPendingLiteratureNote(note, vault);
        return updatePendingLiteratureNote(note, QStringLiteral("Final"), QStringLiteral("Edited"), now).keptVersions;
    }
    case Writer::placedSave:
    case Writer::placedRename: {
        const ZettelCard card = readPlacedCard(path);
        between();
        // With the target equal to the path the card is saved in place. Otherwise it moves within
        // its folder, from "4a--lamp.md" to "4a--rope.md".
        const QString target = writer == Writer::placedSave
            ? path
            : appendingPathComponent(deletingLastPathComponent(path), QStringLiteral("4a--rope.md"));
        return coordinatedMove(path, target, [&](const QString &from, const QString &to) {
            return writeCardFile(from, to, card, QStringLiteral(":ZETTEL:\n:END:\n\n# Rope\n\nEdited"));
        });
    }
    }
    // All the enum's values return above, so this is reached only by a value outside it.
    return {};
}

// The System filter also lists broken links and special files, so these would be counted too. A
// folder that does not exist gives an empty list, which the tests without a conflict rely on.
QStringList conflictCopies(const QString &vault)
{
    return QDir(vault + QStringLiteral("/.duduradiduza/conflicts")).entryList(QDir::Files | QDir::System);
}

} // namespace

class CardFileGuardTest : public QObject {
    Q_OBJECT

private slots:
    void writers_data();
    // Qt Test finds a test's rows by the "_data" suffix, so each of the two tests needs its own
    // function to share one table.
    void anotherProgramsVersionIsKeptAside_data() { writers_data(); }
    void anotherProgramsVersionIsKeptAside();
    void unchangedFilesAreReplacedWithoutACopy_data() { writers_data(); }
    void unchangedFilesAreReplacedWithoutACopy();
    void ownEarlierSaveIsNoConflict();
    void unclosedDrawerIsNeverSavedOver_data();
    void unclosedDrawerIsNeverSavedOver();
    void symbolicLinksAreNotWrittenThrough();
};

// One row for each value of the enum. A writer added there must be added here as well to be
// tested.
void CardFileGuardTest::writers_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("inbox save in place") << Writer::inboxSave;
    QTest::newRow("inbox save with a new title") << Writer::inboxRename;
    QTest::newRow("literature note save") << Writer::literatureSave;
    QTest::newRow("pending note save with a new title") << Writer::pendingRename;
    QTest::newRow("placed card save in place") << Writer::placedSave;
    QTest::newRow("placed card save with a new title") << Writer::placedRename;
    QTest::newRow("placement") << Writer::placement;
    QTest::newRow("binding to an entry") << Writer::binding;
    QTest::newRow("inbox card to the trash") << Writer::inboxTrash;
    QTest::newRow("pending note to the trash") << Writer::pendingTrash;
}

void CardFileGuardTest::anotherProgramsVersionIsKeptAside()
{
    QFETCH(Writer, writer);
    QTemporaryDir vault;
    const Fixture fixture = fixtureOf(writer);
    const QString path = vault.filePath(fixture.relativePath);
    write(path, fixture.text);
    // A sync tool writes the file between this program's read and its save.
    QByteArray theirs = fixture.text;
    // Puts a paragraph between the drawer and the heading, so the drawer still reads as before and
    // only the text below it differs.
    theirs.replace("\n\n# ", "\n\nAdded elsewhere\n\n# ");
    const QList<KeptCardVersion> kept = run(writer, vault.path(), path, [&] { write(path, theirs); });

    // Named after the file and the time of the save (the trash moves take
    // the clock's time).
    const QStringList copies = conflictCopies(vault.path());
    // Exactly one copy, also for writers that move the file and so deal with two paths.
    QCOMPARE(copies.size(), 1);
    const QString copyName = copies.first();
    // For "4a--lamp.md" this matches a name such as "4a--lamp 20260102030405.md". The base name is
    // escaped so that its characters are taken literally in the pattern.
    QVERIFY2(QRegularExpression(u'^' + QRegularExpression::escape(QFileInfo(path).completeBaseName())
                                + QStringLiteral(" \\d{14}\\.md$"))
                 .match(copyName)
                 .hasMatch(),
             qPrintable(copyName));
    const QString copy = vault.filePath(QStringLiteral(".duduradiduza/conflicts/") + copyName);
    // The copy holds the other program's bytes, neither the text first read nor the edit being
    // saved.
    QCOMPARE(contents(copy), theirs);
    // The first path is the one the card was read from, even when the writer has moved the card
    // elsewhere.
    QCOMPARE(kept, (QList<KeptCardVersion>{{path, copy}}));
    // The message names the card file without its folder but gives the copy's full path, so that
    // the copy can be found.
    QCOMPARE(kept.first().description(),
             QStringLiteral("Another program had changed \u201C%1\u201D. Its version was kept as \u201C%2\u201D.")
                 .arg(QFileInfo(path).fileName(), copy));
}

void CardFileGuardTest::unchangedFilesAreReplacedWithoutACopy()
{
    QFETCH(Writer, writer);
    QTemporaryDir vault;
    const Fixture fixture = fixtureOf(writer);
    const QString path = vault.filePath(fixture.relativePath);
    write(path, fixture.text);
    QCOMPARE(run(writer, vault.path(), path, [] {}), QList<KeptCardVersion>{});
    // Not even the folder may appear. As the trash writers run here too, their trash cannot lie
    // inside it.
    QVERIFY(!QFileInfo::exists(vault.filePath(QStringLiteral(".duduradiduza"))));
}

void CardFileGuardTest::ownEarlierSaveIsNoConflict()
{
    // Two saves queued from one editor both carry the card as it was before
    // the first: the second finds the first's text, which is this program's.
    QTemporaryDir vault;
    const QString path = vault.filePath(fixtureOf(Writer::inboxSave).relativePath);
    write(path, inboxText);
    const UnplacedCard card = readUnplacedCard(path);
    QVERIFY(updateInboxCard(card, card.title, QStringLiteral("One"), now).keptVersions.isEmpty());
    // The card still carries "First thoughts" while the file now holds "One". Comparing the file
    // with the card alone would take "One" for another program's text and keep a copy.
    const CardWriteResult<UnplacedCard> second = updateInboxCard(card, card.title, QStringLiteral("Two"), now);
    QVERIFY(second.keptVersions.isEmpty());
    // The later save wins and its result carries the new body.
    QCOMPARE(second.card.body, QStringLiteral("Two"));
    QVERIFY(conflictCopies(vault.path()).isEmpty());
}

// These rows write a new text from the card as read. The trash moves are left out because they
// must succeed, which the end of the test checks.
void CardFileGuardTest::unclosedDrawerIsNeverSavedOver_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("inbox save") << Writer::inboxSave;
    QTest::newRow("inbox save with a new title") << Writer::inboxRename;
    QTest::newRow("placed card save") << Writer::placedSave;
    QTest::newRow("placement") << Writer::placement;
    QTest::newRow("binding to an entry") << Writer::binding;
}

void CardFileGuardTest::unclosedDrawerIsNeverSavedOver()
{
    // ":end:" in lower case does not close the drawer, so the card reads with
    // an empty body; saving it would have dropped the text below.
    QFETCH(Writer, writer);
    QTemporaryDir vault;
    const Fixture fixture = fixtureOf(writer);
    const QString path = vault.filePath(fixture.relativePath);
    QByteArray text = fixture.text;
    text.replace(":END:", ":end:");
    write(path, text);
    try {
        run(writer, vault.path(), path, [] {});
        // Reached only if the writer did not throw. QFAIL returns from the test, so the checks
        // below are then skipped.
        QFAIL("a card file with an unclosed drawer was saved over");
    } catch (const CardFileWriteError &error) {
        // The case tells this refusal apart from other write errors, such as the one for a
        // symbolic link.
        QCOMPARE(error.errorCase(), CardFileWriteError::Case::unclosedDrawer);
        QCOMPARE(error.detail(), QFileInfo(path).fileName());
        QVERIFY(error.description().contains(QFileInfo(path).fileName()));
    }
    QCOMPARE(contents(path), text);
    // Renaming, placement and binding could leave a second file behind even with the first intact,
    // so the folder must hold just the one it began with.
    QCOMPARE(QDir(vault.filePath(QStringLiteral("cards"))).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    // Moving such a file to the trash loses nothing.
    QVERIFY(trashInboxCard(readUnplacedCard(path), vault.path()).isEmpty());
}

// The link's target has the same text as the card that was read. A comparison of contents would
// find no change, so the refusal has to come from noticing the link itself.
void CardFileGuardTest::symbolicLinksAreNotWrittenThrough()
{
    QTemporaryDir vault;
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.md"));
    write(secret, inboxText);
    const QString path = vault.filePath(fixtureOf(Writer::inboxSave).relativePath);
    write(path, inboxText);
    const UnplacedCard card = readUnplacedCard(path);
    // After the load the card file is replaced by a link to a file outside.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(secret, path));

    QVERIFY_THROWS_EXCEPTION(CardFileWriteError, updateInboxCard(card, card.title, QStringLiteral("Edited"), now));
    // A new title takes the path that moves the file, which must refuse the link just as the save
    // in place does.
    QVERIFY_THROWS_EXCEPTION(CardFileWriteError,
                             updateInboxCard(card, QStringLiteral("Other"), QStringLiteral("Edited"), now));
    // writeCardText is called directly here and reports the link as a FileError, not as the card
    // writers' own error type.
    QVERIFY_THROWS_EXCEPTION(FileError, writeCardText(path, QStringLiteral("Edited")));
    QCOMPARE(contents(secret), inboxText);
    // The link must be neither followed nor replaced by a regular file.
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(conflictCopies(vault.path()).isEmpty());
}

QTEST_GUILESS_MAIN(CardFileGuardTest)
#include "tst_card_file_guard.moc"
