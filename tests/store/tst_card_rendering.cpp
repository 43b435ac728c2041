/*
 * Checks the text and the names that the store produces for cards: the rendered drawer and body,
 * validated titles, error messages, and file names that avoid those already in a folder. Rendering
 * is tested in two ways, against exact expected text and by parsing the output again to see that
 * each key survives. The naming tests create empty files in a temporary folder and ask for the
 * next name, so their order of calls matters: each new file changes the following answer.
 */
#include "model/ParsedCardDocument.h"
#include "store/CardDocumentRendering.h"
#include "store/CardStoreErrors.h"
#include "store/IndexEntryFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// Only the name matters to the tests, so the file stays empty. It is closed when the QFile goes
// out of scope.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class CardRenderingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rendering_data();
    void rendering();
    void renderedDrawersReadBackTheirKeys_data();
    void renderedDrawersReadBackTheirKeys();
    void titleValidation();
    void errorMessages();
    void inboxStampMovesOnPerCollision();
    void welcomeCounterCountsPastFiftyNine();
    void trashDestinations_data();
    void trashDestinations();
};

void CardRenderingTest::rendering_data()
{
    QTest::addColumn<CardMetadata>("metadata");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // With no keys, the space between the opening line and :END: still holds one empty line. The
    // blank line after the heading is also written when there is no body to follow it.
    QTest::newRow("empty drawer leaves one empty line, empty body ends in two line feeds")
        << CardMetadata{} << "T" << "" << ":ZETTEL:\n\n:END:\n\n# T\n\n";
    // The input gives type before id, yet id is written first. In the rest, item2 precedes item10,
    // which a plain text sort would reverse, and Title comes last, although its capital would sort
    // ahead of the lower-case letters by character code.
    QTest::newRow("fixed keys first in their order, the rest sorted numerically, missing fixed keys skipped")
        << CardMetadata{{"type", "inbox"}, {"id", "A"}, {"item10", "x"}, {"item2", "y"}, {"Title", "case differs"}}
        << "T" << "body"
        << ":ZETTEL:\n:id: A\n:type: inbox\n:item2: y\n:item10: x\n:Title: case differs\n:END:\n\n# T\n\nbody";
    // The value keeps its own two leading blanks after the separating one, which makes three after
    // the colon, and its trailing blank stays too. The body loses the blanks before its first word
    // as well as the empty lines.
    QTest::newRow("body trimmed at both ends, values written as they are")
        << CardMetadata{{"tags", "  a, b "}} << "T" << "\n\n  line\n\n" << ":ZETTEL:\n:tags:   a, b \n:END:\n\n# T\n\nline";
    // Written as it is, the value would put :type: zettel on a line of its own, where it would
    // read as a key. The break becomes one space, and the pair \r\n in the title also becomes one
    // space, not two.
    QTest::newRow("line breaks in values and title cannot add drawer keys")
        << CardMetadata{{"title", "A\n:type: zettel"}} << "Two\r\nlines" << ""
        << ":ZETTEL:\n:title: A :type: zettel\n:END:\n\n# Two lines\n\n";
}

void CardRenderingTest::rendering()
{
    QFETCH(CardMetadata, metadata);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QCOMPARE(renderCardDocument(QStringLiteral("ZETTEL"), metadata, inboxDrawerKeyOrder(), title, body), expected);
}

void CardRenderingTest::renderedDrawersReadBackTheirKeys_data()
{
    QTest::addColumn<CardMetadata>("metadata");
    // A key "END" with a blank value was written as ":END: ", which reads as
    // the drawer's end: the keys after it became body text.
    QTest::newRow("END with an empty value") << CardMetadata{{"END", ""}, {"zz", "after"}, {"id", "A"}};
    QTest::newRow("END with blanks only") << CardMetadata{{"END", " \t"}, {"zz", "after"}};
    // The line break becomes a blank in the drawer, so this value ends up as blank as the two
    // above.
    QTest::newRow("END with a line break only") << CardMetadata{{"END", "\n"}, {"zz", "after"}};
    // Keys that differ only in case must come back as two entries, END with x and end with an
    // empty value.
    QTest::newRow("END with a value, lower-case end") << CardMetadata{{"END", "x"}, {"end", ""}, {"zz", "after"}};
}

void CardRenderingTest::renderedDrawersReadBackTheirKeys()
{
    QFETCH(CardMetadata, metadata);
    DrawerMetadata expected;
    // Reading a drawer drops the blanks around a value, so the expected values are trimmed: a
    // blank and a tab come back as an empty string.
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        expected.insert(it.key(), it.value().trimmed());

    const QString card = renderCardDocument(QStringLiteral("ZETTEL"), metadata, inboxDrawerKeyOrder(), "T", "Body");
    const ParsedCardDocument read = ParsedCardDocument::fromText(card, QStringLiteral("/v/cards/a.md"));
    QCOMPARE(read.metadata, expected);
    // If the drawer had ended early at the END key, the line for zz would show up here, ahead of
    // the heading.
    QCOMPARE(read.rawBody, QStringLiteral("# T\n\nBody"));

    // Index entries take their metadata as a QHash, which has no fixed order. The check therefore
    // compares the parsed keys and not the rendered text.
    QHash<QString, QString> entryMetadata;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        entryMetadata.insert(it.key(), it.value());
    const QString entry = indexEntryDocumentText("T", entryMetadata, {{"4a", "A"}});
    const DrawerDocument readEntry = parseDrawerDocument(entry, QStringLiteral("/v/index/t.md"), u"INDEX");
    QCOMPARE(readEntry.metadata, expected);
    QCOMPARE(readEntry.rawBody, QStringLiteral("# T\n\n- [[4a | A]]"));
}

void CardRenderingTest::titleValidation()
{
    QCOMPARE(validatedCardTitle(QStringLiteral(" \tA title\n")), QStringLiteral("A title"));
    try {
        // U+2028, the Unicode line separator, counts as white space in Qt, so this title trims to
        // nothing and must be refused.
        validatedCardTitle(QStringLiteral(" \n\u2028"));
        QFAIL("a blank title was accepted");
    } catch (const CardFileWriteError &error) {
        QCOMPARE(error.errorCase(), CardFileWriteError::Case::emptyTitle);
        QCOMPARE(error.description(), QStringLiteral("A card title cannot be empty."));
    }
    // The identifier has the UUID form in upper case without braces, whereas QUuid::toString gives
    // lower case with braces by default.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(newCardIdentifier()).hasMatch());
}

void CardRenderingTest::errorMessages()
{
    QCOMPARE(CardFileWriteError::fileExists("a.md").description(),
             QStringLiteral("A card file already exists with this name: a.md."));
    QCOMPARE(PlacementError::addressOccupied("4a").description(),
             QStringLiteral("That address is already occupied: 4a. Choose another anchor or relation."));
    QCOMPARE(PlacementError::fileExists("4a--x.md").description(),
             QStringLiteral("A Main Box file already exists with this name: 4a--x.md."));
    QCOMPARE(LiteratureNoteError::noteAlreadyExists("smith2020").description(),
             QStringLiteral("A literature note already exists for this citekey: smith2020."));
    QCOMPARE(LiteratureNoteError::notPendingLiteratureNote("p.md").description(),
             QStringLiteral("This file is not a pending literature note: p.md."));
    QCOMPARE(LiteratureNoteError::emptyCitekey().description(), QStringLiteral("A literature note must have a citekey."));
    // The condition is the same as in PlacementError::addressOccupied, but the advice at the end
    // differs, so the two messages cannot share one text.
    QCOMPARE(MainBoxCreationError::addressOccupied("7").description(),
             QStringLiteral("That address is already occupied: 7. Choose Under This or Beside This from another Main Box card."));
    // The detail is the bare argument without the sentence around it, which lets a caller use the
    // file name by itself.
    QCOMPARE(CardFileReadError::unplacedCard("x.md").detail(), QStringLiteral("x.md"));
}

void CardRenderingTest::inboxStampMovesOnPerCollision()
{
    QTemporaryDir folder;
    // The time ends in second 59 so that the next stamp has to carry into the minute: 180359 is
    // followed by 180400, not by 180360.
    const QDateTime now(QDate(2026, 12, 13), QTime(18, 3, 59), Qt::UTC);
    QCOMPARE(uniqueInboxTimestamp(folder.path(), QStringLiteral("Idea"), now), QStringLiteral("20261213180359"));
    touch(folder.filePath(QStringLiteral("20261213180359--idea.md")));
    touch(folder.filePath(QStringLiteral("20261213180400--idea.md")));
    // Another title's file with the same stamp does not collide.
    touch(folder.filePath(QStringLiteral("20261213180401--other.md")));
    // The stamps ending in 0359 and 0400 are both taken for this title, so the search goes on to
    // 0401.
    QCOMPARE(uniqueInboxTimestamp(folder.path(), QStringLiteral("Idea"), now), QStringLiteral("20261213180401"));
}

// The welcome card's stamp is a plain counter behind a fixed prefix, unlike the inbox stamp, which
// moves on as a real time. After 59 it goes to 60, which no clock time would contain.
void CardRenderingTest::welcomeCounterCountsPastFiftyNine()
{
    QTemporaryDir folder;
    const QString title = QStringLiteral("Start here: creating your first root card");
    const QString first = folder.filePath(QStringLiteral("19000101000000--start-here-creating-your-first-root-card.md"));
    QCOMPARE(welcomeCardFileURL(folder.path(), title), first);
    touch(first);
    QCOMPARE(welcomeCardFileURL(folder.path(), title),
             folder.filePath(QStringLiteral("19000101000001--start-here-creating-your-first-root-card.md")));
    // The number is padded to two digits, so 7 gives 19000101000007. Count 0 is left free on
    // purpose.
    for (int n = 1; n <= 59; ++n)
        touch(folder.filePath(QStringLiteral("190001010000%1--x.md").arg(n, 2, 10, QLatin1Char('0'))));
    // The lowest free count is used, not the one after the highest. The other welcome card at
    // count 0 does not block it, because its title makes a different file name.
    QCOMPARE(welcomeCardFileURL(folder.path(), QStringLiteral("x")), folder.filePath(QStringLiteral("19000101000000--x.md")));
    touch(folder.filePath(QStringLiteral("19000101000000--x.md")));
    // Counts 0 to 59 are now all taken for the title x.
    QCOMPARE(welcomeCardFileURL(folder.path(), QStringLiteral("x")), folder.filePath(QStringLiteral("19000101000060--x.md")));
}

void CardRenderingTest::trashDestinations_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name kept") << QStringList{} << "note.md" << "note.md";
    // The count goes before the extension, so the file in the trash keeps its type.
    QTest::newRow("first count") << QStringList{"note.md"} << "note.md" << "note (1).md";
    // The count is raised until the name is free; it is not appended again to give a name such as
    // note (1) (1).md.
    QTest::newRow("next count") << QStringList{"note.md", "note (1).md"} << "note.md" << "note (2).md";
    QTest::newRow("no extension") << QStringList{"README"} << "README" << "README (1)";
    // The count goes before the last dot only, so a.b stays together as the base name.
    QTest::newRow("last extension only") << QStringList{"a.b.md"} << "a.b.md" << "a.b (1).md";
}

void CardRenderingTest::trashDestinations()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QTemporaryDir trash;
    for (const QString &name : existing)
        touch(trash.filePath(name));
    // Each row gets its own folder holding just the listed files, so a count cannot carry over
    // from an earlier row.
    QCOMPARE(uniqueTrashDestination(fileName, trash.path()), trash.filePath(expected));
}

// The tests need an event loop and files but no windows, so this main creates a QCoreApplication
// and runs without a display.
QTEST_GUILESS_MAIN(CardRenderingTest)
#include "tst_card_rendering.moc"
