/*
 * Exports small boards to Markdown bundles on disk and reads the results back, comparing the
 * outline, the manifest and the copied assets with fixed text. A test builds its cards in memory,
 * indexes them, lays them out on a board and hands board, vault path and index to the exporter.
 * Only link targets are real files, since the card text comes from the index. The vault and the
 * bundle lie side by side in one temporary directory that is renewed before each test and data
 * row, so nothing carries over. The path cases call the path helper directly and need no files.
 */
#include "export/WritingAssemblyMarkdownBundle.h"

#include "ExportTesting.h"
#include "support/TestFiles.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

class MarkdownBundleTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void bundleOfSmallBoard();
    void assetsAreCopiedOnceUnderUniqueNames();
    void onlyRegularFilesAreCopied();
    void boardTitleHeading_data();
    void boardTitleHeading();
    void sourcePaths_data();
    void sourcePaths();
    void emptyBoardMakesNoFolder();

private:
    QString vault() const { return m_dir->filePath(QStringLiteral("Vault")); }
    // Neither "out" nor "draft" exists at the start of a test, so an export has to make both
    // levels itself, and a refused export can be checked by the folder's absence.
    QString bundle() const { return m_dir->filePath(QStringLiteral("out/draft")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Fixed in UTC so that the expected "2025-03-01T09:05:00Z" does not depend on the clock or time
// zone of the machine.
const QDateTime exportTime(QDate(2025, 3, 1), QTime(9, 5, 0), QTimeZone::utc());

// Places a card in the vault's "cards" folder, against which its relative links resolve. Zettel
// "1" gets "<vault>/cards/1--card.md", which the bundle reports as "cards/1--card.md". No card
// file is written.
ZettelCard cardIn(const QString &vault, const QString &zettelID, const QString &title, const QString &body)
{
    ZettelCard card = placedCard(zettelID, title, body);
    card.fileURL = vault + QStringLiteral("/cards/") + zettelID + QStringLiteral("--card.md");
    // The id repeats the path, so it has to be set again after the path changes.
    card.id = card.fileURL;
    return card;
}

// The link destinations of a Markdown text.
QStringList linkTargets(const QString &text)
{
    QStringList targets;
    // Captures what stands between "](" and the next ")", so "![x](assets/a.png)" gives
    // "assets/a.png". A destination holding a ")" would be cut short there.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)]*)\\)"));
    for (auto match = link.globalMatch(text); match.hasNext();)
        targets.append(match.next().captured(1));
    return targets;
}

} // namespace

void MarkdownBundleTest::init()
{
    // The new directory is made before the old one is released, and releasing a QTemporaryDir
    // deletes it with its contents.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void MarkdownBundleTest::bundleOfSmallBoard()
{
    // The body covers several rules at once: outer blanks are trimmed, [[1a]] becomes the title
    // and address of that card, "%20" is decoded to find the file, and a loose "-->" in the text
    // is kept.
    ZettelCard one = cardIn(vault(), QStringLiteral("1"), QStringLiteral("Origins"),
                            QStringLiteral("\n See [[1a]] and ![a/b](img/Photo%201.JPG). --> \n"));
    one.uuid = QStringLiteral("U-1");
    // The slash and the control character must come out of the manifest escaped, and "Zeta" sorts
    // before "type" because capitals come first.
    one.metadata = {{QStringLiteral("type"), QStringLiteral("zettel")}, {QStringLiteral("Zeta"), QStringLiteral("a/b\u0007")}};
    write(vault() + QStringLiteral("/cards/img/Photo 1.JPG"), "jpeg bytes");
    const VaultIndex index = indexOf({one, cardIn(vault(), QStringLiteral("1a"), QStringLiteral("Method"), QString())});
    // Item b is a child of a, which gives it number 1.1 and a heading one level deeper. Item c
    // names Zettel 7, which the index lacks, so its title and source path fall back to snapshot
    // names.
    WritingAssemblyBoard board = boardOf({
        cardItem(QStringLiteral("a"), QStringLiteral("1"), 0, std::nullopt, 0, QStringLiteral("U-1")),
        cardItem(QStringLiteral("b"), QStringLiteral("1a"), 0, QStringLiteral("a")),
        cardItem(QStringLiteral("c"), QStringLiteral("7"), 100),
    });
    board.title = QStringLiteral("Draft / one");
    // A file that the export did not make has to survive an export into the same folder.
    write(bundle() + QStringLiteral("/notes.txt"), "left by the user");

    const auto result = exportWritingAssemblyMarkdownBundle(board, vault(), index, bundle(), exportTime);
    QCOMPARE(result.markdownURL, bundle() + QStringLiteral("/outline.md"));
    QCOMPARE(result.manifestURL, bundle() + QStringLiteral("/manifest.json"));

    // Card 1a is in the index but has an empty body, so it gets the same "missing or empty" line
    // as the absent Zettel 7.
    QCOMPARE(QString::fromUtf8(contents(result.markdownURL)),
             QStringLiteral("# Draft / one\n\n"
                            "<!-- duduradiduza-writing-assembly\nexported: 2025-03-01T09:05:00Z\nboard-id: B\n-->\n\n"
                            "## 1 Origins [1]\n\n"
                            "<!-- duduradiduza-source\nitem-id: a\noutline: 1\nzettel-id: 1\ncard-uuid: U-1\n"
                            "file: 1--snapshot.md\nsource-path: cards/1--card.md\n-->\n\n"
                            "See Method [1a] and ![a/b](assets/photo-1.jpg). -->\n\n"
                            "### 1.1 Method [1a]\n\n"
                            "<!-- duduradiduza-source\nitem-id: b\noutline: 1.1\nzettel-id: 1a\ncard-uuid: \n"
                            "file: 1a--snapshot.md\nsource-path: cards/1a--card.md\n-->\n\n"
                            "_Source card missing or empty._\n\n"
                            "## 2 Snapshot 7 [7]\n\n"
                            "<!-- duduradiduza-source\nitem-id: c\noutline: 2\nzettel-id: 7\ncard-uuid: \n"
                            "file: 7--snapshot.md\nsource-path: 7--snapshot.md\n-->\n\n"
                            "_Source card missing or empty._\n"));
    QCOMPARE(contents(bundle() + QStringLiteral("/assets/photo-1.jpg")), QByteArray("jpeg bytes"));
    QCOMPARE(contents(bundle() + QStringLiteral("/notes.txt")), QByteArray("left by the user"));

    const QByteArray manifest = contents(result.manifestURL);
    QVERIFY(!QJsonDocument::fromJson(manifest).isNull());
    // Fields 0 to 26 are the first 27 lines, up to the first metadata line of the second item.
    // That item has no card UUID, so the key is left out, not written empty.
    QCOMPARE(QString::fromUtf8(manifest).section(u'\n', 0, 26),
             QStringLiteral("{\n"
                            "  \"boardID\" : \"B\",\n"
                            "  \"boardTitle\" : \"Draft \\/ one\",\n"
                            "  \"exportedAt\" : \"2025-03-01T09:05:00Z\",\n"
                            "  \"format\" : \"duduradiduza-writing-assembly-markdown-bundle-v1\",\n"
                            "  \"items\" : [\n"
                            "    {\n"
                            "      \"cardUUID\" : \"U-1\",\n"
                            "      \"depth\" : 0,\n"
                            "      \"fileName\" : \"1--snapshot.md\",\n"
                            "      \"itemID\" : \"a\",\n"
                            "      \"metadata\" : {\n"
                            "        \"Zeta\" : \"a\\/b\\u0007\",\n"
                            "        \"type\" : \"zettel\"\n"
                            "      },\n"
                            "      \"missingSource\" : false,\n"
                            "      \"outlineNumber\" : \"1\",\n"
                            "      \"sourcePath\" : \"cards\\/1--card.md\",\n"
                            "      \"title\" : \"Origins\",\n"
                            "      \"zettelID\" : \"1\"\n"
                            "    },\n"
                            "    {\n"
                            "      \"depth\" : 1,\n"
                            "      \"fileName\" : \"1a--snapshot.md\",\n"
                            "      \"itemID\" : \"b\",\n"
                            "      \"metadata\" : {\n"
                            "        \"type\" : \"zettel\","));
    // An item without a source has no "sourcePath" key, its empty metadata is written as a blank
    // line between the braces, and no newline follows the last brace.
    QVERIFY(manifest.endsWith("      \"metadata\" : {\n\n      },\n"
                              "      \"missingSource\" : true,\n"
                              "      \"outlineNumber\" : \"2\",\n"
                              "      \"title\" : \"Snapshot 7\",\n"
                              "      \"zettelID\" : \"7\"\n"
                              "    }\n"
                              "  ]\n"
                              "}"));

    // A second export into the same folder replaces the copy, not avoids
    // it; a link put there is replaced, never written through.
    const QString outside = m_dir->filePath(QStringLiteral("outside.jpg"));
    write(outside, "not the export's");
    // The copy has to go first, because QFile::link does not replace an existing name.
    QVERIFY(QFile::remove(bundle() + QStringLiteral("/assets/photo-1.jpg")));
    QVERIFY(QFile::link(outside, bundle() + QStringLiteral("/assets/photo-1.jpg")));
    exportWritingAssemblyMarkdownBundle(board, vault(), index, bundle(), exportTime);
    QCOMPARE(folderEntries(bundle() + QStringLiteral("/assets")), QStringList{QStringLiteral("photo-1.jpg")});
    // Reading the file would follow a link and could still give the right bytes, so the entry
    // itself is checked as well.
    QVERIFY(!QFileInfo(bundle() + QStringLiteral("/assets/photo-1.jpg")).isSymLink());
    QCOMPARE(contents(bundle() + QStringLiteral("/assets/photo-1.jpg")), QByteArray("jpeg bytes"));
    QCOMPARE(contents(outside), QByteArray("not the export's"));
}

// Links to one file share one copy, while different files with the same name get numbered names in
// the order they are met: a/diagram.png keeps "diagram.png" and b/diagram.png becomes
// "diagram-2.png".
void MarkdownBundleTest::assetsAreCopiedOnceUnderUniqueNames()
{
    write(vault() + QStringLiteral("/a/diagram.png"), "A");
    write(vault() + QStringLiteral("/b/diagram.png"), "B");
    write(vault() + QStringLiteral("/cards/README"), "R");
    const QString absoluteB = vault() + QStringLiteral("/b/diagram.png");
    // The first card mixes relative and absolute paths into the vault with links that must stay as
    // written: a web address, an anchor, a file URL and a missing file. The link with an empty
    // label takes the file name "README" as its label.
    const VaultIndex index = indexOf({
        cardIn(vault(), QStringLiteral("1"), QStringLiteral("One"),
               QStringLiteral("![x](../a/diagram.png) ![y](") + absoluteB
                   + QStringLiteral(") [](README) [web](https://x.org/a.png) [top](#a) [f](file:///etc/hosts) "
                                    "[gone](nothing.png)")),
        cardIn(vault(), QStringLiteral("2"), QStringLiteral("Two"), QStringLiteral("![again](../a/diagram.png)")),
    });
    const WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0),
                                                cardItem(QStringLiteral("b"), QStringLiteral("2"), 100)});

    const auto result = exportWritingAssemblyMarkdownBundle(board, vault(), index, bundle(), exportTime);
    const QString text = QString::fromUtf8(contents(result.markdownURL));
    QVERIFY(text.contains(QStringLiteral("![x](assets/diagram.png) ![y](assets/diagram-2.png) [README](assets/readme) "
                                         "[web](https://x.org/a.png) [top](#a) [f](file:///etc/hosts) "
                                         "[gone](nothing.png)")));
    QVERIFY(text.contains(QStringLiteral("![again](assets/diagram.png)")));
    // "diagram-2.png" comes first because "-" sorts before ".".
    QCOMPARE(folderEntries(bundle() + QStringLiteral("/assets")),
             (QStringList{QStringLiteral("diagram-2.png"), QStringLiteral("diagram.png"), QStringLiteral("readme")}));
    QCOMPARE(contents(bundle() + QStringLiteral("/assets/diagram-2.png")), QByteArray("B"));
    // Catches a rewritten link whose file was not copied; links that do not start with "assets/"
    // are passed over.
    for (const QString &target : linkTargets(text)) {
        if (target.startsWith(QStringLiteral("assets/")))
            QVERIFY2(QFileInfo::exists(bundle() + u'/' + target), qPrintable(target));
    }
}

void MarkdownBundleTest::onlyRegularFilesAreCopied()
{
    // Folders, the vault itself and the root must never be copied.
    QVERIFY(QDir().mkpath(vault() + QStringLiteral("/cards/folder.png")));
    // Seen from the "cards" folder these lead to the vault, the folder itself, the root, a folder
    // named like a picture, and the vault again by way of its parent.
    const QString body = QStringLiteral("[up](..) [here](.) [disk](/) ![pic](folder.png) [v](../../Vault)");
    const VaultIndex index = indexOf({cardIn(vault(), QStringLiteral("1"), QStringLiteral("One"), body)});
    const WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0)});

    const auto result = exportWritingAssemblyMarkdownBundle(board, vault(), index, bundle(), exportTime);
    QVERIFY(QString::fromUtf8(contents(result.markdownURL)).contains(body));
    // With nothing to copy, not even an empty "assets" folder may appear.
    QVERIFY(!QFileInfo::exists(bundle() + QStringLiteral("/assets")));
}

// A run of "#" that ends the title would read as the heading's closing
// marks and vanish from the rendered heading unless it is escaped.
void MarkdownBundleTest::boardTitleHeading_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    // One backslash before the run is enough, since the remaining hashes then no longer stand
    // alone as closing marks.
    QTest::newRow("ends in hashes") << "Plan ##" << "# Plan \\##";
    // Blanks after the run do not protect it, so it is escaped, and the blanks themselves are
    // kept.
    QTest::newRow("hashes, then blanks") << "Plan #\t " << "# Plan \\#\t ";
    QTest::newRow("only hashes") << "###" << "# \\###";
    // Closing marks need a blank before them, so a hash that belongs to a word stays as it is.
    QTest::newRow("hash glued to a word") << "Issue#" << "# Issue#";
    // A run that already has its backslash must not get a second one, which would show as a
    // literal backslash.
    QTest::newRow("escaped hash") << "Plan \\#" << "# Plan \\#";
    QTest::newRow("hash inside") << "C # sharp" << "# C # sharp";
    QTest::newRow("empty") << "" << "# ";
}

void MarkdownBundleTest::boardTitleHeading()
{
    QFETCH(QString, title);
    QFETCH(QString, heading);
    // One item is enough, even with its card missing from the index; a board without items would
    // be refused before any heading is written.
    WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("7"), 0)});
    board.title = title;
    const auto result = exportWritingAssemblyMarkdownBundle(board, vault(), indexOf({}), bundle(), exportTime);
    QCOMPARE(QString::fromUtf8(contents(result.markdownURL)).section(u'\n', 0, 0), heading);
}

void MarkdownBundleTest::sourcePaths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("vault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("top level") << "/v/Box/a.md" << "/v/Box" << "a.md";
    QTest::newRow("cards folder, vault with slash") << "/v/Box/cards/a.md" << "/v/Box/" << "cards/a.md";
    // On macOS /var is a link to /private/var, so both spellings have to count as the same vault.
    QTest::newRow("private var") << "/private/var/t/Box/cards/a.md" << "/var/t/Box" << "cards/a.md";
    // The last folder named "Box" counts: the result is "z/a.md", not "y/Box/z/a.md".
    QTest::newRow("outside, folder of the vault's name") << "/x/Box/y/Box/z/a.md" << "/v/Box" << "z/a.md";
    QTest::newRow("outside, no such folder") << "/x/y/a.md" << "/v/Box" << "a.md";
    QTest::newRow("the vault itself") << "/v/Box" << "/v/Box" << ".";
}

void MarkdownBundleTest::sourcePaths()
{
    QFETCH(QString, file);
    // This local string hides the member function vault() for the rest of the test.
    QFETCH(QString, vault);
    QFETCH(QString, expected);
    QCOMPARE(bundleSourcePath(file, vault), expected);
}

void MarkdownBundleTest::emptyBoardMakesNoFolder()
{
    // The refusal has to come before the folder is made, or a failed export would leave an empty
    // bundle behind.
    QVERIFY_THROWS_EXCEPTION(WritingAssemblyExportError,
                             exportWritingAssemblyMarkdownBundle(boardOf({}), vault(), indexOf({}), bundle()));
    QVERIFY(!QFileInfo::exists(bundle()));
}

QTEST_GUILESS_MAIN(MarkdownBundleTest)
#include "tst_markdown_bundle.moc"
