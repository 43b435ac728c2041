// Every kind of document the exports write is opened by an office suite:
// each is converted by LibreOffice, when it is installed, and the converted
// text and pictures are looked for. Well-formed XML alone does not show that
// a reader accepts the package (part names, relationships, drawings).

#include "export/PhysicalExport.h"
#include "export/WritingAssemblyDocx.h"
#include "model/ZettelMarkdownProfile.h"

#include "ExportTesting.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
using namespace Qt::StringLiterals;

class OfficeOpensExportsTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfDocumentOpens();
};

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(10, 15, 30), QTimeZone::utc());

template <typename Card>
Card parsed(Card card, const QString &folder)
{
    card.fileURL = folder + u'/' + QFileInfo(card.fileURL).fileName();
    card.id = card.fileURL;
    card.references = ZettelMarkdownProfile::parseReferences(card.body);
    return card;
}

// Converts the documents to OpenDocument text in `outFolder`, with a
// profile of its own so that no other running instance is disturbed.
bool convertWithOffice(const QString &office, const QStringList &documents, const QString &outFolder,
                       const QString &profile)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(office, QStringList{u"--headless"_s, u"--norestore"_s,
                                      u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(),
                                      u"--convert-to"_s, u"odt"_s, u"--outdir"_s, outFolder}
                              + documents);
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.exitCode() != 0)
        qWarning("%s", process.readAll().constData());
    return process.exitCode() == 0;
}

// The converted document's text and the number of pictures it holds.
std::pair<QString, int> convertedContent(const QString &odt)
{
    const QList<ZipArchiveEntry> entries = readZipArchive(odt);
    int pictures = 0;
    for (const ZipArchiveEntry &entry : entries)
        pictures += entry.name.startsWith(u"Pictures/"_s) ? 1 : 0;
    return {QString::fromUtf8(entryBytes(entries, u"content.xml"_s)), pictures};
}

} // namespace

void OfficeOpensExportsTest::everyKindOfDocumentOpens()
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed.");

    QTemporaryDir dir;
    const QString cards = dir.filePath(u"Box/cards"_s);
    QVERIFY(QDir().mkpath(cards));
    // A picture whose name is not ASCII becomes a media part named so.
    QVERIFY(QFile::copy(QStringLiteral(SARVINEL_FIXTURES_DIR "/images/wide-1000x500.png"),
                        cards + u"/\u00DCber Bild.png"_s));

    VaultIndexSources sources;
    sources.placedCards = {
        parsed(placedCard(u"1"_s, u"Loops & \"rings\"\u0007"_s, u"Body of one [[1a]].\n\n![Bild](%C3%9Cber%20Bild.png)"_s),
               cards),
        parsed(placedCard(u"1a"_s, u"Feedback"_s, u"Cites [@Luhmann1981, p. 2]."_s), cards),
        parsed(placedCard(u"2"_s, u"Second stack"_s), cards)};
    sources.inboxCards = {parsed(inboxCard(u"20240301093000--idea.md"_s, u"Inbox idea"_s), cards)};
    sources.literatureNotes = {parsed(literatureNote(u"Luhmann1981"_s, u"Communicating with slip boxes"_s), cards)};
    sources.bibliography = BibTeXBibliography(
        dir.filePath(u"Box/refs.bib"_s),
        keyBibTeXEntries({BibTeXEntry{u"article"_s, u"Luhmann1981"_s,
                                      {{u"author"_s, u"Niklas Luhmann"_s}, {u"year"_s, u"1981"_s}},
                                      dir.filePath(u"Box/refs.bib"_s)}}));
    sources.indexEntries = {IndexEntry{u"t"_s, u"Systems theory"_s, {}, {{u"1"_s, {}}}, QString()}};
    const VaultIndex index = buildVaultIndex(sources);

    const auto physical = exportPhysicalDuduradiduza(dir.filePath(u"Box"_s), index, dir.filePath(u"print"_s), {true},
                                                     2, exportTime);
    QStringList documents = physical.files.mid(0, physical.files.size() - 1);
    WritingAssemblyBoard board = boardOf({cardItem(u"a"_s, u"1"_s, 0), cardItem(u"b"_s, u"1a"_s, 0, u"a"_s)});
    const QString outline = dir.filePath(u"outline.docx"_s);
    exportWritingAssemblyDocx(board, index, outline, exportTime);
    documents.append(outline);

    // What each document must show once opened: a text of it, and its
    // number of pictures.
    const QList<std::tuple<QString, QString, int>> expected{
        {u"zettels-1-to-1a"_s, u"Loops &amp; &quot;rings&quot;"_s, 1},
        {u"zettels-2-to-2"_s, u"Second stack"_s, 0},
        {u"inbox-20240301-to-20240301"_s, u"Inbox idea"_s, 0},
        {u"literature-luhmann1981-to-luhmann1981"_s, u"Communicating with slip boxes"_s, 0},
        {u"bibliography-luhmann1981-to-luhmann1981"_s, u"Creator: Niklas Luhmann"_s, 0},
        {u"index-S"_s, u"Systems theory [1]"_s, 0},
        {u"outline"_s, u"Feedback [1a]"_s, 0},
    };
    QCOMPARE(documents.size(), expected.size());

    const QString converted = dir.filePath(u"converted"_s);
    QVERIFY(convertWithOffice(office, documents, converted, dir.filePath(u"profile"_s)));
    for (const auto &[name, text, pictures] : expected) {
        const QString odt = converted + u'/' + name + u".odt"_s;
        QVERIFY2(QFileInfo::exists(odt), qPrintable(name));
        const auto [content, pictureCount] = convertedContent(odt);
        QVERIFY2(content.contains(text), qPrintable(name));
        QCOMPARE(pictureCount, pictures);
    }
}

QTEST_GUILESS_MAIN(OfficeOpensExportsTest)
#include "tst_office_opens_exports.moc"
