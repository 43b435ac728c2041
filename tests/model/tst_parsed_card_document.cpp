/*
 * Checks how the text of a note is split into drawer metadata, body and incipit, and how a vault
 * folder is walked to find such notes. The parsing tables work on text in memory, while the scan
 * tests lay out real files in a temporary folder and compare the paths and documents found. The
 * two ways of reading treat bad bytes differently: a scan goes on and lists the file as
 * undecodable, while loading a single file throws. Several expected values rest on the file name,
 * which stands in for the incipit when the body offers no sentence.
 */
#include "model/CardDocumentScan.h"
#include "model/ParsedCardDocument.h"
#include "platform/Utf8File.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sarvinel;

namespace {

// "key=value" lines sorted, so a metadata map compares as one text.
QString dumpMetadata(const DrawerMetadata &metadata)
{
    QStringList entries;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        entries.append(it.key() + u'=' + it.value());
    entries.sort();
    return entries.join(u';');
}

// Missing parent folders are created, so a test can name a nested path at once. The file is closed
// when the helper returns, so its bytes are written out before a scan reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ParsedCardDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void drawerLines_data();
    void drawerLines();
    void documents_data();
    void documents();
    void noteTypes_data();
    void noteTypes();
    void headingTitle();
    void indexDrawerName();
    void scanOfAVault();
    void scanWithoutCardsFolder();
    void scanInFolderRecordsUnderBaseURL();
    void singleFileReadFailsLoudly();
    void filesNamedInOtherEncodingsAreReported();
    void unclosedDrawers_data();
    void unclosedDrawers();
};

void ParsedCardDocumentTest::drawerLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isEntry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("canonical") << ":title: A card" << true << "title" << "A card";
    QTest::newRow("blanks around key and value") << ": title :   A card \t" << true << "title" << "A card";
    QTest::newRow("no blank after second colon") << ":title:A card" << true << "title" << "A card";
    // Only the first two colons have a meaning, the one that opens the key and the one that closes
    // it; later ones belong to the value.
    QTest::newRow("colons stay in the value") << ":url: https://x.org/a:b 12:30" << true << "url"
                                              << "https://x.org/a:b 12:30";
    // An empty value still makes an entry, whereas an empty or blank key makes none.
    QTest::newRow("empty value") << ":hub:" << true << "hub" << "";
    QTest::newRow("case kept") << ":Type: zettel" << true << "Type" << "zettel";
    QTest::newRow("lower-case end is a key") << ":end:" << true << "end" << "";
    QTest::newRow("empty key") << "::value" << false << "" << "";
    QTest::newRow("blank key") << ": \t:value" << false << "" << "";
    QTest::newRow("lone colon") << ":" << false << "" << "";
    QTest::newRow("no second colon") << ":title" << false << "" << "";
    QTest::newRow("no leading colon") << "title: x" << false << "" << "";
    QTest::newRow("empty line") << "" << false << "" << "";
}

void ParsedCardDocumentTest::drawerLines()
{
    QFETCH(QString, line);
    QFETCH(bool, isEntry);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // The key and value columns are compared only when an entry is expected and found; in the
    // false rows they are mere fillers.
    const auto entry = parseDrawerLine(line);
    QCOMPARE(entry.has_value(), isEntry);
    if (entry) {
        QCOMPARE(entry->first, key);
        QCOMPARE(entry->second, value);
    }
}

void ParsedCardDocumentTest::documents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("rawBody");
    QTest::addColumn<QString>("incipit");

    // The blank line after the drawer is dropped from the body. The heading stays in the body, but
    // the incipit passes over it.
    QTest::newRow("canonical card")
        << ":ZETTEL:\n:id: U1\n:type: zettel\n:END:\n\n# Title\n\nFirst sentence.\nSecond."
        << "id=U1;type=zettel" << "# Title\n\nFirst sentence.\nSecond." << "First sentence.";
    QTest::newRow("header in lower case with blanks")
        << "  :zettel: \t\n:type: inbox\n:END:\nText" << "type=inbox" << "Text" << "Text";
    QTest::newRow("first line a heading: no drawer")
        << "# Heading\n:type: zettel\n:END:\nx" << "" << "# Heading\n:type: zettel\n:END:\nx" << ":type: zettel";
    // The header must be the very first line. With an empty line above it the drawer text becomes
    // body, and the incipit is the header itself.
    QTest::newRow("empty line before header: no drawer")
        << "\n:ZETTEL:\n:type: zettel\n:END:" << "" << ":ZETTEL:\n:type: zettel\n:END:" << ":ZETTEL:";
    // Only END in capitals closes the drawer, so this line is stored as a key named end with an
    // empty value and reading goes on to b.
    QTest::newRow("lower-case end does not close")
        << ":ZETTEL:\n:a: 1\n:end:\n:b: 2\n:END:\nBody" << "a=1;b=2;end=" << "Body" << "Body";
    QTest::newRow("END with blanks around closes")
        << ":ZETTEL:\n:a: 1\n  :END:\t\nBody" << "a=1" << "Body" << "Body";
    // With an empty body the incipit falls back to the file name without its extension, here
    // card-name.
    QTest::newRow("last duplicate wins")
        << ":ZETTEL:\n:title: One\n:title: Two\n:END:\n" << "title=Two" << "" << "card-name";
    QTest::newRow("ignored lines")
        << ":ZETTEL:\n\nplain\n:\n:nokey\n::v\n:k: v\n:END:\nB" << "k=v" << "B" << "B";
    QTest::newRow("no END: everything is drawer, empty body")
        << ":ZETTEL:\n:a: 1\nsome text\n:b: 2" << "a=1;b=2" << "" << "card-name";
    QTest::newRow("blank lines then a padded word")
        << ":ZETTEL:\n:END:\n\n \n\t\n  word  " << "" << "word" << "word";
    // For the incipit a leading # is enough to skip a line, even without a blank after it. The
    // heading title below is stricter.
    QTest::newRow("heading and hashtag skipped by incipit")
        << ":ZETTEL:\n:END:\n# Head\n#tag\n  The sentence. \nMore" << "" << "# Head\n#tag\n  The sentence. \nMore"
        << "The sentence.";
    QTest::newRow("headings only") << "# A\n## B" << "" << "# A\n## B" << "card-name";
    // If CR and LF counted as two line ends, the body would gain an empty line between its two
    // sentences. Line ends inside the body come back as LF.
    QTest::newRow("CR LF is one line end")
        << ":ZETTEL:\r\n:type: zettel\r\n:END:\r\n\r\n# T\r\n\r\nLine one\r\nLine two\r\n"
        << "type=zettel" << "# T\n\nLine one\nLine two" << "Line one";
    // The line and paragraph separators, the next-line character and a lone CR each end a line, so
    // the drawer closes before Body.
    QTest::newRow("other line ends still cut")
        << ":ZETTEL:\u2028:a: 1\u0085:END:\rBody\u2029more" << "a=1" << "Body\nmore" << "Body";
}

void ParsedCardDocumentTest::documents()
{
    QFETCH(QString, text);
    QFETCH(QString, metadata);
    QFETCH(QString, rawBody);
    QFETCH(QString, incipit);

    // The path need not exist, as the text is passed in; it supplies the name used for an empty
    // incipit.
    const DrawerDocument document = parseDrawerDocument(text, QStringLiteral("/v/cards/card-name.md"), u"ZETTEL");
    QCOMPARE(dumpMetadata(document.metadata), metadata);
    QCOMPARE(document.rawBody, rawBody);
    QCOMPARE(document.incipit, incipit);
}

void ParsedCardDocumentTest::noteTypes_data()
{
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<ZettelNoteType>("type");
    QTest::addColumn<QString>("declared");

    QTest::newRow("zettel") << ":type: zettel" << ZettelNoteType::zettel << "zettel";
    QTest::newRow("capitals") << ":type:  ZETTEL " << ZettelNoteType::zettel << "ZETTEL";
    QTest::newRow("inbox") << ":type: inbox" << ZettelNoteType::inbox << "inbox";
    QTest::newRow("lit") << ":type: lit" << ZettelNoteType::lit << "lit";
    QTest::newRow("pending") << ":type: Lit-Pending" << ZettelNoteType::litPending << "Lit-Pending";
    // The enum name litPending and the drawer spelling lit-pending are separate; only the latter
    // is recognised, in any case.
    QTest::newRow("raw value is not the drawer value") << ":type: litPending" << ZettelNoteType::invalid
                                                       << "litPending";
    QTest::newRow("unknown") << ":type: note" << ZettelNoteType::invalid << "note";
    // Keys are compared with their case, unlike the type values: Type does not count as type, so
    // no type is declared.
    QTest::newRow("capital key is another key") << ":Type: zettel" << ZettelNoteType::invalid << "<absent>";
    QTest::newRow("missing") << ":id: x" << ZettelNoteType::invalid << "<absent>";
}

void ParsedCardDocumentTest::noteTypes()
{
    QFETCH(QString, drawer);
    QFETCH(ZettelNoteType, type);
    QFETCH(QString, declared);

    const ParsedCardDocument document =
        ParsedCardDocument::fromText(":ZETTEL:\n" + drawer + "\n:END:\n", QStringLiteral("/v/x.md"));
    QCOMPARE(document.noteType, type);
    // An unknown and a missing type are both invalid; the declared text tells them apart, and it
    // keeps the case written in the drawer.
    QCOMPARE(document.declaredType().value_or(QStringLiteral("<absent>")), declared);
    QCOMPARE(rawValue(ZettelNoteType::litPending), QStringLiteral("litPending"));
}

void ParsedCardDocumentTest::headingTitle()
{
    // The first three lines fail in turn: no #, no blank after it, and an indent before it. The
    // fourth matches and is trimmed.
    QCOMPARE(titleFromHeading(u"intro\n#nospace\n  # indented\n#  Real title \nx"), QStringLiteral("Real title"));
    // A heading without text gives an empty title and ends the search, whereas no first-level
    // heading at all gives no value.
    QCOMPARE(titleFromHeading(u"# \nlater"), QString());
    QCOMPARE(titleFromHeading(u"## Two\nplain"), std::nullopt);
    QCOMPARE(titleFromHeading(u"a\r\n# Windows\r\n"), QStringLiteral("Windows"));
}

void ParsedCardDocumentTest::indexDrawerName()
{
    // The drawer name is a parameter and also matches in lower case. The body is only a heading,
    // so the incipit comes from term.md.
    const DrawerDocument entry =
        parseDrawerDocument(u":index:\n:id: 7\n:END:\n# Term", QStringLiteral("/v/index/term.md"), u"INDEX");
    QCOMPARE(dumpMetadata(entry.metadata), QStringLiteral("id=7"));
    QCOMPARE(entry.incipit, QStringLiteral("term"));
    // A card header is no Index header.
    QCOMPARE(parseDrawerDocument(u":ZETTEL:\n:id: 7\n:END:", QString(), u"INDEX").metadata.size(), 0);
}

void ParsedCardDocumentTest::scanOfAVault()
{
    QTemporaryDir vault;
    const QString cards = vault.path() + "/cards";
    writeFile(cards + "/10.md", ":ZETTEL:\n:type: zettel\n:zettel-id: 10\n:END:\nTen");
    writeFile(cards + "/9.md", ":ZETTEL:\n:type: zettel\n:END:\nNine");
    writeFile(cards + "/a.md", "No drawer");
    writeFile(cards + "/sub/B.MD", ":ZETTEL:\n:type: inbox\n:END:\n");
    // Only the lower-case name trash is skipped, at any depth tried here. Both folders can exist
    // side by side only where the file system tells case apart.
    writeFile(cards + "/Trash/kept.md", "kept");
    writeFile(cards + "/trash/skipped.md", "skipped");
    writeFile(cards + "/sub/trash/skipped.md", "skipped");
    writeFile(cards + "/.hidden/skipped.md", "skipped");
    writeFile(cards + "/.skipped.md", "skipped");
    writeFile(cards + "/notes.txt", "not markdown");
    writeFile(cards + "/folder.md/inner.md", "a folder named like a card");
    // C3 opens a two-byte UTF-8 sequence that never ends, so the file cannot be decoded.
    writeFile(cards + "/broken.md", QByteArray(":ZETTEL:\n\xC3"));
    writeFile(vault.path() + "/outside.md", "not in cards");
    // Neither link may show up: the linked file would be listed twice, and the linked folder would
    // bring in sub/B.MD again.
    QVERIFY(QFile::link(cards + "/9.md", cards + "/link.md"));
    QVERIFY(QFile::link(cards + "/sub", cards + "/linked-folder"));

    const CardDocumentScan scan = scanCardDocuments(vault.path());
    QStringList relative;
    for (const QString &url : scan.cardURLs)
        relative.append(url.mid(cards.size() + 1));
    // Numbers sort by value, so 9 comes before 10, and case is ignored, so sub comes before Trash.
    // The undecodable file keeps its place in this list.
    QCOMPARE(relative, (QStringList{"9.md", "10.md", "a.md", "broken.md", "folder.md/inner.md", "sub/B.MD",
                                    "Trash/kept.md"}));
    QCOMPARE(scan.undecodableURLs, QStringList{cards + "/broken.md"});
    QCOMPARE(scan.documents.size(), 6);
    QCOMPARE(scan.documents.at(0).fileURL, cards + "/9.md");
    QCOMPARE(scan.documents.at(0).noteType, ZettelNoteType::zettel);
    QCOMPARE(scan.documents.at(2).noteType, ZettelNoteType::invalid);
    QCOMPARE(scan.documents.at(2).rawBody, QStringLiteral("No drawer"));
    QCOMPARE(scan.documents.at(4).noteType, ZettelNoteType::inbox);
    QCOMPARE(scan.documents.at(4).incipit, QStringLiteral("B"));
}

void ParsedCardDocumentTest::scanWithoutCardsFolder()
{
    QTemporaryDir vault;
    writeFile(vault.path() + "/1.md", "one");
    writeFile(vault.path() + "/trash/old.md", "old");
    writeFile(vault.path() + "/.duduradiduza/state.md", "state");
    // A plain file of this name does not count as the cards folder, so the vault itself becomes
    // the root. Trash and hidden folders are skipped there as well.
    writeFile(vault.path() + "/cards", "a file named cards is no folder");
    QCOMPARE(cardsRootURL(vault.path()), vault.path());
    QCOMPARE(scanCardDocuments(vault.path()).cardURLs, QStringList{vault.path() + "/1.md"});

    // A vault that does not exist gives an empty scan, not an error.
    QCOMPARE(scanCardDocuments(vault.path() + "/missing"), CardDocumentScan());
}

void ParsedCardDocumentTest::scanInFolderRecordsUnderBaseURL()
{
    QTemporaryDir vault;
    writeFile(vault.path() + "/cards/sub/1.md", ":ZETTEL:\n:type: zettel\n:END:\nOne");
    // The files are read from one folder but recorded under another. The part below the folder,
    // cards/sub/1.md, is kept, and the untidy /./ must not disturb where it is cut.
    const QList<ParsedCardDocument> documents =
        scanCardDocumentsInFolder(vault.path() + "/./", QStringLiteral("/vaults/mine"));
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents.first().fileURL, QStringLiteral("/vaults/mine/cards/sub/1.md"));
    QCOMPARE(documents.first().rawBody, QStringLiteral("One"));
}

void ParsedCardDocumentTest::singleFileReadFailsLoudly()
{
    QTemporaryDir vault;
    const QString path = vault.path() + "/4a--x.md";
    writeFile(path, "\xEF\xBB\xBF:ZETTEL:\n:type: lit\n:END:\n");
    // The first path is read and the second is recorded; the incipit takes its name from the
    // recorded one.
    const ParsedCardDocument document = loadParsedCardDocument(path, QStringLiteral("/vault/cards/4a--x.md"));
    // The byte-order mark is dropped, so the header is still recognised.
    QCOMPARE(document.noteType, ZettelNoteType::lit);
    QCOMPARE(document.fileURL, QStringLiteral("/vault/cards/4a--x.md"));
    QCOMPARE(document.incipit, QStringLiteral("4a--x"));
    QCOMPARE(ParsedCardDocument::fromContentsOf(path).fileURL, path);

    // FF cannot occur in UTF-8, so this fails on decoding, while none.md fails because it is
    // absent; both raise the same exception type.
    writeFile(vault.path() + "/bad.md", QByteArray("ok\xFF"));
    QVERIFY_THROWS_EXCEPTION(FileReadError, loadParsedCardDocument(vault.path() + "/bad.md", path));
    QVERIFY_THROWS_EXCEPTION(FileReadError, loadParsedCardDocument(vault.path() + "/none.md", path));
}

// Names that are not UTF-8 (a Latin-1 "café.md" copied from an old disk)
// were left out of the scan with no word: the load and the health check
// read as clean while the card was gone.
void ParsedCardDocumentTest::filesNamedInOtherEncodingsAreReported()
{
    QTemporaryDir vault;
    const QString cards = vault.path() + "/cards";
    writeFile(cards + "/ok.md", "fine");
    const QByteArray folder = QFile::encodeName(cards);
    // E9 is é in Latin-1 but not valid UTF-8 here. Only the first name should be reported, as the
    // others are no markdown or hidden. The names go through the POSIX call as raw bytes, because
    // a QString could not carry them, and the file system must accept them.
    for (const QByteArray &name : {QByteArray("caf\xE9.md"), QByteArray("caf\xE9.txt"), QByteArray(".h\xE9.md")}) {
        const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    // A folder with a bad name is not reported as a card, even with the .md ending.
    QCOMPARE(::mkdir((folder + "/sub\xFF.md").constData(), 0755), 0);

    const CardDocumentScan scan = scanCardDocuments(vault.path());
    // The byte that cannot be decoded is shown as U+FFFD, and the card is listed both as a path
    // and as undecodable.
    const QString shown = cards + QStringLiteral("/caf\uFFFD.md");
    QCOMPARE(scan.cardURLs, (QStringList{shown, cards + "/ok.md"}));
    QCOMPARE(scan.undecodableURLs, QStringList{shown});
    QCOMPARE(scan.documents.size(), 1);
}

void ParsedCardDocumentTest::unclosedDrawers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("unclosed");
    QTest::newRow("closed") << QByteArray(":ZETTEL:\n:a: b\n:END:\nText") << false;
    QTest::newRow("closed with blanks around the end line") << QByteArray(":zettel:\n \t:END: \nText") << false;
    QTest::newRow("lower-case end") << QByteArray(":ZETTEL:\n:a: b\n:end:\nText") << true;
    QTest::newRow("header only") << QByteArray(" :Zettel: ") << true;
    // An END line without a header opens nothing, so there is nothing left unclosed.
    QTest::newRow("no drawer") << QByteArray("# Title\n:END:") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void ParsedCardDocumentTest::unclosedDrawers()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, unclosed);
    QCOMPARE(hasUnclosedDrawer(QString::fromUtf8(text), u"ZETTEL"), unclosed);
}

// The guiless main needs no display. The moc file is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ParsedCardDocumentTest)
#include "tst_parsed_card_document.moc"
