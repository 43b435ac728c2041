/*
 * Checks the Word export from its smallest pieces up to the finished archive. The first tests call
 * the functions that build XML for headings, body paragraphs, styles and numbering, and compare
 * their exact text or parse it for well-formedness. The later ones run the whole export into a
 * fresh folder, read the zip back, or make it fail and look at what remains. TMPDIR is redirected
 * by init before each test, so the staging folder can be checked for leftovers both after success
 * and after failure.
 */
#include "export/DocxPackage.h"
#include "export/WritingAssemblyDocx.h"
#include "platform/FileError.h"

#include "ExportTesting.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

class WordOutlineTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void documentOfSmallBoard();
    void constantParts();
    void bodyParagraphs_data();
    void bodyParagraphs();
    void escapingKeepsXMLWellFormed();

    void exportWritesSevenStoredEntries();
    void emptyBoardTouchesNothing();
    void destinationFolderIsRefused();
    void unwritableDestinationLeavesNothing();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Fresh for every test: the destination folder and the temporary folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_temp;
};

namespace {

// The zone is one hour ahead of UTC, so 10:05 here has to appear in the document as 09:05:00Z.
const QDateTime exportTime(QDate(2025, 3, 1), QTime(10, 5, 0), QTimeZone(3600));

// Builds a node without going through a board. With no body the card stays unset as well, which is
// how a node whose source card is gone looks; an empty string would be a card with a blank body.
WritingAssemblyExportNode node(int depth, std::optional<QString> body, const QString &title = QStringLiteral("T"))
{
    WritingAssemblyExportNode result;
    result.depth = depth;
    result.item = cardItem(QStringLiteral("i"), QStringLiteral("4a"), 0);
    if (body) {
        result.card = placedCard(QStringLiteral("4a"), title, *body);
        result.readableBody = *body;
    }
    return result;
}

// A board of two nested cards and one whose card is gone.
WritingAssemblyBoard smallBoard()
{
    WritingAssemblyBoard board = boardOf({
        cardItem(QStringLiteral("a"), QStringLiteral("1"), 0),
        cardItem(QStringLiteral("b"), QStringLiteral("1a"), 0, QStringLiteral("a")),
        cardItem(QStringLiteral("c"), QStringLiteral("7"), 100),
    });
    board.title = QStringLiteral("Draft & \"plan\"");
    return board;
}

VaultIndex smallIndex()
{
    // Card 7 of the board is left out on purpose. The first body covers joined lines, a paragraph
    // break, characters to escape and a link to another card; the second is blank and must give a
    // placeholder text.
    return indexOf({
        placedCard(QStringLiteral("1"), QStringLiteral("Origins"), QStringLiteral("First line\nsecond <line>\n\nSee [[1a]]")),
        placedCard(QStringLiteral("1a"), QStringLiteral("Method"), QStringLiteral("   ")),
    });
}

} // namespace

void WordOutlineTest::init()
{
    // The machine's temporary folder, before the tests redirect it.
    static const QString base = QDir::tempPath();
    // The assignment deletes the previous test's folder and its content. The base must therefore
    // lie outside m_temp, or this new folder would be deleted again when m_temp is replaced on the
    // next line.
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/export-test-XXXXXX"));
    m_temp = std::make_unique<QTemporaryDir>(base + QStringLiteral("/export-temp-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(m_temp->isValid());
    // Staging folders go here, so that a test can see none is left.
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void WordOutlineTest::documentOfSmallBoard()
{
    const WritingAssemblyExportOutline outline = buildWritingAssemblyExportOutline(smallBoard(), smallIndex());
    // Markers are the style number, the zero-based level and the text. Style and level are one
    // apart: Heading1 goes with level 0. The level is used twice, for the numbering and for the
    // outline, and the two have to agree.
    const QString heading = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading%1\"/><w:numPr><w:ilvl w:val=\"%2\"/>"
                                           "<w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                                           "<w:r><w:t xml:space=\"preserve\">%3</w:t></w:r></w:p>");
    const QString paragraph = QStringLiteral(
        "<w:p><w:pPr><w:pStyle w:val=\"%1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>");
    // One entry for each line of the document, so a failing comparison points to the index of the
    // first line that differs. Lines within a paragraph are joined by a blank, an empty line
    // starts a new paragraph, and the link to 1a is shown as that card's title and id.
    const QStringList expected{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
        QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"),
        QStringLiteral("<w:body>"),
        paragraph.arg(QStringLiteral("Title"), QStringLiteral("Draft &amp; &quot;plan&quot;")),
        paragraph.arg(QStringLiteral("Subtitle"), QStringLiteral("Writing Assembly export - 2025-03-01T09:05:00Z")),
        heading.arg(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Origins [1]")),
        paragraph.arg(QStringLiteral("AssemblyBody1"), QStringLiteral("First line second &lt;line&gt;")),
        paragraph.arg(QStringLiteral("AssemblyBody1"), QStringLiteral("See Method [1a]")),
        heading.arg(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("Method [1a]")),
        paragraph.arg(QStringLiteral("AssemblyBody2"), QStringLiteral("No body text.")),
        heading.arg(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Snapshot 7 [7]")),
        paragraph.arg(QStringLiteral("AssemblyBody1"), QStringLiteral("Source card missing.")),
        QStringLiteral("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                       "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"),
        QStringLiteral("</w:body>"),
        QStringLiteral("</w:document>"),
    };
    QCOMPARE(writingAssemblyDocxDocumentXML(outline.boardTitle, outline.nodes, exportTime).split(u'\n'), expected);

    // Deep nodes stop at the ninth heading level and the third body indent.
    QCOMPARE(docxHeadingParagraphXML(node(11, QStringLiteral("x"))),
             heading.arg(QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("T [4a]")));
    // The style number is otherwise the depth plus one, as in the document above: depth 0 uses
    // AssemblyBody1 and depth 1 uses AssemblyBody2.
    QCOMPARE(docxBodyParagraphXML(QStringLiteral("x"), 11), paragraph.arg(QStringLiteral("AssemblyBody3"), QStringLiteral("x")));
}

void WordOutlineTest::constantParts()
{
    // The argument counts from one, as in the style name, while the outline level in the XML
    // counts from zero: heading 2 has level 1. Sizes are in half points, so 32 means 16 points.
    QCOMPARE(docxHeadingStyleXML(2),
             QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
                            "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                            "<w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr>"
                            "<w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"));
    QVERIFY(docxHeadingStyleXML(8).contains(u"<w:sz w:val=\"24\"/>"));
    // The style names itself as the next one, so a new paragraph typed after it in Word keeps the
    // same indent. Headings go on with Normal instead.
    QCOMPARE(docxBodyStyleXML(2),
             QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"AssemblyBody2\"><w:name w:val=\"Assembly Body "
                            "2\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"AssemblyBody2\"/><w:pPr><w:spacing "
                            "w:after=\"80\"/><w:ind w:left=\"720\"/></w:pPr></w:style>"));
    // This argument counts from zero, unlike that of the style functions: 8 is the ninth and last
    // level, tied to Heading9. The percent signs are Word's own markers for the level numbers, so
    // this text must not be passed through arg.
    QCOMPARE(docxNumberingLevelXML(8),
             QStringLiteral("<w:lvl w:ilvl=\"8\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:pStyle "
                            "w:val=\"Heading9\"/><w:lvlText w:val=\"%1.%2.%3.%4.%5.%6.%7.%8.%9\"/><w:lvlJc "
                            "w:val=\"left\"/><w:pPr><w:ind w:left=\"1080\" w:hanging=\"360\"/></w:pPr></w:lvl>"));
    const QStringList styles = writingAssemblyDocxStylesXML().split(u'\n');
    // The line counts notice an element added or dropped without the whole part being spelled out
    // here.
    QCOMPARE(styles.size(), 18);
    QCOMPARE(styles.last(), QStringLiteral("</w:styles>"));
    const QStringList numbering = writingAssemblyDocxNumberingXML().split(u'\n');
    QCOMPARE(numbering.size(), 16);
    // The last line but one. Its numId of 1 is the number that the heading paragraphs refer to; if
    // the two differed, the headings would lose their numbering.
    QCOMPARE(numbering[14], QStringLiteral("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"));
}

void WordOutlineTest::bodyParagraphs_data()
{
    QTest::addColumn<std::optional<QString>>("body");
    QTest::addColumn<QStringList>("expected");
    // The lines are "a", "  b ", two empty ones and "c". The first two are trimmed and joined to
    // "a b", the empty ones end that paragraph once, and the final line break adds nothing.
    QTest::newRow("CR LF lines, blank runs make no paragraphs")
        << std::optional<QString>(QStringLiteral("a\r\n  b \r\n\r\n\r\nc\r\n")) << QStringList{QStringLiteral("a b"), QStringLiteral("c")};
    QTest::newRow("lone CR splits too") << std::optional<QString>(QStringLiteral("a\rb")) << QStringList{QStringLiteral("a b")};
    QTest::newRow("blank body") << std::optional<QString>(QStringLiteral(" \n\t\n")) << QStringList{QStringLiteral("No body text.")};
    // An unset optional is not a blank body: it yields a node without a card, and so a different
    // placeholder.
    QTest::newRow("missing card") << std::optional<QString>() << QStringList{QStringLiteral("Source card missing.")};
}

void WordOutlineTest::bodyParagraphs()
{
    QFETCH(std::optional<QString>, body);
    QFETCH(QStringList, expected);
    QCOMPARE(docxBodyParagraphTexts(node(0, body)), expected);
}

void WordOutlineTest::escapingKeepsXMLWellFormed()
{
    // The input is plain text, not XML, so an "&amp;" already in it is escaped again and shows up
    // in Word just as it was typed.
    QCOMPARE(docxEscapedText(u"&amp; <a> \"q\" 'x'"), QStringLiteral("&amp;amp; &lt;a&gt; &quot;q&quot; &apos;x&apos;"));
    // Controls XML forbids are dropped; tab and line breaks, astral and
    // right-to-left text stay; a lone surrogate goes.
    const QString hostile = QStringLiteral("a\u0007b\u000Bc\u001B]]>\td\U0001F600\u05E9\uFFFE") + QChar(0xD800) + u'z';
    QCOMPARE(docxEscapedText(hostile), QStringLiteral("abc]]&gt;\td\U0001F600\u05E9z"));

    // The same text goes into the board title, the card title and the body, so each way into the
    // document is covered. The second body line adds 1 << 20, or 1048576, characters to try a very
    // long paragraph.
    WritingAssemblyExportNode hostileNode = node(0, hostile + QStringLiteral("\n") + QString(1 << 20, u'x'), hostile);
    const QString xml = writingAssemblyDocxDocumentXML(hostile, {hostileNode}, exportTime);
    QCOMPARE(xmlError(xml.toUtf8()), QString());
}

void WordOutlineTest::exportWritesSevenStoredEntries()
{
    const QString destination = path(QStringLiteral("outline.docx"));
    // An older file is in place first, so reading the archive back also shows that it was replaced
    // as a whole.
    write(destination, "an older export");
    const auto result = exportWritingAssemblyDocx(smallBoard(), smallIndex(), destination, exportTime);
    QCOMPARE(result.fileURL, destination);

    const QList<ZipArchiveEntry> entries = readZipArchive(destination);
    QCOMPARE(entryNames(entries), QStringLiteral("[Content_Types].xml _rels/.rels word/document.xml "
                                                 "word/_rels/document.xml.rels word/styles.xml word/numbering.xml "
                                                 "word/settings.xml"));
    for (const ZipArchiveEntry &entry : entries) {
        QVERIFY2(xmlError(entry.bytes).isEmpty(), qPrintable(entry.name));
        QVERIFY(entry.bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
        // The parts have no line break after the last line, which is why the line counts in these
        // tests match the number of pieces without an extra empty one.
        QVERIFY(!entry.bytes.endsWith('\n'));
    }
    QCOMPARE(entryBytes(entries, QStringLiteral("word/_rels/document.xml.rels")).split('\n').size(), 6);
    // This setting asks Word to open the document in its outline view.
    QVERIFY(entryBytes(entries, QStringLiteral("word/settings.xml")).contains("<w:view w:val=\"outline\"/>"));
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

void WordOutlineTest::emptyBoardTouchesNothing()
{
    const QString destination = path(QStringLiteral("outline.docx"));
    write(destination, "keep me");
    // Caught by hand because both the case and the message of the error are checked, which the
    // throwing macro does not offer. Reaching QFAIL means that nothing was thrown.
    try {
        exportWritingAssemblyDocx(boardOf({}), smallIndex(), destination, exportTime);
        QFAIL("an empty board was exported");
    } catch (const WritingAssemblyExportError &error) {
        QCOMPARE(error.errorCase(), WritingAssemblyExportError::Case::emptyBoard);
        QCOMPARE(error.description(), QStringLiteral("The active board has no cards to export."));
    }
    QCOMPARE(contents(destination), QByteArray("keep me"));
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

void WordOutlineTest::destinationFolderIsRefused()
{
    const QString destination = path(QStringLiteral("outline.docx"));
    // Writing a file inside it turns the destination itself into a folder. The export must not
    // replace that folder, whatever its name ends in.
    write(destination + QStringLiteral("/inside.txt"), "mine");
    QVERIFY_THROWS_EXCEPTION(FileError, exportWritingAssemblyDocx(smallBoard(), smallIndex(), destination, exportTime));
    QCOMPARE(contents(destination + QStringLiteral("/inside.txt")), QByteArray("mine"));
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

void WordOutlineTest::unwritableDestinationLeavesNothing()
{
    // A folder that does not exist: the archive cannot be written at the end.
    const QString missingFolder = path(QStringLiteral("gone/outline.docx"));
    QVERIFY_THROWS_EXCEPTION(FileError, exportWritingAssemblyDocx(smallBoard(), smallIndex(), missingFolder, exportTime));
    // The listing must be empty: the export may not create the missing folder on its way to
    // failing.
    QCOMPARE(folderEntries(m_dir->path()), QStringList());

    // A read-only folder (not enforced for the superuser).
    const QString locked = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Asked of the system rather than assumed: for the superuser the folder still counts as
    // writable, the export would succeed, and the check is skipped.
    const bool enforced = !QFileInfo(locked).isWritable();
    if (enforced) {
        QVERIFY_THROWS_EXCEPTION(
            FileError, exportWritingAssemblyDocx(smallBoard(), smallIndex(), locked + QStringLiteral("/outline.docx"), exportTime));
        QCOMPARE(folderEntries(locked), QStringList());
    }
    // Write access is given back so that the temporary folder can be removed with whatever this
    // one holds.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Checked once at the end, for the staging folders of both failed exports.
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

QTEST_GUILESS_MAIN(WordOutlineTest)
#include "tst_word_outline.moc"
