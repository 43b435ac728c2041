/*
 * Creates inbox cards and the welcome card, and places inbox cards as Zettels at an address,
 * checking file names, exact text and refusals. Creating a card picks a name from the time and
 * title, writes the file and returns the card. Placing one checks the address, writes a new file
 * named after it and then removes the inbox file, so a refusal must leave the vault as it was. The
 * last test links the writers to CardFileGuard: the card they return must describe their own text,
 * because the guard compares the file with it before the next replacement.
 */
#include "store/CardFileGuard.h"
#include "store/CardStoreErrors.h"
#include "store/InboxCardWriters.h"

#include "platform/FileCoordinator.h"
#include "support/OutsideWriteCoordinator.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::write;
using sarvinel::testing::contents;

namespace {

// Cards made in one test share this time, so their names collide on purpose and show how a free
// name is found. It gives the stem 20261213100000.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);

// The file's text with its new random id replaced by "ID".
QByteArray withoutID(const QString &path)
{
    QString text = QString::fromUtf8(contents(path));
    // Matches a whole line with 36 upper-case hex digits or dashes. An id in another form is not
    // replaced, so the comparison fails and the form of the id is checked along the way.
    static const QRegularExpression id(QStringLiteral("^:id: [0-9A-F-]{36}$"), QRegularExpression::MultilineOption);
    text.replace(id, QStringLiteral(":id: ID"));
    return text.toUtf8();
}

// Lists files without descending, sorted by name, so expected lists must be in that order. A card
// in cards/inbox does not show up when cards is listed.
QStringList cardFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Writes an inbox card to disk and builds the matching card by hand, without the reader. Text and
// fields have to agree, so a change to one needs the same change in the other. The body keeps its
// leading blanks and final line break, so that a test can see whether placing a card trims them.
UnplacedCard inboxCard(const QTemporaryDir &vault, const QByteArray &title = "Idea")
{
    const QString path = vault.filePath(QStringLiteral("cards/inbox/20260101000000--idea.md"));
    write(path, ":ZETTEL:\n:id: U1\n:title: " + title + "\n:type: inbox\n:created: 2026-01-01T00:00:00Z\n"
                ":tags: t\n:END:\n\n# " + title + "\n\n  Body text\n");
    UnplacedCard card;
    card.uuid = QStringLiteral("U1");
    card.title = QString::fromUtf8(title);
    card.body = QStringLiteral("  Body text\n");
    card.created = QStringLiteral("2026-01-01T00:00:00Z");
    card.fileURL = path;
    card.id = path;
    return card;
}

} // namespace

// The tests share no fields; each sets up its own vault, and numericRootsOfAnyScript makes a new
// one for each root.
class InboxCardWritersTest : public QObject {
    Q_OBJECT

private slots:
    void inboxCardText();
    void inboxCardNames();
    void multiLineTitleStaysOneLine();
    void welcomeCardText();
    void placementText();
    void placementRefusals_data();
    void placementRefusals();
    void numericRootsOfAnyScript();
    void placementWithoutCardsFolder();
    void writtenCardIsNotTakenFromAnotherProgram_data();
    void writtenCardIsNotTakenFromAnotherProgram();
};

void InboxCardWritersTest::inboxCardText()
{
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    // The title is trimmed and gets a capital first letter, so "  notes on x  " becomes "Notes on
    // x" in drawer and heading and notes-on-x in the name. The blank lines around the body are
    // dropped.
    const UnplacedCard card = createInboxCard(vault.path(), QStringLiteral("  notes on x  "),
                                              QStringLiteral("\n\nFirst line\n\n"), now);
    const QString path = vault.filePath(QStringLiteral("cards/20261213100000--notes-on-x.md"));
    QCOMPARE(card.fileURL, path);
    QCOMPARE(withoutID(path), QByteArray(":ZETTEL:\n:id: ID\n:title: Notes on x\n:type: inbox\n"
                                         ":created: 2026-12-13T10:00:00Z\n:updated: 2026-12-13T10:00:00Z\n"
                                         ":END:\n\n# Notes on x\n\nFirst line"));
    QCOMPARE(card.title, QStringLiteral("Notes on x"));
    QCOMPARE(card.body, QStringLiteral("First line"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(card.uuid).hasMatch());
}

void InboxCardWritersTest::inboxCardNames()
{
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    createInboxCard(vault.path(), QStringLiteral("Same"), QString(), now);
    // Time and title are the same as for the card before, so the name is taken. The number is
    // raised by one, which gives 20261213100001--same.md, and the first card is not overwritten.
    createInboxCard(vault.path(), QStringLiteral("Same"), QString(), now);
    // The time is the same but the title differs, so the full name is free and the number stays at
    // 20261213100000.
    createInboxCard(vault.path(), QStringLiteral("Other"), QString(), now);
    const UnplacedCard untitled = createInboxCard(vault.path(), QStringLiteral(" \n"), QString(), now);
    createInboxCard(vault.path(), QStringLiteral("3 ideas"), QString(), now);
    QCOMPARE(cardFiles(vault.filePath(QStringLiteral("cards"))),
             (QStringList{"20261213100000--3-ideas.md", "20261213100000--other.md", "20261213100000--same.md",
                          "20261213100000--untitled-card.md", "20261213100001--same.md"}));
    QCOMPARE(untitled.title, QStringLiteral("Untitled card"));
    // With an empty body the text ends in the heading and its blank line; the writer adds nothing
    // in place of the body.
    QVERIFY(contents(untitled.fileURL).endsWith("# Untitled card\n\n"));
}

void InboxCardWritersTest::multiLineTitleStaysOneLine()
{
    QTemporaryDir vault;
    // If the line breaks stayed, the second and third lines of this title would become drawer
    // lines of their own and turn the card into a Zettel at address 4. Each break must become a
    // blank, so that the keys end up as plain words in the title.
    const UnplacedCard card
        = createInboxCard(vault.path(), QStringLiteral("a\n:type: zettel\n:zettel-id: 4"), QString(), now);
    QCOMPARE(card.title, QStringLiteral("A :type: zettel :zettel-id: 4"));
    QCOMPARE(card.metadata.value(QStringLiteral("type")), QStringLiteral("inbox"));
    QVERIFY(!card.metadata.contains(QStringLiteral("zettel-id")));
}

void InboxCardWritersTest::welcomeCardText()
{
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    const UnplacedCard card = createWelcomeCard(vault.path(), now);
    // The name uses a fixed stamp from 1900 instead of the given time, so it sorts before cards
    // named by the current time. The created stamp in the drawer still uses now.
    const QString path
        = vault.filePath(QStringLiteral("cards/19000101000000--start-here-creating-your-first-root-card.md"));
    QCOMPARE(card.fileURL, path);
    const QByteArray text = withoutID(path);
    QVERIFY(text.startsWith(":ZETTEL:\n:id: ID\n:title: Start here: creating your first root card\n:type: inbox\n"
                            ":created: 2026-12-13T10:00:00Z\n:updated: 2026-12-13T10:00:00Z\n:END:\n\n"
                            "# Start here: creating your first root card\n\nThis is an inbox card."));
    // The text is checked at its joints, where a paragraph meets a list or the next paragraph,
    // because a lost or doubled line break would show there.
    QVERIFY(text.contains("dead end.\n\nTo create your first real card:\n- Type a title"));
    QVERIFY(text.contains("- Place the card.\n\nRoot IDs are user-chosen"));
    QVERIFY(text.contains("not before it.\n\nUseful shortcuts:\n- Shift-Command-V"));
    QVERIFY(text.endsWith("full current command set.\n\nYou can delete this card when you no longer need it."));

    // A second welcome card takes the next counter name.
    const UnplacedCard second = createWelcomeCard(vault.path(), now);
    QVERIFY(second.fileURL.endsWith(QStringLiteral("/19000101000001--start-here-creating-your-first-root-card.md")));
}

void InboxCardWritersTest::placementText()
{
    QTemporaryDir vault;
    const UnplacedCard card = inboxCard(vault);
    // A minute after now, so that the updated stamp 10:01:00 can be told from the fixed time. The
    // created stamp must still be the card's own from January.
    const QDateTime later = now.addSecs(60);
    const ZettelCard placed = placeInboxCardAsZettel(card, vault.path(), QStringLiteral("4a"), std::nullopt, later).card;
    const QString path = vault.filePath(QStringLiteral("cards/4a--idea.md"));
    // The drawer is built anew for a Zettel: type and address come in and the card's tags are left
    // out. The body keeps its two leading blanks and its final line break, unlike that of a newly
    // created inbox card, which is trimmed.
    QCOMPARE(contents(path), QByteArray(":ZETTEL:\n:id: U1\n:type: zettel\n:zettel-id: 4a\n:title: Idea\n"
                                        ":created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:01:00Z\n"
                                        ":END:\n\n# Idea\n\n  Body text\n"));
    QVERIFY(!QFile::exists(card.fileURL));
    QCOMPARE(placed.fileURL, path);
    QCOMPARE(placed.zettelID, QStringLiteral("4a"));
    QCOMPARE(placed.uuid, std::optional<QString>(QStringLiteral("U1")));

    // A blank title places as "Untitled Zettel".
    UnplacedCard blank = inboxCard(vault, " ");
    blank.title = QStringLiteral(" ");
    placeInboxCardAsZettel(blank, vault.path(), QStringLiteral("5"), QSet<QString>{}, now);
    QVERIFY(contents(vault.filePath(QStringLiteral("cards/5--untitled-zettel.md")))
                .contains(":title: Untitled Zettel\n:created: 2026-01-01T00:00:00Z\n:updated: 2026-12-13T10:00:00Z\n"
                          ":END:\n\n# Untitled Zettel\n\n"));
}

void InboxCardWritersTest::placementRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("errorCase");
    QTest::newRow("taken ignoring case") << "4A" << int(PlacementError::Case::addressOccupied);
    QTest::newRow("taken by the vault") << "7" << int(PlacementError::Case::addressOccupied);
    // No card holds address 9, but a plain file is called 9--idea.md, the name this card would
    // get. The error therefore has to be fileExists, not addressOccupied.
    QTest::newRow("file name taken") << "9" << int(PlacementError::Case::fileExists);
    QTest::newRow("blank") << " " << int(PlacementError::Case::invalidAddress);
    // The address starts the file name, so a path in it would lead out of the cards folder, and
    // the slash in 4/a would lead into a subfolder.
    QTest::newRow("path") << "../4" << int(PlacementError::Case::invalidAddress);
    QTest::newRow("slash") << "4/a" << int(PlacementError::Case::invalidAddress);
    // Untrimmed addresses passed the address check: " 4a" became a second
    // card at the taken address 4a, "4\n" a line break in the drawer.
    QTest::newRow("blank before") << " 4a" << int(PlacementError::Case::invalidAddress);
    QTest::newRow("line end after") << "4\n" << int(PlacementError::Case::invalidAddress);
    // Address 7 is taken too, yet the expected error is invalidAddress: the form of an address is
    // judged before the question whether it is occupied.
    QTest::newRow("tab before") << "\t7" << int(PlacementError::Case::invalidAddress);
}

void InboxCardWritersTest::placementRefusals()
{
    QFETCH(QString, address);
    QFETCH(int, errorCase);
    QTemporaryDir vault;
    write(vault.filePath(QStringLiteral("cards/4a--x.md")), ":ZETTEL:\n:type: zettel\n:zettel-id: 4a\n:END:\n");
    write(vault.filePath(QStringLiteral("cards/7--x.md")), ":ZETTEL:\n:type: zettel\n:zettel-id: 7\n:END:\n");
    write(vault.filePath(QStringLiteral("cards/9--idea.md")), "not a card");
    const UnplacedCard card = inboxCard(vault);
    const QStringList before = cardFiles(vault.filePath(QStringLiteral("cards")));
    try {
        // No set of occupied addresses is passed, so 4a and 7 have to be found from the card files
        // written above.
        placeInboxCardAsZettel(card, vault.path(), address, std::nullopt, now);
        QFAIL("placement must be refused");
    } catch (const PlacementError &error) {
        QCOMPARE(int(error.errorCase()), errorCase);
    }
    QCOMPARE(cardFiles(vault.filePath(QStringLiteral("cards"))), before);
    QVERIFY(QFile::exists(card.fileURL));
    // Looks at the vault folder itself too, because an address such as ../4 would put its file
    // there, beside cards.
    QCOMPARE(QDir(vault.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cards"});
}

void InboxCardWritersTest::numericRootsOfAnyScript()
{
    // Not addresses the box can order, but numbers the user typed as a
    // root: written as typed.
    for (const QString &root : {QStringLiteral("\u0661\u0662"), QStringLiteral("\u00bd")}) {
        QTemporaryDir vault;
        const UnplacedCard card = inboxCard(vault);
        const ZettelCard placed = placeInboxCardAsZettel(card, vault.path(), root, std::nullopt, now).card;
        QCOMPARE(placed.zettelID, root);
        QVERIFY(placed.fileURL.endsWith(QStringLiteral("/") + root + QStringLiteral("--idea.md")));
        QVERIFY(!QFile::exists(card.fileURL));
    }
}

void InboxCardWritersTest::placementWithoutCardsFolder()
{
    QTemporaryDir vault;
    const QString path = vault.filePath(QStringLiteral("sub/idea.md"));
    write(path, ":ZETTEL:\n:id: U1\n:type: inbox\n:END:\n\nText");
    // The created field is left empty on purpose; the placement has to fill it from its own time.
    UnplacedCard card;
    card.uuid = QStringLiteral("U1");
    card.title = QStringLiteral("Idea");
    card.body = QStringLiteral("Text");
    card.fileURL = path;
    const ZettelCard placed = placeInboxCardAsZettel(card, vault.path(), QStringLiteral("1"), QSet<QString>{}, now).card;
    // With no cards folder in the vault, the placed card goes to the vault folder itself. It does
    // not stay in sub, where the inbox card was.
    QCOMPARE(placed.fileURL, vault.filePath(QStringLiteral("1--idea.md")));
    // Without a created stamp the placement's time is used.
    QVERIFY(contents(placed.fileURL).contains(":created: 2026-12-13T10:00:00Z\n"));
    QVERIFY(!QFile::exists(path));
}

void InboxCardWritersTest::writtenCardIsNotTakenFromAnotherProgram_data()
{
    QTest::addColumn<bool>("placement"); // else a new inbox card
    QTest::newRow("new inbox card") << false;
    QTest::newRow("placement") << true;
}

// Another program writes the new file right after this program wrote it.
// The card returned is the one written, so the next writer's guard finds
// the file changed and keeps the other program's version aside.
void InboxCardWritersTest::writtenCardIsNotTakenFromAnotherProgram()
{
    QFETCH(bool, placement);
    QTemporaryDir vault;
    const UnplacedCard card = inboxCard(vault);
    // The outside writer needs the path before the file exists, so it is worked out here by the
    // naming rules. The inbox card lies in cards/inbox and does not take either name.
    const QString target = vault.filePath(placement ? QStringLiteral("cards/4a--idea.md")
                                                    : QStringLiteral("cards/20261213100000--idea.md"));
    const QByteArray theirs = placement
        ? QByteArray(":ZETTEL:\n:id: U1\n:type: zettel\n:zettel-id: 4a\n:title: Idea\n:END:\n\n# Idea\n\nTheirs")
        : QByteArray(":ZETTEL:\n:id: THEIRS\n:title: Idea\n:type: inbox\n:END:\n\n# Idea\n\nTheirs");
    testing::OutsideWriteCoordinator elsewhere(target, theirs);
    const ScopedFileCoordinator scope(elsewhere);

    // An optional because each branch builds the guard from its own kind of card, while the checks
    // after the branches are the same for both.
    std::optional<CardFileGuard> nextWritersGuard;
    if (placement) {
        const ZettelCard placed
            = placeInboxCardAsZettel(card, vault.path(), QStringLiteral("4a"), std::nullopt, now).card;
        QVERIFY2(placed.body.contains(QStringLiteral("Body text")), qPrintable(placed.body));
        QCOMPARE(placed.fileURL, target);
        nextWritersGuard.emplace(placed, vault.path(), now);
    } else {
        const UnplacedCard created = createInboxCard(vault.path(), QStringLiteral("Idea"), QStringLiteral("Mine"), now);
        QCOMPARE(created.body, QStringLiteral("Mine"));
        QVERIFY(created.uuid != QStringLiteral("THEIRS"));
        QCOMPARE(created.fileURL, target);
        nextWritersGuard.emplace(created, vault.path(), now);
    }
    // Without this check a wrong target would go unnoticed until the guard found nothing to keep.
    QVERIFY(elsewhere.wrote());
    // The guard compares the file with the card it was built from, just before a replacement. A
    // card that already held their text would show no difference, and keptVersions() would be
    // empty.
    nextWritersGuard->beforeReplacing(target);
    QCOMPARE(nextWritersGuard->keptVersions().size(), 1);
    QCOMPARE(contents(nextWritersGuard->keptVersions().first().keptCopyURL), theirs);
}

QTEST_GUILESS_MAIN(InboxCardWritersTest)
#include "tst_inbox_card_writers.moc"
