/*
 * Checks the Org and OPML exports at two levels: the text made from an outline, and the files
 * written from a board and an index. Most text tests start from a board whose cards are looked up
 * in an index and flattened into a list of nodes with depths, which the writers turn into stars in
 * Org or nested elements in OPML. Some expectations compare the whole text, while others read the
 * result back as a consumer would, so that they hold for any equivalent spelling. The last test
 * covers replacing a file, an empty board and a folder in the way.
 */
#include "export/WritingAssemblyTextExports.h"
#include "platform/FileError.h"

#include "ExportTesting.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class TextExportsTest : public QObject {
    Q_OBJECT

private slots:
    void orgOfSmallBoard();
    void opmlOfSmallBoard();
    void opmlNestsByDepthAndStaysWellFormed();
    void opmlAttributesKeepTabsForAReader();
    void exportsReplaceFilesAndRefuseFolders();
};

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(9, 5, 0), QTimeZone::utc());

// Two nested cards (one titled over two lines, with a uuid and a blank
// body), a card with a multi-line body and one whose card is gone.
WritingAssemblyExportOutline smallOutline()
{
    // The odd spacing is deliberate. The line break in the title must become one blank in
    // headings, the blanks around the first body must be trimmed, and the second body, all blanks,
    // must count as no body.
    const VaultIndex index = indexOf({
        placedCard(QStringLiteral("1"), QStringLiteral("Origins\r\nof it"), QStringLiteral("  Line \"one\" & <b>\r\n* not a heading\n  "),
                   QStringLiteral("U-1")),
        placedCard(QStringLiteral("1a"), QStringLiteral("Method"), QStringLiteral(" \n ")),
    });
    // The third item points to card 7, which the index does not hold, so its title has to come
    // from the item's own snapshot. Item b is nested by naming a as its parent.
    WritingAssemblyBoard board = boardOf({
        cardItem(QStringLiteral("a"), QStringLiteral("1"), 0, std::nullopt, 0, QStringLiteral("U-1")),
        cardItem(QStringLiteral("b"), QStringLiteral("1a"), 0, QStringLiteral("a")),
        cardItem(QStringLiteral("c"), QStringLiteral("7"), 100),
    });
    // A title of nothing but blanks must come out as "Untitled".
    board.title = QStringLiteral(" \r\n ");
    return buildWritingAssemblyExportOutline(board, index);
}

// Headings and their levels as an Org reader sees them.
QStringList orgHeadings(const QString &text)
{
    QStringList headings;
    // A heading needs its stars at the start of the line and a blank after them. "** Method [1a]"
    // gives "2 Method [1a]", while "*bold*" gives nothing.
    static const QRegularExpression heading(QStringLiteral("^(\\*+) (.*)$"));
    for (const QString &line : text.split(u'\n')) {
        const auto match = heading.match(line);
        if (match.hasMatch())
            headings.append(QString::number(match.capturedLength(1)) + u' ' + match.captured(2));
    }
    return headings;
}

} // namespace

void TextExportsTest::orgOfSmallBoard()
{
    const QString text = orgOutlineText(smallOutline(), exportTime);
    // The body keeps its inner CR LF here, unlike in OPML. Optional parts leave no empty line
    // behind: the CARD_UUID property appears for the first card alone, and the blank body of 1a
    // adds nothing after :END:.
    QCOMPARE(text, QStringLiteral("#+TITLE: Untitled\n\n"
                                  "#+DATE: 2025-03-01T09:05:00Z\n\n"
                                  "#+PROPERTY: DUDURADIDUZA_BOARD_ID B\n\n"
                                  "#+OPTIONS: toc:t\n\n"
                                  "* Origins of it [1]\n:PROPERTIES:\n:OUTLINE: 1\n:ZETTEL_ID: 1\n:CARD_UUID: U-1\n"
                                  ":SOURCE_FILE: 1--snapshot.md\n:END:\nLine \"one\" & <b>\r\n* not a heading\n\n"
                                  "** Method [1a]\n:PROPERTIES:\n:OUTLINE: 1.1\n:ZETTEL_ID: 1a\n"
                                  ":SOURCE_FILE: 1a--snapshot.md\n:END:\n\n"
                                  "* Snapshot 7 [7]\n:PROPERTIES:\n:OUTLINE: 2\n:ZETTEL_ID: 7\n"
                                  ":SOURCE_FILE: 7--snapshot.md\n:END:\nSource card missing.\n"));
    // Bodies are written as they are: a body line starting with "*" reads
    // as a heading, as Org readers will see it.
    QCOMPARE(orgHeadings(text), (QStringList{QStringLiteral("1 Origins of it [1]"), QStringLiteral("1 not a heading"),
                                             QStringLiteral("2 Method [1a]"), QStringLiteral("1 Snapshot 7 [7]")}));

    // The number of stars is the depth plus one, so depth 3 gives four. The node is a copy, and
    // the outline it came from is a temporary.
    WritingAssemblyExportNode deep = smallOutline().nodes.at(2);
    deep.depth = 3;
    QVERIFY(orgSection(deep).startsWith(QStringLiteral("**** Snapshot 7 [7]\n")));
}

void TextExportsTest::opmlOfSmallBoard()
{
    const WritingAssemblyExportOutline outline = smallOutline();
    // Escaping depends on the place: a double quote stays as it is in the title element but
    // becomes &quot; inside an attribute. The CR LF of the body becomes a single &#10;, because a
    // reader would turn a raw line break in an attribute into a blank. A node with children gets a
    // closing tag, one without is closed at once, and an empty _note or cardUUID is left out.
    QCOMPARE(opmlOutlineText(QStringLiteral("A < \"B\" & C"), outline.nodes, exportTime),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<opml version=\"2.0\">\n"
                            "  <head>\n"
                            "    <title>A &lt; \"B\" &amp; C</title>\n"
                            "    <dateCreated>2025-03-01T09:05:00Z</dateCreated>\n"
                            "    <ownerName>Duduradiduza Writing Assembly</ownerName>\n"
                            "    <expansionState></expansionState>\n"
                            "  </head>\n"
                            "  <body>\n"
                            "    <outline text=\"Origins of it [1]\" title=\"Origins of it\" type=\"duduradiduza-card\" "
                            "outline=\"1\" zettelID=\"1\" sourceFile=\"1--snapshot.md\" cardUUID=\"U-1\" "
                            "_note=\"Line &quot;one&quot; &amp; &lt;b&gt;&#10;* not a heading\">\n"
                            "      <outline text=\"Method [1a]\" title=\"Method\" type=\"duduradiduza-card\" "
                            "outline=\"1.1\" zettelID=\"1a\" sourceFile=\"1a--snapshot.md\"/>\n"
                            "    </outline>\n"
                            "    <outline text=\"Snapshot 7 [7]\" title=\"Snapshot 7\" type=\"duduradiduza-card\" "
                            "outline=\"2\" zettelID=\"7\" sourceFile=\"7--snapshot.md\" _note=\"Source card missing.\"/>\n"
                            "  </body>\n"
                            "</opml>"));
}

void TextExportsTest::opmlNestsByDepthAndStaysWellFormed()
{
    // Depths 0, 2, 1, 0: a node two levels deeper still nests under the
    // previous shallower node, and the walk resumes correctly after it.
    QList<WritingAssemblyExportNode> nodes;
    for (const int depth : {0, 2, 1, 0}) {
        WritingAssemblyExportNode node;
        node.depth = depth;
        // The size before the append is the node's own index, so the titles end in 0 to 3 and show
        // the order in the tree. The card stays unset, which makes the title come from the
        // snapshot.
        node.item = cardItem(QString::number(nodes.size()), QString::number(nodes.size()), 0);
        // The lone surrogate is added as a QChar because a string literal cannot spell one with an
        // escape. It and the two control characters must be dropped, since XML does not allow
        // them.
        node.item.cardReference.titleSnapshot =
            QStringLiteral("t\u0007\u000B]]>\U0001F600\u05E9") + QChar(0xDC00) + QString::number(nodes.size());
        nodes.append(node);
    }
    const QString text = opmlOutlineText(QStringLiteral("Board\u001B"), nodes, exportTime);
    QCOMPARE(xmlError(text.toUtf8()), QString());

    QXmlStreamReader reader(text);
    QStringList tree;
    int level = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"outline") {
            // The title is recorded before the level goes up, so a top-level outline gets no
            // indent and its child gets two blanks.
            tree.append(QString(level * 2, u' ') + reader.attributes().value(QLatin1String("title")).toString());
            ++level;
        } else if (reader.isEndElement() && reader.name() == u"outline") {
            --level;
        }
    }
    const QString title = QStringLiteral("t]]>\U0001F600\u05E9");
    // Node 1 has depth 2 but sits one level below node 0, as no node of depth 1 comes before it.
    // Node 2, of depth 1, is then its sibling and not its parent, and node 3 is back at the top.
    QCOMPARE(tree, (QStringList{title + u'0', QStringLiteral("  ") + title + u'1', QStringLiteral("  ") + title + u'2',
                                title + u'3'}));
}

void TextExportsTest::opmlAttributesKeepTabsForAReader()
{
    // An XML reader turns a tab written as it is inside an attribute into a
    // blank: a tab of a title or body must reach the reader as a tab.
    const VaultIndex index = indexOf({placedCard(QStringLiteral("1"), QStringLiteral("Name\tValue"),
        QStringLiteral("key\tvalue\r\n\tindented"))});
    const WritingAssemblyExportOutline outline =
        buildWritingAssemblyExportOutline(boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0)}), index);
    const QString text = opmlOutlineText(QStringLiteral("Board"), outline.nodes, exportTime);

    QXmlStreamReader reader(text);
    QStringList read;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"outline") {
            for (const char *name : {"text", "title", "_note"})
                read.append(reader.attributes().value(QLatin1String(name)).toString());
        }
    }
    // The loop also ends when the reader meets malformed XML, so the error is checked apart from
    // the values.
    QCOMPARE(reader.error(), QXmlStreamReader::NoError);
    QCOMPARE(read, (QStringList{QStringLiteral("Name\tValue [1]"), QStringLiteral("Name\tValue"),
                               QStringLiteral("key\tvalue\n\tindented")}));
}

void TextExportsTest::exportsReplaceFilesAndRefuseFolders()
{
    QTemporaryDir dir;
    const VaultIndex index = indexOf({placedCard(QStringLiteral("1"), QStringLiteral("One"))});
    const WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0)});

    const QString org = dir.filePath(QStringLiteral("board.org"));
    const QString opml = dir.filePath(QStringLiteral("board.opml"));
    write(org, "old");
    QCOMPARE(exportWritingAssemblyOrg(board, index, org, exportTime).fileURL, org);
    QVERIFY(contents(org).startsWith("#+TITLE: Board\n"));
    QCOMPARE(exportWritingAssemblyOPML(board, index, opml, exportTime).fileURL, opml);
    QVERIFY(contents(opml).endsWith("</opml>"));

    // An empty board must be turned down before the destination is touched: the file from the
    // export above has to survive.
    QVERIFY_THROWS_EXCEPTION(WritingAssemblyExportError, exportWritingAssemblyOrg(boardOf({}), index, org));
    QVERIFY(contents(org).startsWith("#+TITLE: Board\n"));

    const QString folder = dir.filePath(QStringLiteral("folder.opml"));
    // This creates a folder with the very name of the destination. Both exports must fail with a
    // FileError instead of replacing it, and the file inside shows that its content was left
    // alone.
    write(folder + QStringLiteral("/mine.txt"), "mine");
    QVERIFY_THROWS_EXCEPTION(FileError, exportWritingAssemblyOPML(board, index, folder));
    QVERIFY_THROWS_EXCEPTION(FileError, exportWritingAssemblyOrg(board, index, folder));
    QCOMPARE(contents(folder + QStringLiteral("/mine.txt")), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TextExportsTest)
#include "tst_text_exports.moc"
