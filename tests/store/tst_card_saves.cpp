/*
 * Saves, renames and trashes inbox, literature and pending literature cards in a temporary vault,
 * and checks the result on disk. A test writes a card file, reads it with the store's readers,
 * passes that card to a save or trash call, then compares file names and bytes with what came
 * back. A save returns the card to hand to the next save, along with the kept copies of versions
 * another program wrote in between. Pending notes also depend on
 * bibliography-import/manifest.json, which the tests write before reading the note because its
 * temporary key comes from there.
 */
#include "store/CardFileGuard.h"
#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardSaves.h"
#include "store/CardStoreErrors.h"

#include "platform/FileCoordinator.h"
#include "support/OutsideWriteCoordinator.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::write;
using sarvinel::testing::contents;

namespace {

// The saves take their time as an argument, so a fixed one makes names and stamps predictable:
// this value gives the file stem 20261213100000 and the drawer value 2026-12-13T10:00:00Z. Stating
// UTC keeps both independent of the machine's time zone.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);

// Builds a manifest with one source that belongs to the note in pendingText. The note is named by
// its bare file name without a folder, so "old.md" serves for cards/old.md and for
// cards/sub/old.md alike.
QByteArray manifestWithSource(const QString &noteFileName)
{
    QJsonObject source;
    // These fields get a filler because no test here compares them. The three set after the loop
    // carry the values that link the source to its note and give the note its key.
    for (const char *key : {"status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
                            "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi",
                            "capturedText", "created", "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    source.insert(QStringLiteral("id"), QStringLiteral("S1"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("paper2020"));
    source.insert(QStringLiteral("noteFileName"), noteFileName);
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    return QJsonDocument(manifest).toJson();
}

// The pending-source-id S1 has to equal the source id in manifestWithSource, or note and manifest
// no longer belong together. The word "Notes" must stay in the body as well: tests replace it with
// "Their notes" to make another program's version.
const QByteArray pendingText = ":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: Old\n"
                               ":created: 2026-01-01T00:00:00Z\n:END:\n\n# Old\n\nNotes";

} // namespace

// Each test makes its own temporary vault, so nothing carries over from one to the next. Qt Test
// pairs a slot ending in _data with the slot of the same name and runs that one once per row.
class CardSavesTest : public QObject {
    Q_OBJECT

private slots:
    void inboxSaveRendersAndRenames();
    void savedFileNames_data();
    void savedFileNames();
    void refusedSavesWriteNothing();
    void crlfBodySurvivesSave();
    void literatureNoteTakesCitekeyName();
    void pendingSaveFollowsManifestInSubFolder();
    void writeCardFileSameCardRule();
    void trashMovesWithoutOverwriting();
    void trashingPendingNoteRemovesSource();
    void manifestFailureTellsWhereTheKeptVersionWent_data();
    void manifestFailureTellsWhereTheKeptVersionWent();
    void saveReadsBackItsOwnText_data();
    void saveReadsBackItsOwnText();
};

void CardSavesTest::inboxSaveRendersAndRenames()
{
    QTemporaryDir vault;
    // The part before "--" identifies the file across renames and must survive a new title:
    // 20260101000000--old-title.md becomes 20260101000000--new-title.md.
    const QString old = vault.filePath(QStringLiteral("cards/20260101000000--old-title.md"));
    // The drawer mixes three cases. The keys zettel-id, citekey and hub must be gone after an
    // inbox save, the unknown key zz must survive, and zz has to end up behind tags although it
    // stands before it here.
    write(old, ":ZETTEL:\n:id: U1\n:title: Old title\n:type: inbox\n:created: 2026-01-01T00:00:00Z\n"
               ":zz: last\n:tags: t\n:zettel-id: 4\n:citekey: k\n:hub: yes\n:END:\n\n# Old title\n\nBody");
    const UnplacedCard card = readUnplacedCard(old);

    // Title and body carry outer blanks and line breaks on purpose. The save trims both, so " New
    // title\n" is stored as "New title" and "\n new body \n" as "new body".
    const UnplacedCard saved = updateInboxCard(card, QStringLiteral(" New title\n"), QStringLiteral("\n new body \n"), now).card;

    const QString target = vault.filePath(QStringLiteral("cards/20260101000000--new-title.md"));
    QCOMPARE(contents(target), QByteArray(":ZETTEL:\n:id: U1\n:title: New title\n:type: inbox\n"
                                          ":created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:00:00Z\n:tags: t\n"
                                          ":zz: last\n:END:\n\n# New title\n\nnew body"));
    // The save writes under a new name, so the old file has to go; otherwise two files would carry
    // the id U1.
    QVERIFY(!QFile::exists(old));
    QCOMPARE(saved.fileURL, target);
    QCOMPARE(saved.uuid, QStringLiteral("U1"));
    QCOMPARE(saved.title, QStringLiteral("New title"));
}

void CardSavesTest::savedFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    // Nothing stands before "--", so there is no stem to keep and the time of saving fills in:
    // 10:00:00 on 13 December 2026 becomes 20261213100000.
    QTest::newRow("empty stem takes the stamp of now") << "--x.md" << "20261213100000--bar.md";
    QTest::newRow("no separator keeps the whole stem") << "foo.md" << "foo--bar.md";
    // The target name exists already, but it is the card's own file. The check for taken names
    // must let this through, unlike the clash in refusedSavesWriteNothing.
    QTest::newRow("own name is rewritten in place") << "20260101000000--bar.md" << "20260101000000--bar.md";
}

void CardSavesTest::savedFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QTemporaryDir vault;
    // The extra folder level shows that a renamed card stays in its own subfolder and does not
    // move up to cards.
    const QString path = vault.filePath(QStringLiteral("cards/sub/") + fileName);
    write(path, ":ZETTEL:\n:id: U1\n:type: inbox\n:title: x\n:END:\n\n# x\n");
    const UnplacedCard saved = updateInboxCard(readUnplacedCard(path), QStringLiteral("Bar"), QString(), now).card;
    // Comparing the whole folder listing with a single name checks two things at once: the new
    // name is right and no file is left under the old one.
    QCOMPARE(QDir(vault.filePath(QStringLiteral("cards/sub"))).entryList(QDir::Files), QStringList{expected});
    QCOMPARE(saved.fileURL, vault.filePath(QStringLiteral("cards/sub/") + expected));
    // A card without "created" is given the time of saving.
    QCOMPARE(saved.created, QStringLiteral("2026-12-13T10:00:00Z"));
}

void CardSavesTest::refusedSavesWriteNothing()
{
    QTemporaryDir vault;
    const QString mine = vault.filePath(QStringLiteral("cards/1--mine.md"));
    // Both files share the stem 1, so retitling the first card to "Taken" leads exactly to this
    // file: stem 1 plus the title part "taken" gives 1--taken.md.
    const QString other = vault.filePath(QStringLiteral("cards/1--taken.md"));
    const QByteArray mineText = ":ZETTEL:\n:id: U1\n:type: inbox\n:title: Mine\n:END:\n\n# Mine\n";
    write(mine, mineText);
    write(other, "other");
    const UnplacedCard card = readUnplacedCard(mine);

    try {
        updateInboxCard(card, QStringLiteral("Taken"), QString(), now);
        QFAIL("a rename onto another file must be refused");
    } catch (const CardFileWriteError &error) {
        QCOMPARE(error.errorCase(), CardFileWriteError::Case::fileExists);
        // The error names the file without its folder.
        QCOMPARE(error.detail(), QStringLiteral("1--taken.md"));
    }
    // A title made of blanks and line breaks alone is refused on a save; no placeholder title is
    // put in its place.
    QVERIFY_THROWS_EXCEPTION(CardFileWriteError, updateInboxCard(card, QStringLiteral(" \n "), QString(), now));
    // Checked after both refusals, so neither the name clash nor the blank title may have touched
    // a byte of either file.
    QCOMPARE(contents(mine), mineText);
    QCOMPARE(contents(other), QByteArray("other"));
}

void CardSavesTest::crlfBodySurvivesSave()
{
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/1--t.md"));
    // Every line end is CRLF, in the drawer as well as in the body, as an editor on Windows may
    // write it.
    write(path, ":ZETTEL:\r\n:id: U1\r\n:type: inbox\r\n:title: T\r\n:END:\r\n\r\n# T\r\n\r\nfirst\r\nsecond");
    const UnplacedCard card = readUnplacedCard(path);
    // The title stays T, so the name stays 1--t.md and path still points at the file in the last
    // check. Saving twice shows that the body reaches a stable form: a line end added or lost per
    // save would make the second result differ from the first reading.
    const UnplacedCard saved = updateInboxCard(card, card.title, card.body, now).card;
    const UnplacedCard again = updateInboxCard(saved, saved.title, saved.body, now).card;
    QCOMPARE(again.body, card.body);
    // The text written above holds this sequence wherever a blank CRLF line follows another line,
    // for example after :END:. The saved file must have none left.
    QVERIFY(!contents(path).contains("\n\r\n"));
}

void CardSavesTest::literatureNoteTakesCitekeyName()
{
    QTemporaryDir vault;
    // The old name has nothing to do with the citekey. A literature note takes its stem from the
    // citekey in lower case, so Smith2020 with the title Bar gives smith2020--bar.md whatever the
    // file was called before.
    const QString path = vault.filePath(QStringLiteral("cards/renamed-by-hand.md"));
    write(path, ":ZETTEL:\n:id: L1\n:type: lit\n:citekey: Smith2020\n:title: Old\n:hub: yes\n:END:\n\n# Old\n");
    const LiteratureNote note = readLiteratureNote(path);
    const LiteratureNote saved = updateLiteratureNote(note, QStringLiteral("Bar"), QStringLiteral("text"), now).card;
    const QString target = vault.filePath(QStringLiteral("cards/smith2020--bar.md"));
    // The citekey keeps its capital in the drawer although the file name lowers it, and the hub
    // key is dropped. The note had no created stamp, so created and updated both get the time of
    // this save.
    QCOMPARE(contents(target), QByteArray(":ZETTEL:\n:id: L1\n:type: lit\n:citekey: Smith2020\n:title: Bar\n"
                                          ":created: 2026-12-13T10:00:00Z\n:updated: 2026-12-13T10:00:00Z\n"
                                          ":END:\n\n# Bar\n\ntext"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(saved.citekey, QStringLiteral("Smith2020"));
}

void CardSavesTest::pendingSaveFollowsManifestInSubFolder()
{
    QTemporaryDir vault;
    // The name has no "--", so the whole stem "old" is kept and the title New gives old--new.md.
    const QString path = vault.filePath(QStringLiteral("cards/sub/old.md"));
    write(path, pendingText);
    write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), manifestWithSource("old.md"));
    const PendingLiteratureNote note = readPendingLiteratureNote(path, vault.path());

    // The save is not given the vault path, unlike the reader before it. It has to find the
    // manifest from the note alone, and the subfolder makes sure that this does not rely on the
    // note lying directly in cards.
    const PendingLiteratureNote saved = updatePendingLiteratureNote(note, QStringLiteral("New"), QStringLiteral("Notes"), now).card;

    const QString target = vault.filePath(QStringLiteral("cards/sub/old--new.md"));
    // The line source-status: pending-bibliography is new. The save adds it, as pendingText has no
    // such key, while the created stamp is taken over unchanged.
    QCOMPARE(contents(target), QByteArray(":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: New\n"
                                          ":created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:00:00Z\n"
                                          ":source-status: pending-bibliography\n:END:\n\n# New\n\nNotes"));
    // The manifest two folders up follows the rename, so the note keeps its key.
    QCOMPARE(readPendingBibliographySources(vault.path()).sources.value(0).noteFileName, QStringLiteral("old--new.md"));
    QCOMPARE(saved.temporaryBibKey, std::optional<QString>(QStringLiteral("paper2020")));
}

void CardSavesTest::writeCardFileSameCardRule()
{
    QTemporaryDir vault;
    const QString source = vault.filePath(QStringLiteral("cards/4--old.md"));
    const QString target = vault.filePath(QStringLiteral("cards/4--new.md"));
    write(target, ":ZETTEL:\n:id: Z1\n:type: zettel\n:zettel-id: 4A\n:title: New\n:END:\n\n# New\n");
    // The card starts as a copy of the one at the target and is then changed, so that its uuid no
    // longer matches Z1 and its address 4a equals 4A only when case is ignored. The overwrite
    // further down can then rest on the address alone.
    ZettelCard card = readPlacedCard(target);
    card.zettelID = QStringLiteral("4a");
    card.uuid = QStringLiteral(" other ");

    // The source still exists: the target belongs to another file.
    write(source, "source");
    QVERIFY_THROWS_EXCEPTION(CardFileWriteError, writeCardFile(source, target, card, QStringLiteral("x")));
    // The refusal must come before anything is moved or removed, so the source still holds its
    // text.
    QCOMPARE(contents(source), QByteArray("source"));

    // Source gone, same address ignoring case: overwritten.
    QFile::remove(source);
    // The text argument lands in the file as given and is not rendered from the card, which is why
    // a plain word is enough to tell which call wrote the file.
    writeCardFile(source, target, card, QStringLiteral("same"));
    QCOMPARE(contents(target), QByteArray("same"));

    // Source gone, a different card at the target: refused.
    write(target, ":ZETTEL:\n:id: Z2\n:type: zettel\n:zettel-id: 5\n:title: New\n:END:\n\n# New\n");
    QVERIFY_THROWS_EXCEPTION(CardFileWriteError, writeCardFile(source, target, card, QStringLiteral("x")));
    // Now the uuid matches Z2 while the addresses 4a and 5 still differ. Either match on its own
    // is enough to count as the same card.
    card.uuid = QStringLiteral("Z2");
    writeCardFile(source, target, card, QStringLiteral("same uuid"));
    QCOMPARE(contents(target), QByteArray("same uuid"));

    // A rename to a free name moves the card.
    write(source, "source");
    const QString free = vault.filePath(QStringLiteral("cards/4--free.md"));
    writeCardFile(source, free, card, QStringLiteral("moved"));
    QCOMPARE(contents(free), QByteArray("moved"));
    QVERIFY(!QFile::exists(source));
}

void CardSavesTest::trashMovesWithoutOverwriting()
{
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/note.md"));
    write(path, ":ZETTEL:\n:id: U1\n:type: inbox\n:END:\n\nnew");
    // An earlier file of the same name already lies in the trash, so the move has to pick another
    // name: note.md becomes note (1).md and the earlier file keeps its bytes.
    write(vault.filePath(QStringLiteral("trash/note.md")), "earlier");
    trashInboxCard(readUnplacedCard(path), vault.path());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(contents(vault.filePath(QStringLiteral("trash/note.md"))), QByteArray("earlier"));
    // Trashing moves the file without rendering it again: no updated stamp, title or heading is
    // added to the text.
    QCOMPARE(contents(vault.filePath(QStringLiteral("trash/note (1).md"))),
             QByteArray(":ZETTEL:\n:id: U1\n:type: inbox\n:END:\n\nnew"));

    // moveFileUnlessTaken itself refuses a taken name.
    write(path, "again");
    // The guard is built from a fresh reading of the file, so no outside change is in play and the
    // refusal comes from the taken name alone.
    CardFileGuard guard(readUnplacedCard(path), vault.path(), now);
    QVERIFY_THROWS_EXCEPTION(CardFileWriteError,
                             moveFileUnlessTaken(path, vault.filePath(QStringLiteral("trash/note.md")), guard));
    QCOMPARE(contents(path), QByteArray("again"));
}

void CardSavesTest::trashingPendingNoteRemovesSource()
{
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/old.md"));
    write(path, pendingText);
    write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), manifestWithSource("old.md"));
    trashPendingLiteratureNote(readPendingLiteratureNote(path, vault.path()), vault.path());
    QVERIFY(QFile::exists(vault.filePath(QStringLiteral("trash/old.md"))));
    // S1 was the manifest's one source. Once the note is in the trash no source remains, and the
    // manifest file is removed instead of being left with an empty list.
    QVERIFY(!QFile::exists(vault.filePath(QStringLiteral("bibliography-import/manifest.json"))));
}

void CardSavesTest::manifestFailureTellsWhereTheKeptVersionWent_data()
{
    QTest::addColumn<bool>("trash"); // else a save with a new title
    QTest::newRow("save with a new title") << false;
    QTest::newRow("to the trash") << true;
}

// The pending note is written or moved before the manifest follows it; when
// the manifest then fails, its error is what the user reads, and it must
// also tell where another program's version of the note was kept.
void CardSavesTest::manifestFailureTellsWhereTheKeptVersionWent()
{
    QFETCH(bool, trash);
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/old.md"));
    write(path, pendingText);
    write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), manifestWithSource("old.md"));
    // A folder where the generated BibTeX file belongs makes the manifest
    // step fail.
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("bibliography-import/pending-sources.bib/x"))));
    // The order matters here: the note is read first and the file changed afterwards. The save or
    // trash then meets a text that differs from the one its card came from, which is what makes it
    // keep a copy.
    const PendingLiteratureNote note = readPendingLiteratureNote(path, vault.path());
    const QByteArray theirs = QByteArray(pendingText).replace("Notes", "Their notes");
    write(path, theirs);

    // Stays empty when nothing is thrown, and the endsWith check below then fails, so a missing
    // error cannot pass unnoticed.
    QString failure;
    try {
        if (trash)
            trashPendingLiteratureNote(note, vault.path());
        else
            updatePendingLiteratureNote(note, QStringLiteral("New"), QStringLiteral("Notes"), now);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    const QDir conflicts(vault.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    // Exactly one copy is expected: the failing manifest step must not lead to a second one.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(conflicts.filePath(kept.first())), theirs);
    // The expected sentence comes from the same description() the program uses, so the test fixes
    // where the sentence stands and which paths it names, not its wording.
    const QString keptSentence = KeptCardVersion{path, conflicts.filePath(kept.first())}.description();
    // The sentence has to follow the manifest's own error after a blank. The next check rules out
    // a message that opens with it, so the reader learns first what failed and then where the copy
    // is.
    QVERIFY2(failure.endsWith(u' ' + keptSentence), qPrintable(failure));
    QVERIFY2(!failure.startsWith(keptSentence), qPrintable(failure));
}

namespace {

// Saves `card` with a new title and body while another program may write
// its version of the card (`theirs`) to the target right after the save's
// write. The saved card must be the one written, whatever the file then
// holds; and when another program wrote, the next save must keep its
// version aside before replacing it.
template <typename Card, typename Save, typename Read>
void checkOwnTextReadBack(const Card &card, const QString &target, const QByteArray &theirs, bool outsideWrite,
                          Save save, Read read, Card &saved)
{
    // Both kinds of row run through the same coordinator. Without a target it has nothing to
    // write, and wrote() must then stay false.
    testing::OutsideWriteCoordinator elsewhere(outsideWrite ? target : QString(), theirs);
    {
        const ScopedFileCoordinator scope(elsewhere);
        // The card leaves through a reference parameter because the helper has to return void: a
        // failing QCOMPARE returns from it without a value. The scope ends right after this save,
        // so the second save below runs without the outside writer.
        saved = save(card, QStringLiteral("New"), QStringLiteral("Mine")).card;
    }
    // Confirms that the outside write really took place. If the target were guessed wrong, the row
    // would otherwise test nothing.
    QCOMPARE(elsewhere.wrote(), outsideWrite);
    QCOMPARE(saved.fileURL, target);
    QCOMPARE(saved.title, QStringLiteral("New"));
    QCOMPARE(saved.body, QStringLiteral("Mine"));
    QCOMPARE(saved.uuid, card.uuid);
    // This comparison holds only while nobody else wrote. After an outside write, reading the
    // target would give their body, which is the very card the save must not return.
    if (!outsideWrite)
        QCOMPARE(saved, read(target));

    // This save starts from the returned card and keeps the same title, so it replaces the same
    // file. Had the first save returned a card read back from disk, their text would look like our
    // own, no difference would be found and it would be overwritten without a copy.
    const QList<KeptCardVersion> kept = save(saved, QStringLiteral("New"), QStringLiteral("Mine again")).keptVersions;
    QCOMPARE(kept.size(), outsideWrite ? 1 : 0);
    if (outsideWrite)
        QCOMPARE(contents(kept.first().keptCopyURL), theirs);
}

} // namespace

void CardSavesTest::saveReadsBackItsOwnText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("outsideWrite");
    // Three kinds with two rows each give six rows; the format puts the kind into the row's name
    // so a failure tells which one it was.
    for (const char *kind : {"inbox", "literature", "pending"}) {
        QTest::addRow("%s, no outside write", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, another program writes after the save", kind) << QString::fromLatin1(kind) << true;
    }
}

void CardSavesTest::saveReadsBackItsOwnText()
{
    QFETCH(QString, kind);
    QFETCH(bool, outsideWrite);
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/old.md"));
    // Takes the text by value, so the caller's array stays as it is. The body must contain
    // "Notes", or their version would equal ours and no change could be noticed.
    const auto theirVersionOf = [](QByteArray text) { return text.replace("Notes", "Their notes"); };
    if (kind == u"inbox") {
        const QByteArray text = ":ZETTEL:\n:id: U1\n:type: inbox\n:title: Old\n:END:\n\n# Old\n\nNotes";
        write(path, text);
        UnplacedCard saved;
        // The expected target is also where the outside writer strikes, so it has to follow the
        // naming rule of the kind: an inbox card keeps its stem, old.md becoming old--new.md.
        checkOwnTextReadBack(readUnplacedCard(path), vault.filePath(QStringLiteral("cards/old--new.md")),
            theirVersionOf(text), outsideWrite,
            [](const UnplacedCard &card, const QString &title, const QString &body) {
                return updateInboxCard(card, title, body, now);
            },
            [](const QString &file) { return readUnplacedCard(file); }, saved);
    } else if (kind == u"literature") {
        const QByteArray text
            = ":ZETTEL:\n:id: L1\n:type: lit\n:citekey: Smith2020\n:title: Old\n:END:\n\n# Old\n\nNotes";
        write(path, text);
        LiteratureNote saved;
        // Here the stem comes from the citekey instead, so the target is smith2020--new.md
        // although the file starts as old.md.
        checkOwnTextReadBack(readLiteratureNote(path), vault.filePath(QStringLiteral("cards/smith2020--new.md")),
            theirVersionOf(text), outsideWrite,
            [](const LiteratureNote &note, const QString &title, const QString &body) {
                return updateLiteratureNote(note, title, body, now);
            },
            [](const QString &file) { return readLiteratureNote(file); }, saved);
    } else {
        write(path, pendingText);
        // The manifest must be there before the note is read below, and its note name must match
        // old.md. The first save then moves both to old--new.md, and the second save has to find
        // them in step.
        write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), manifestWithSource("old.md"));
        const QString vaultPath = vault.path();
        PendingLiteratureNote saved;
        checkOwnTextReadBack(readPendingLiteratureNote(path, vaultPath),
            vault.filePath(QStringLiteral("cards/old--new.md")), theirVersionOf(pendingText), outsideWrite,
            [](const PendingLiteratureNote &note, const QString &title, const QString &body) {
                return updatePendingLiteratureNote(note, title, body, now);
            },
            [&](const QString &file) { return readPendingLiteratureNote(file, vaultPath); }, saved);
        // The hand-off manifest gives the note its key either way.
        QCOMPARE(saved.temporaryBibKey, std::optional<QString>(QStringLiteral("paper2020")));
    }
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included at
// the end, after the class. The tests need no display, hence the main function without a GUI.
QTEST_GUILESS_MAIN(CardSavesTest)
#include "tst_card_saves.moc"
