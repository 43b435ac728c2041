/*
 * Checks the outline that the text exports are built from: which cards a board's items resolve to,
 * how the nodes are numbered and nested, and how bodies, titles and times are worded. The outline
 * test builds a vault index and a board in memory and compares a text dump of the nodes. The other
 * tests call one conversion function each, with rows of input and expected text.
 */
#include "export/WritingAssemblyExportOutline.h"

#include "ExportTesting.h"

#include <QTimeZone>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class ExportOutlineTest : public QObject {
    Q_OBJECT

private slots:
    void outlineFindsCardsByUUIDThenAddress();
    void readableBody_data();
    void readableBody();
    void singleLineTitle_data();
    void singleLineTitle();
    void timestampIsUTCToTheSecond();
};

namespace {

QString nodesDump(const WritingAssemblyExportOutline &outline)
{
    QStringList lines;
    for (const WritingAssemblyExportNode &node : outline.nodes) {
        lines.append(QString(node.depth * 2, u' ') + node.outlineNumberText() + u' ' + node.title() + QStringLiteral(" | ")
                     + node.readableBody.value_or(QStringLiteral("<none>")));
    }
    return lines.join(u'\n');
}

} // namespace

void ExportOutlineTest::outlineFindsCardsByUUIDThenAddress()
{
    const VaultIndex index = indexOf({
        placedCard(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("see [[2]]"),
                   QStringLiteral("aaaa-uuid")),
        placedCard(QStringLiteral("2"), QStringLiteral("Two"), QStringLiteral("  body  ")),
        placedCard(QStringLiteral("3A"), QStringLiteral("Three"), QString()),
    });
    QList<WritingAssemblyItem> items{
        // Upper-case uuid finds the lower-case one.
        cardItem(QStringLiteral("i1"), QStringLiteral("stale"), 0, std::nullopt, 0, QStringLiteral("AAAA-UUID")),
        // A uuid that finds nothing falls back to the address, case-insensitively.
        cardItem(QStringLiteral("i2"), QStringLiteral("2"), 0, QStringLiteral("i1"), 0, QStringLiteral("gone")),
        cardItem(QStringLiteral("i3"), QStringLiteral("3a"), 0, QStringLiteral("i1"), 1),
        // Vanished card: kept, with its snapshot title and no body.
        cardItem(QStringLiteral("i4"), QStringLiteral("9"), 200),
    };
    // Ten children under one item take the numbering past a single digit: the one with sibling
    // order 9 must come last as 2.10, not sort next to 2.1.
    for (int i = 0; i < 10; ++i)
        items.append(cardItem(QStringLiteral("c%1").arg(i), QStringLiteral("9"), 0, QStringLiteral("i4"), i));

    const WritingAssemblyExportOutline outline = buildWritingAssemblyExportOutline(boardOf(items), index);

    QCOMPARE(outline.boardID, QStringLiteral("B"));
    // Four items written out above and ten added by the loop.
    QCOMPARE(outline.nodes.size(), 14);
    // The first five nodes show depth-first order: i1 with its two children, then i4 and its first
    // child. The link in One is already replaced, while the blanks around Two's body are kept.
    QCOMPARE(nodesDump(outline).section(u'\n', 0, 4), QStringLiteral("1 One | see Two [2]\n"
                                                                     "  1.1 Two |   body  \n"
                                                                     "  1.2 Three | \n"
                                                                     "2 Snapshot 9 | <none>\n"
                                                                     "  2.1 Snapshot 9 | <none>"));
    QCOMPARE(outline.nodes.last().outlineNumberText(), QStringLiteral("2.10"));
    // Node 3 is i4, whose address 9 is not in the index; its title in the dump comes from the
    // snapshot alone.
    QVERIFY(!outline.nodes[3].card);
    QCOMPARE(buildWritingAssemblyExportOutline(boardOf({}), index).nodes.size(), 0);
}

void ExportOutlineTest::readableBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("label wins even for a missing card") << "a [[77 | Feedback]] b" << "a Feedback [77] b";
    // The brackets keep the address as the link spells it, 4A1, although the card is filed under
    // 4a1.
    QTest::newRow("linked card title") << "[[4A1]]." << "Loops [4A1].";
    // With neither card nor label there is no title to show, so the trimmed address stands without
    // brackets.
    QTest::newRow("unknown target alone") << "[[ 99 ]]" << "99";
    QTest::newRow("blank label falls back to title") << "[[4a1 |   ]]" << "Loops [4a1]";
    QTest::newRow("adjacent links") << "[[4a1]][[5|Five]]" << "Loops [4a1]Five [5]";
    QTest::newRow("no links: untouched") << "  plain\r\n text  " << "  plain\r\n text  ";
    // The emoji takes two UTF-16 units in a QString. A link position counted in whole characters
    // would be one short and cut the text in the wrong place.
    QTest::newRow("links after astral characters") << "\U0001F600 [[4a1]] \u05E9" << "\U0001F600 Loops [4a1] \u05E9";
}

void ExportOutlineTest::readableBody()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    // The title is padded with blanks on purpose: the expected texts have it trimmed.
    const VaultIndex index = indexOf({placedCard(QStringLiteral("4a1"), QStringLiteral("  Loops "))});
    QCOMPARE(readableExportBody(body, index), expected);
}

void ExportOutlineTest::singleLineTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Replacing CR and LF one by one would leave two blanks here.
    QTest::newRow("CR LF is one blank") << "two\r\nwords" << "two words";
    QTest::newRow("lone CR and LF") << " a\rb\nc " << "a b c";
    QTest::newRow("blank becomes Untitled") << " \r\n\t " << "Untitled";
}

void ExportOutlineTest::singleLineTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(singleLineExportTitle(text), expected);
}

void ExportOutlineTest::timestampIsUTCToTheSecond()
{
    // The zone is 3600 seconds ahead of UTC, so 10:05:00.999 becomes 09:05:00. The milliseconds
    // are cut off; rounding would give 09:05:01.
    const QDateTime local(QDate(2025, 3, 1), QTime(10, 5, 0, 999), QTimeZone(3600));
    QCOMPARE(exportTimestamp(local), QStringLiteral("2025-03-01T09:05:00Z"));
}

QTEST_GUILESS_MAIN(ExportOutlineTest)
#include "tst_export_outline.moc"
