/*
 * Exercises the functions that create, bind and reconcile literature notes, working on real files
 * in temporary vaults. A typical case writes card files, calls one writer with a fixed time, then
 * compares file names, exact bytes and the returned note. The failure cases block the manifest
 * rewrite with a folder in the way, or install a coordinator through ScopedFileCoordinator that
 * writes a file on behalf of another program at a chosen moment. The expected texts depend on the
 * shared constants for the time, the pending note and its reconciled form, so these have to change
 * together.
 */
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileCoordinator.h"
#include "platform/FileError.h"
#include "store/CardFileGuard.h"
#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"
#include "store/LiteratureNoteWriters.h"

#include "support/OutsideWriteCoordinator.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>

using namespace sarvinel;
using sarvinel::testing::write;
using sarvinel::testing::contents;

namespace {

// Passed to the writers in place of the clock, so that lines such as ":updated:
// 2026-12-13T10:00:00Z" can be compared byte for byte.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);

// Sorted by name, so comparisons don't depend on directory order. A missing cards folder gives an
// empty list.
QStringList cardFiles(const QTemporaryDir &vault)
{
    return QDir(vault.filePath(QStringLiteral("cards"))).entryList(QDir::Files, QDir::Name);
}

// A null title leaves the field out altogether, while an empty but non-null one is stored. The
// title is inserted last and so replaces a "title" given in `more`.
BibTeXEntry entry(const QString &key, const QString &title, const QMap<QString, QString> &more = {})
{
    BibTeXEntry result;
    result.type = QStringLiteral("book");
    result.key = key;
    result.fields = more;
    if (!title.isNull())
        result.fields.insert(QStringLiteral("title"), title);
    return result;
}

// The bookkeeping keys (pending-source-id, source-status, isbn, doi, url, hub) are there to be
// dropped by reconciliation, while mood is there to survive it. Compare reconciledText.
const QByteArray pendingNote = ":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: Draft\n"
                               ":created: 2026-01-01T00:00:00Z\n:source-status: pending-bibliography\n:isbn: 1\n"
                               ":doi: d\n:url: u\n:hub: yes\n:mood: calm\n:END:\n\n# Draft\n\nMy notes";

// A vault with one pending note and its manifest entry.
void writePendingVault(const QTemporaryDir &vault)
{
    write(vault.filePath(QStringLiteral("cards/pending--draft.md")), pendingNote);
    QJsonObject source;
    // Filler values that no check here compares. The fields that tie the entry to its note are set
    // after the loop.
    for (const char *key : {"status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
                            "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi",
                            "capturedText", "created", "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    // The same S1 as the note's pending-source-id. With noteFileName below, the manifest entry and
    // the card file point at each other.
    source.insert(QStringLiteral("id"), QStringLiteral("S1"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("draft2020"));
    source.insert(QStringLiteral("noteFileName"), QStringLiteral("pending--draft.md"));
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), QJsonDocument(manifest).toJson());
}

// What pendingNote must become: id, created, mood and the body text stay, the type turns from
// lit-pending to lit, and both the title line and the "# Draft" heading take the entry's title.
const QByteArray reconciledText = ":ZETTEL:\n:id: P1\n:type: lit\n:citekey: Doe2021\n:title: Real title\n"
                                  ":created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:00:00Z\n:mood: calm\n"
                                  ":END:\n\n# Real title\n\nMy notes";

// Lets another program (a sync service) write a file while the manifest is
// rewritten, the step whose failure makes a reconciliation undo itself.
class WriteDuringManifestRewrite final : public FileCoordinator {
public:
    // Runs at most once and is empty afterwards, which lets a test check that it really ran.
    std::function<void()> elsewhere;

    std::optional<FileError> coordinate(const QList<FileClaim> &claims, const std::function<void()> &access) override
    {
        // The rewrite is recognised by the shape of its claims alone: exactly one, for writing,
        // with forMerging. The size is tested first because first() must not be called on an empty
        // list.
        const bool manifestRewrite = claims.size() == 1 && claims.first().writing
            && claims.first().option == int(FileWritingOption::forMerging);
        // The member is emptied before the function runs, so a later claim of the same shape, for
        // instance during the undo, does not write the file a second time.
        if (manifestRewrite && elsewhere)
            std::exchange(elsewhere, {})();
        // The real access still runs and its result is passed back unchanged; this class adds the
        // outside write but no error of its own.
        return FileCoordinator::shared().coordinate(claims, access);
    }
};

} // namespace

// QtTest runs the private slots as cases, and a slot ending in _data supplies the rows for the
// case of the same name. The class has no data members, so nothing carries over from one case to
// the next.
class LiteratureNoteWritersTest : public QObject {
    Q_OBJECT

private slots:
    void newNoteText();
    void openReturnsExistingNote();
    void emptyKeyIsRefused();
    void bindKeepsFurtherKeys();
    void bindRefusesTakenKey();
    void openReconcilesLinkedPendingNote();
    void reconcileUndoesWhenManifestFails();
    void reconcileUndoKeepsAnotherProgramsFile_data();
    void reconcileUndoKeepsAnotherProgramsFile();
    void pendingNoteFoundByFileName();
    void fieldValues();
    void writtenNoteIsNotTakenFromAnotherProgram_data();
    void writtenNoteIsNotTakenFromAnotherProgram();
};

void LiteratureNoteWritersTest::newNoteText()
{
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    // The key is trimmed, and the line break with its spaces collapses to one space: "A long\n
    // title" gives "A long title" in the text and "a-long-title" in the file name.
    const LiteratureNote note
        = openOrCreateLiteratureNote(entry(QStringLiteral(" smith2020 "), QStringLiteral("A long\n  title")), vault.path(), now).card;
    const QString path = vault.filePath(QStringLiteral("cards/smith2020--a-long-title.md"));
    QCOMPARE(note.fileURL, path);
    QString text = QString::fromUtf8(contents(path));
    // The id differs on every run, so it is replaced by a fixed word before the whole text is
    // compared. MultilineOption lets ^ and $ match at the inner line ends; an id of another form
    // stays as it is and fails the comparison.
    text.replace(QRegularExpression(QStringLiteral("^:id: [0-9A-F-]{36}$"), QRegularExpression::MultilineOption),
                 QStringLiteral(":id: ID"));
    QCOMPARE(text, QStringLiteral(":ZETTEL:\n:id: ID\n:type: lit\n:citekey: smith2020\n:title: A long title\n"
                                  ":created: 2026-12-13T10:00:00Z\n:updated: 2026-12-13T10:00:00Z\n:END:\n\n"
                                  "# A long title\n"));
    QCOMPARE(note.citekey, QStringLiteral("smith2020"));
    QCOMPARE(note.title, QStringLiteral("A long title"));

    // A title-less entry falls back to the display title's placeholder.
    const LiteratureNote untitled = openOrCreateLiteratureNote(entry(QStringLiteral("key"), QString()), vault.path(), now).card;
    QVERIFY(untitled.fileURL.endsWith(QStringLiteral("/key--untitled-source.md")));
}

// Keys match regardless of case, so SMITH2020 fits both cards. The one returned must be the first
// in readLiteratureNotes' order, and no third file may appear.
void LiteratureNoteWritersTest::openReturnsExistingNote()
{
    QTemporaryDir vault;
    write(vault.filePath(QStringLiteral("cards/a.md")), ":ZETTEL:\n:type: lit\n:citekey: Smith2020\n:title: B\n:END:\n");
    write(vault.filePath(QStringLiteral("cards/b.md")), ":ZETTEL:\n:type: lit\n:citekey: smith2020\n:title: A\n:END:\n");
    const QStringList before = cardFiles(vault);
    const LiteratureNote note = openOrCreateLiteratureNote(entry(QStringLiteral("SMITH2020"), QStringLiteral("T")), vault.path(), now).card;
    QCOMPARE(note, readLiteratureNotes(vault.path()).first());
    QCOMPARE(cardFiles(vault), before);
}

// A key of only whitespace counts as empty. The refusal has to come before anything is written, so
// not even a cards folder is left behind.
void LiteratureNoteWritersTest::emptyKeyIsRefused()
{
    QTemporaryDir vault;
    QVERIFY_THROWS_EXCEPTION(LiteratureNoteError,
                             openOrCreateLiteratureNote(entry(QStringLiteral(" \n"), QStringLiteral("T")), vault.path(), now));
    QVERIFY(QDir(vault.path()).isEmpty());
}

void LiteratureNoteWritersTest::bindKeepsFurtherKeys()
{
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("cards/20260101000000--idea.md"));
    write(path, ":ZETTEL:\n:id: U1\n:title: Idea\n:type: inbox\n:created: 2026-01-01T00:00:00Z\n:links: x\n"
                ":tags: t\n:hub: yes\n:zettel-id: 4\n:END:\n\n# Idea\n\nBody");
    const LiteratureNote note = bindInboxCardAsLiteratureNote(
        readUnplacedCard(path), entry(QStringLiteral("Doe2021"), QStringLiteral("Real title")), vault.path(), now).card;
    const QString target = vault.filePath(QStringLiteral("cards/doe2021--real-title.md"));
    // The id, created, tags and links lines are carried over, with tags now ahead of links, while
    // hub and zettel-id are dropped. The old heading is replaced and the body below it stays.
    QCOMPARE(contents(target), QByteArray(":ZETTEL:\n:id: U1\n:type: lit\n:citekey: Doe2021\n:title: Real title\n"
                                          ":created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:00:00Z\n:tags: t\n"
                                          ":links: x\n:END:\n\n# Real title\n\nBody"));
    // Binding moves the card to its new name; a file left under the old one would be a second card
    // with the id U1.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(note.fileURL, target);
}

// The existing card spells the key doe2021 and the entry Doe2021, so this also covers matching
// without regard to case.
void LiteratureNoteWritersTest::bindRefusesTakenKey()
{
    QTemporaryDir vault;
    write(vault.filePath(QStringLiteral("cards/doe.md")), ":ZETTEL:\n:type: lit\n:citekey: doe2021\n:END:\n");
    const QString path = vault.filePath(QStringLiteral("cards/1--idea.md"));
    write(path, ":ZETTEL:\n:id: U1\n:type: inbox\n:END:\n\nBody");
    try {
        bindInboxCardAsLiteratureNote(readUnplacedCard(path), entry(QStringLiteral("Doe2021"), QStringLiteral("T")),
                                      vault.path(), now);
        QFAIL("a second note for the key must be refused");
    } catch (const LiteratureNoteError &error) {
        QCOMPARE(error.errorCase(), LiteratureNoteError::Case::noteAlreadyExists);
        // The error carries the key as the entry spells it, not as the existing card does.
        QCOMPARE(error.detail(), QStringLiteral("Doe2021"));
    }
    QCOMPARE(cardFiles(vault), (QStringList{"1--idea.md", "doe.md"}));
}

void LiteratureNoteWritersTest::openReconcilesLinkedPendingNote()
{
    QTemporaryDir vault;
    writePendingVault(vault);
    // The link value " s1 " must find the source S1, so it is trimmed and compared without regard
    // to case. Opening the entry then converts the pending note instead of creating a second one.
    const BibTeXEntry linked = entry(QStringLiteral("Doe2021"), QStringLiteral("Real title"),
                                     {{QStringLiteral("duduradiduzapendingid"), QStringLiteral(" s1 ")}});
    const LiteratureNote note = openOrCreateLiteratureNote(linked, vault.path(), now).card;
    QCOMPARE(cardFiles(vault), QStringList{"doe2021--real-title.md"});
    QCOMPARE(contents(note.fileURL), reconciledText);
    QCOMPARE(note.uuid, QStringLiteral("P1"));
    // The reconciled source was the manifest's only one, and the file goes with it rather than
    // staying with an empty list.
    QVERIFY(!QFile::exists(vault.filePath(QStringLiteral("bibliography-import/manifest.json"))));
}

// The note must be back under its old name with its original bytes once the manifest step has
// thrown. No card holds Doe2021 after that undo, so the refusal in the second half can only come
// from the set passed in.
void LiteratureNoteWritersTest::reconcileUndoesWhenManifestFails()
{
    QTemporaryDir vault;
    writePendingVault(vault);
    // A folder where the generated BibTeX file belongs makes the manifest
    // rewrite fail.
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("bibliography-import/pending-sources.bib/x"))));
    const PendingLiteratureNote pending
        = readPendingLiteratureNote(vault.filePath(QStringLiteral("cards/pending--draft.md")), vault.path());
    // Nothing was kept aside, so the manifest's error goes on unchanged.
    QVERIFY_THROWS_EXCEPTION(FileError,
                             reconcilePendingLiteratureNote(pending, entry(QStringLiteral("Doe2021"), QStringLiteral("Real title")),
                                                            vault.path(), QSet<QString>{}, now));
    QCOMPARE(cardFiles(vault), QStringList{"pending--draft.md"});
    QCOMPARE(contents(pending.fileURL), pendingNote);

    // Taken keys given by the caller are honoured without reading the vault.
    QVERIFY_THROWS_EXCEPTION(LiteratureNoteError,
                             reconcilePendingLiteratureNote(pending, entry(QStringLiteral("Doe2021"), QStringLiteral("T")),
                                                            vault.path(), QSet<QString>{"doe2021"}, now));
}

void LiteratureNoteWritersTest::reconcileUndoKeepsAnotherProgramsFile_data()
{
    QTest::addColumn<QString>("changed"); // the card file another program writes meanwhile
    // The two rows cover both ends of the move: the name the undo needs back, and the new file it
    // has to take away.
    QTest::newRow("old name written again") << QStringLiteral("cards/pending--draft.md");
    QTest::newRow("new note edited") << QStringLiteral("cards/doe2021--real-title.md");
}

// The undo puts the pending note back under its old name; what another
// program wrote under either name after the note moved is kept aside.
void LiteratureNoteWritersTest::reconcileUndoKeepsAnotherProgramsFile()
{
    QFETCH(QString, changed);
    QTemporaryDir vault;
    writePendingVault(vault);
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("bibliography-import/pending-sources.bib/x"))));
    const PendingLiteratureNote pending
        = readPendingLiteratureNote(vault.filePath(QStringLiteral("cards/pending--draft.md")), vault.path());
    // Has the same id and citekey as the reconciled note, so the outside version can't be told
    // apart by identity, only by its content.
    const QByteArray theirs = ":ZETTEL:\n:id: P1\n:type: lit\n:citekey: Doe2021\n:END:\n\n# Theirs\n\nTheir notes";
    WriteDuringManifestRewrite coordinator;
    coordinator.elsewhere = [&] { write(vault.filePath(changed), theirs); };
    QString failure;
    {
        // Installed around the reconciliation only; the setup before it and the checks after it
        // run without the outside writer.
        const ScopedFileCoordinator scoped(coordinator);
        try {
            reconcilePendingLiteratureNote(pending, entry(QStringLiteral("Doe2021"), QStringLiteral("Real title")),
                vault.path(), QSet<QString>{}, now);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    // Shows that the manifest rewrite was recognised and the outside write took place. If the
    // claims ever change shape, the case fails here first.
    QVERIFY(!coordinator.elsewhere);
    QCOMPARE(cardFiles(vault), QStringList{"pending--draft.md"});
    QCOMPARE(contents(pending.fileURL), pendingNote);
    const QDir conflicts(vault.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    // QCOMPARE leaves the function on a mismatch, so first() below is never called on an empty
    // list.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(conflicts.filePath(kept.first())), theirs);

    // The failure tells the manifest's error, then where the copy went.
    const QString keptSentence
        = KeptCardVersion{vault.filePath(changed), conflicts.filePath(kept.first())}.description();
    QVERIFY2(failure.endsWith(u' ' + keptSentence), qPrintable(failure));
    // The message must not consist of the kept-copy sentence alone, or the reason for the failure
    // would be lost.
    QVERIFY2(!failure.startsWith(keptSentence), qPrintable(failure));
}

void LiteratureNoteWritersTest::pendingNoteFoundByFileName()
{
    QTemporaryDir vault;
    writePendingVault(vault);
    // The id "nope" matches no source, which leaves the file name to decide; it is matched without
    // regard to case.
    const auto byName = [&](const QString &id, const QString &name) {
        return pendingLiteratureNoteForEntry(entry(QStringLiteral("k"), QStringLiteral("T"),
                                                   {{QStringLiteral("duduradiduzapendingid"), id},
                                                    {QStringLiteral("duduradiduzapendingnote"), name}}),
                                             vault.path());
    };
    QCOMPARE(byName(QStringLiteral("nope"), QStringLiteral("PENDING--Draft.md"))->uuid, QStringLiteral("P1"));
    // When neither id nor name fits, the result is empty, even though the vault holds just one
    // pending note.
    QCOMPARE(byName(QStringLiteral("nope"), QStringLiteral("other.md")), std::nullopt);
    QCOMPARE(pendingLiteratureNoteForEntry(entry(QStringLiteral("k"), QStringLiteral("T")), vault.path()), std::nullopt);
}

void LiteratureNoteWritersTest::fieldValues()
{
    // The helper stores the title with its spaces and line break, so the trimming checked below is
    // done by bibTeXFieldValue. Names are trimmed and matched regardless of case on either side,
    // and a blank value counts as absent.
    BibTeXEntry e = entry(QStringLiteral("k"), QStringLiteral(" Title \n"));
    e.fields.insert(QStringLiteral("Mixed"), QStringLiteral("m"));
    e.fields.insert(QStringLiteral("blank"), QStringLiteral("  "));
    QCOMPARE(bibTeXFieldValue(e, QStringLiteral(" TITLE ")), std::optional<QString>(QStringLiteral("Title")));
    QCOMPARE(bibTeXFieldValue(e, QStringLiteral("mixed")), std::optional<QString>(QStringLiteral("m")));
    QCOMPARE(bibTeXFieldValue(e, QStringLiteral("blank")), std::nullopt);
    QCOMPARE(bibTeXFieldValue(e, QStringLiteral(" ")), std::nullopt);
    QCOMPARE(bibTeXFieldValue(e, QStringLiteral("absent")), std::nullopt);
}

void LiteratureNoteWritersTest::writtenNoteIsNotTakenFromAnotherProgram_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("new note") << QStringLiteral("open");
    QTest::newRow("bound inbox card") << QStringLiteral("bind");
    QTest::newRow("reconciled pending note") << QStringLiteral("reconcile");
}

// Another program writes the note's file right after this program wrote it.
// The note returned is the one written, so the next save's guard finds the
// file changed and keeps the other program's version aside.
void LiteratureNoteWritersTest::writtenNoteIsNotTakenFromAnotherProgram()
{
    QFETCH(QString, writer);
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    const QString target = vault.filePath(QStringLiteral("cards/doe2021--real-title.md"));
    const QByteArray theirs
        = ":ZETTEL:\n:id: THEIRS\n:type: lit\n:citekey: Doe2021\n:title: Their title\n:END:\n\n# Their title\n";
    // All three writers get this same entry and so end at the same file name, which is why a
    // single target serves every row.
    const BibTeXEntry source = entry(QStringLiteral("Doe2021"), QStringLiteral("Real title"));
    testing::OutsideWriteCoordinator elsewhere(target, theirs);
    const ScopedFileCoordinator scope(elsewhere);

    LiteratureNote note;
    if (writer == u"open") {
        note = openOrCreateLiteratureNote(source, vault.path(), now).card;
    } else if (writer == u"bind") {
        const QString path = vault.filePath(QStringLiteral("cards/1--idea.md"));
        write(path, ":ZETTEL:\n:id: U1\n:type: inbox\n:title: Idea\n:END:\n\n# Idea\n\nBody");
        note = bindInboxCardAsLiteratureNote(readUnplacedCard(path), source, vault.path(), now).card;
    } else {
        writePendingVault(vault);
        const PendingLiteratureNote pending
            = readPendingLiteratureNote(vault.filePath(QStringLiteral("cards/pending--draft.md")), vault.path());
        note = reconcilePendingLiteratureNote(pending, source, vault.path(), std::nullopt, now).card;
    }
    // Without this check, the title and uuid comparisons below could pass although no outside
    // write had happened.
    QVERIFY(elsewhere.wrote());
    QCOMPARE(note.fileURL, target);
    QCOMPARE(note.title, QStringLiteral("Real title"));
    // The expected uuid depends on the row (a new one, U1 or P1), so only the other program's id
    // is ruled out.
    QVERIFY(note.uuid != QStringLiteral("THEIRS"));

    // The guard takes the returned note as what the file should hold. Had the writer read the note
    // back from disk, it would match the outside version, and that version would be replaced
    // without a copy being kept.
    CardFileGuard nextSavesGuard(note, vault.path(), now);
    nextSavesGuard.beforeReplacing(target);
    QCOMPARE(nextSavesGuard.keptVersions().size(), 1);
    QCOMPARE(contents(nextSavesGuard.keptVersions().first().keptCopyURL), theirs);
}

// No widgets are used, so the tests run without a GUI application. The .moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LiteratureNoteWritersTest)
#include "tst_literature_note_writers.moc"
