/*
 * Checks what rewriting a placed card leaves on disk and what it hands back. A test builds a
 * throwaway vault, reads a card from it, calls rewritePlacedCardFile or updateHubStatus, and then
 * compares file bytes, folder listings and the returned card. The card value is read before the
 * disk is altered, so the tests that change, delete or lock something afterwards exercise the gap
 * between what the caller holds and what the file holds. The clock is passed in, which lets whole
 * files be compared byte for byte.
 */
#include "workbench/PlacedCardRewrite.h"

#include "store/CardFileGuard.h"
#include "store/CardReaders.h"
#include "store/IndexEntryFiles.h"
#include "store/CardStoreErrors.h"

#include "platform/FileCoordinator.h"
#include "platform/FileStamp.h"
#include "support/OutsideWriteCoordinator.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Passed to the rewrites as their clock. Being in UTC, it gives the line ":updated:
// 2026-03-04T05:06:07Z" whatever time zone the test runs in.
const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());

// The drawer keys are deliberately out of the written order, and the two unknown keys stand as
// zz-custom before aa-extra, so a save that merely copied the drawer would be noticed. There is no
// :updated: key, so one found after a save was added by it.
const QByteArray lampText = ":ZETTEL:\n:links: 12\n:zz-custom: keep\n:hub: yes\n:type: zettel\n:title: Lamp\n"
                            ":created: 2020-01-01T00:00:00Z\n:zettel-id: 4a\n:id: LAMP-UUID\n:aa-extra: first\n"
                            ":END:\n\n# Lamp\n\nOld body.\n";

// Cards and Index entries live in sibling folders under one temporary directory, which is deleted
// with the struct. The methods only compute paths; they create nothing, so a Vault must stay alive
// as long as its paths are used.
struct Vault {
    QTemporaryDir dir;
    QString cards() const { return dir.path() + QStringLiteral("/cards"); }
    QString card(const QString &name) const { return cards() + u'/' + name; }
    QString entry(const QString &name) const { return dir.path() + QStringLiteral("/index/") + name; }
};

// Turns a thrown error into text that can be compared. An empty result means nothing was thrown,
// so callers expecting a refusal must check for a message. An exception not derived from
// std::exception passes through and fails the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class PlacedCardRewriteTest : public QObject {
    Q_OBJECT

private slots:
    void bodySaveWritesTheFixedDrawerOrder();
    void savedCardKeepsTheHandedBody();
    // QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row, so the two names must change together.
    void identifierChoice_data();
    void identifierChoice();
    void titleChangeRenamesAndRetitlesTheIndex();
    void refusals_data();
    void refusals();
    void hubToggle_data();
    void hubToggle();
    void readOnlyFolderKeepsTheOldFile();
    void indexFailureTellsWhereTheKeptVersionWent();
    void cardDeletedOnDiskIsWrittenAgain();
    void readBackTakesOnlyItsOwnText_data();
    void readBackTakesOnlyItsOwnText();
};

void PlacedCardRewriteTest::bodySaveWritesTheFixedDrawerOrder()
{
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));

    // The card's own title is passed back, so the file name stays as it is and only the body and
    // the drawer change.
    const ZettelCard saved = rewritePlacedCardFile(card, card.title, QStringLiteral("\n  New body.  \n\n"), std::nullopt, now).card;
    // The whole file is compared because order is the point: known keys come first in a fixed
    // order, then unknown ones, with aa-extra now ahead of zz-custom. A body save leaves ":hub:
    // yes" as it was spelled, and the trimmed body ends the file without a newline.
    QCOMPARE(contents(vault.card("4a--lamp.md")),
        QByteArray(":ZETTEL:\n:id: LAMP-UUID\n:zettel-id: 4a\n:title: Lamp\n:created: 2020-01-01T00:00:00Z\n"
                   ":updated: 2026-03-04T05:06:07Z\n:type: zettel\n:hub: yes\n:links: 12\n:aa-extra: first\n"
                   ":zz-custom: keep\n:END:\n\n# Lamp\n\nNew body."));
    QCOMPARE(saved.body, QStringLiteral("New body."));
    QCOMPARE(saved.id, vault.card("4a--lamp.md"));
}

void PlacedCardRewriteTest::savedCardKeepsTheHandedBody()
{
    // A body as the editor keeps it comes back as the text handed in, which
    // the editor's draft holds: no second copy of a long body.
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));
    // No blanks at either end: trimming has nothing to remove, so the string can be passed through
    // instead of being rebuilt.
    const QString body = QString::fromUtf8("A body that links [[4a]] and cites [@doe].");

    const ZettelCard saved = rewritePlacedCardFile(card, card.title, body, std::nullopt, now).card;
    // Looks at whether both strings use the same buffer. Comparing the text would also pass for a
    // copy.
    QVERIFY(saved.body.isSharedWith(body));
    QCOMPARE(saved, readPlacedCard(vault.card("4a--lamp.md")));
}

void PlacedCardRewriteTest::identifierChoice_data()
{
    QTest::addColumn<QByteArray>("drawerID"); // the id line, or nothing
    QTest::addColumn<QString>("expected");    // a pattern for the written id
    QTest::newRow("drawer id kept") << QByteArray(":id: custom-7\n") << QStringLiteral("custom-7");
    // Eight hex digits, a hyphen and 27 more digits or hyphens make the 36 characters of a UUID.
    // Lower-case letters do not match.
    QTest::newRow("none: a new upper-case UUID") << QByteArray() << QStringLiteral("[0-9A-F]{8}-[0-9A-F-]{27}");
}

void PlacedCardRewriteTest::identifierChoice()
{
    QFETCH(QByteArray, drawerID);
    QFETCH(QString, expected);
    Vault vault;
    // In the row without an id the line is left out altogether, rather than written with an empty
    // value.
    write(vault.card("4a--lamp.md"), ":ZETTEL:\n" + drawerID + ":type: zettel\n:zettel-id: 4a\n:END:\n\n# Lamp\n");
    ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));
    // A card value that never had a uuid: the drawer decides.
    card.uuid.reset();
    rewritePlacedCardFile(card, card.title, card.body, std::nullopt, now);
    const QString text = QString::fromUtf8(contents(vault.card("4a--lamp.md")));
    // The pattern is anchored to the start of the text and runs through the line after the id, so
    // it also proves that the id comes first, fills its whole line and is followed by the address.
    QVERIFY2(QRegularExpression(QStringLiteral("^:ZETTEL:\n:id: ") + expected + QStringLiteral("\n:zettel-id: 4a\n"))
                 .match(text)
                 .hasMatch(),
        qPrintable(text));
    // No created key appears where there was none.
    QVERIFY(!text.contains(QStringLiteral(":created:")));
}

void PlacedCardRewriteTest::titleChangeRenamesAndRetitlesTheIndex()
{
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    // Only this entry links to 4a. Its second link, and the other entry below, show that a title
    // change touches no more than the links to the renamed card.
    write(vault.entry("light.md"), ":INDEX:\n:id: L\n:END:\n\n# Light\n\n- [[4a | Lamp]]\n- [[12 | Twelve]]");
    write(vault.entry("other.md"), ":INDEX:\n:id: O\n:END:\n\n# Other\n\n- [[12 | Twelve]]");
    const QByteArray untouched = contents(vault.entry("other.md"));
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));

    // No entries are handed in, yet light.md must still be retitled. The blanks around the title
    // must reach neither the stored title nor the file name.
    const ZettelCard saved = rewritePlacedCardFile(card, QStringLiteral("  Rope "), card.body, std::nullopt, now).card;
    QCOMPARE(saved.id, vault.card("4a--rope.md"));
    QCOMPARE(saved.title, QStringLiteral("Rope"));
    QCOMPARE(saved.uuid, std::optional(QStringLiteral("LAMP-UUID")));
    QVERIFY(!QFile::exists(vault.card("4a--lamp.md")));
    QVERIFY(contents(vault.entry("light.md")).contains("[[4a | Rope]]"));
    QCOMPARE(contents(vault.entry("other.md")), untouched);
}

void PlacedCardRewriteTest::refusals_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank title") << QStringLiteral(" \n\t ") << QStringLiteral("A card title cannot be empty.");
    QTest::newRow("name of another file")
        << QStringLiteral("Rope") << QStringLiteral("A card file already exists with this name: 4a--rope.md.");
}

void PlacedCardRewriteTest::refusals()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    // The file in the way holds address 4b although its name begins with 4a, so the refusal has to
    // come from the file name, not from an address clash.
    write(vault.card("4a--rope.md"), ":ZETTEL:\n:id: OTHER\n:type: zettel\n:zettel-id: 4b\n:END:\n\n# Rope\n");
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));

    // The body differs from the one on disk, so a save that wrote before refusing would show up in
    // the byte comparison below.
    QCOMPARE(errorOf([&] { rewritePlacedCardFile(card, title, QStringLiteral("Lost?"), std::nullopt, now); }), message);
    QCOMPARE(contents(vault.card("4a--lamp.md")), lampText);
    QVERIFY(contents(vault.card("4a--rope.md")).contains("OTHER"));
}

void PlacedCardRewriteTest::hubToggle_data()
{
    QTest::addColumn<QByteArray>("hubLine");
    QTest::addColumn<bool>("isHub");
    QTest::addColumn<QByteArray>("expectedHubLine");
    QTest::newRow("on") << QByteArray() << true << QByteArray(":hub: true\n");
    // Unlike a body save, which keeps "yes" as written, switching the hub on rewrites the value to
    // "true".
    QTest::newRow("yes becomes true") << QByteArray(":hub: yes\n") << true << QByteArray(":hub: true\n");
    QTest::newRow("off removes the key") << QByteArray(":hub: true\n") << false << QByteArray();
}

void PlacedCardRewriteTest::hubToggle()
{
    QFETCH(QByteArray, hubLine);
    QFETCH(bool, isHub);
    QFETCH(QByteArray, expectedHubLine);
    Vault vault;
    // A file name not in the address--slug form is renamed by the toggle.
    write(vault.card("lamp card.md"),
        ":ZETTEL:\n:id: U\n:type: zettel\n:zettel-id: 4a\n:title: Lamp\n" + hubLine + ":links: 1\n:END:\n\n# Lamp\n\nB");
    const ZettelCard card = readPlacedCard(vault.card("lamp card.md"));

    const ZettelCard saved = updateHubStatus(card, isHub, now).card;
    QCOMPARE(saved.isHub(), isHub);
    QVERIFY(!QFile::exists(vault.card("lamp card.md")));
    QCOMPARE(contents(vault.card("4a--lamp.md")),
        ":ZETTEL:\n:id: U\n:zettel-id: 4a\n:title: Lamp\n:updated: 2026-03-04T05:06:07Z\n:type: zettel\n"
            + expectedHubLine + ":links: 1\n:END:\n\n# Lamp\n\nB");
}

void PlacedCardRewriteTest::readOnlyFolderKeepsTheOldFile()
{
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));
    // Without write permission on the folder no file can be created or renamed in it, though the
    // card file itself could still be overwritten in place. The save has to fail instead of doing
    // that.
    QFile(vault.cards()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // A superuser is not held back by permission bits; the saves would then succeed and the checks
    // below would be meaningless.
    if (QFileInfo(vault.cards()).isWritable())
        QSKIP("Folder permissions do not bind this user.");

    const QString bodyError = errorOf([&] { rewritePlacedCardFile(card, card.title, QStringLiteral("Draft"), std::nullopt, now); });
    const QString renameError = errorOf([&] { rewritePlacedCardFile(card, QStringLiteral("Rope"), card.body, std::nullopt, now); });
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // the temporary folder could then not be emptied.
    QFile(vault.cards()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!bodyError.isEmpty());
    QVERIFY(!renameError.isEmpty());
    QCOMPARE(contents(vault.card("4a--lamp.md")), lampText);
    // Hidden files are listed too, so a temporary file left behind by a failed save would be
    // found.
    QCOMPARE(QDir(vault.cards()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("4a--lamp.md")});
}

// The card is renamed and written before the Index follows its new title;
// when the Index then fails, its error is what the user reads, and it must
// also tell where another program's version of the card was kept.
void PlacedCardRewriteTest::indexFailureTellsWhereTheKeptVersionWent()
{
    Vault vault;
    write(vault.card("4a--lamp.md"), lampText);
    // An entry that is a link is never written through.
    write(vault.dir.filePath(QStringLiteral("elsewhere.md")), ":INDEX:\n:id: L\n:END:\n\n# Light\n\n- [[4a | Lamp]]");
    // QFile::link does not create missing folders, so the index folder has to exist first.
    QVERIFY(QDir().mkpath(vault.dir.filePath(QStringLiteral("index"))));
    QVERIFY(QFile::link(vault.dir.filePath(QStringLiteral("elsewhere.md")), vault.entry("light.md")));
    const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));
    const QByteArray theirs = QByteArray(lampText).replace("Old body.", "Their body.");
    // Written after the card was read: the rewrite now meets text on disk that its caller has
    // never seen and has to set it aside.
    write(vault.card("4a--lamp.md"), theirs);

    // The Index as the window has it, the link among its entries.
    const QList<IndexEntry> entries{readIndexEntry(vault.entry("light.md"))};

    const QString failure = errorOf([&] { rewritePlacedCardFile(card, QStringLiteral("Rope"), card.body, entries, now); });
    const QDir conflicts(vault.dir.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(conflicts.filePath(kept.first())), theirs);
    // The sentence names the card by its old path, 4a--lamp.md, even though the card has been
    // renamed by the time the Index fails.
    const QString keptSentence
        = KeptCardVersion{vault.card("4a--lamp.md"), conflicts.filePath(kept.first())}.description();
    // Together the two checks fix the order: the Index error first, then a space, then the
    // sentence about the kept version.
    QVERIFY2(failure.endsWith(u' ' + keptSentence), qPrintable(failure));
    QVERIFY2(!failure.startsWith(keptSentence), qPrintable(failure));
}

void PlacedCardRewriteTest::cardDeletedOnDiskIsWrittenAgain()
{
    // The pane still holds the card: its text is written, under either name.
    for (const QString &title : {QStringLiteral("Lamp"), QStringLiteral("Rope")}) {
        // A new vault for each title, so the count below sees one save only. "Lamp" writes to the
        // missing path itself, while "Rope" has to rename a file that is no longer there.
        Vault vault;
        write(vault.card("4a--lamp.md"), lampText);
        const ZettelCard card = readPlacedCard(vault.card("4a--lamp.md"));
        QFile::remove(vault.card("4a--lamp.md"));
        const ZettelCard saved = rewritePlacedCardFile(card, title, QStringLiteral("Kept"), std::nullopt, now).card;
        QCOMPARE(saved.body, QStringLiteral("Kept"));
        QCOMPARE(QDir(vault.cards()).entryList(QDir::Files).size(), 1);
    }
}

void PlacedCardRewriteTest::readBackTakesOnlyItsOwnText_data()
{
    QTest::addColumn<bool>("outsideChange");
    QTest::addColumn<bool>("removes");
    QTest::addColumn<QByteArray>("theirs");
    const QByteArray theirBody = QByteArray(lampText).replace("Old body.", "Their body.");
    QTest::newRow("no outside change") << false << false << QByteArray();
    QTest::newRow("another program writes after the save") << true << false << theirBody;
    // The bytes FF and FE never occur in UTF-8, so this row shows that text which cannot be
    // decoded neither fails the save nor gets altered in the kept copy.
    QTest::newRow("another program writes bytes that are not UTF-8")
        << true << false << QByteArray(theirBody).replace("Their", "Th\xFF\xFEir");
    QTest::newRow("another program deletes the file after the save") << true << true << QByteArray();
}

// The saved card and its stamp tell the index and the vault refresh what the
// file holds. When another program changed the file right after the save, its
// text must not pass for the save's, nor its change make the save fail after
// the write: the saved card is the one written, no stamp vouches for the file,
// and the next save keeps their version aside.
void PlacedCardRewriteTest::readBackTakesOnlyItsOwnText()
{
    QFETCH(bool, outsideChange);
    QFETCH(bool, removes);
    QFETCH(QByteArray, theirs);
    Vault vault;
    const QString path = vault.card("4a--lamp.md");
    write(path, lampText);
    const ZettelCard card = readPlacedCard(path);
    // In the row without an outside change the path is empty, and the check on wrote() confirms
    // that the coordinator then did nothing.
    const QString changedPath = outsideChange ? path : QString();
    OutsideWriteCoordinator elsewhere = removes ? OutsideWriteCoordinator(changedPath, OutsideWriteCoordinator::Removal{})
                                                : OutsideWriteCoordinator(changedPath, theirs);
    // Stays in force to the end of the function, so the second save below runs under the same
    // coordinator.
    const ScopedFileCoordinator scope(elsewhere);

    const CardWriteResult<ZettelCard> saved
        = rewritePlacedCardFile(card, card.title, QStringLiteral("Mine"), std::nullopt, now);
    // Guards the test itself: without it, a coordinator that never fired would go unnoticed here.
    QCOMPARE(elsewhere.wrote(), outsideChange);
    QCOMPARE(saved.card.body, QStringLiteral("Mine"));
    QCOMPARE(saved.card.fileURL, path);
    QCOMPARE(saved.card.uuid, std::optional(QStringLiteral("LAMP-UUID")));
    if (outsideChange) {
        QVERIFY(!saved.readBackStamp);
    } else {
        QCOMPARE(saved.card, readPlacedCard(path));
        // Presence is tested separately, so that a missing stamp cannot pass as a match.
        QVERIFY(saved.readBackStamp && saved.readBackStamp == FileStamp::of(path));
    }

    // Starts from the card the first save returned, as a caller would, so whatever differs from
    // that text counts as another program's version.
    const QList<KeptCardVersion> kept
        = rewritePlacedCardFile(saved.card, card.title, QStringLiteral("Mine again"), std::nullopt, now).keptVersions;
    // A deleted file leaves no text to set aside, so only the rows where the other program wrote
    // something expect a kept copy.
    const bool theirsKept = outsideChange && !removes;
    QCOMPARE(kept.size(), theirsKept ? 1 : 0);
    if (theirsKept)
        QCOMPARE(contents(kept.first().keptCopyURL), theirs);
}

QTEST_GUILESS_MAIN(PlacedCardRewriteTest)
#include "tst_placed_card_rewrite.moc"
