/*
 * Exports whole boxes of cards to Word documents with a manifest, then unzips the results and
 * checks names, text, pictures and package parts. The larger tests fill index sources by hand,
 * build an index from them and run the export into a folder that usually does not exist yet;
 * others call the rendering helpers and the document writer directly. Progress and cancel
 * callbacks steer the runs that have to stop part way, and snapshots or folder listings then show
 * what was left behind. Two temporary directories are renewed before each test and data row: one
 * for vault and output, one that receives the staging folders.
 */
#include "export/PhysicalExport.h"
#include "export/PhysicalExportRendering.h"
#include "export/PhysicalImageMedia.h"

#include "platform/FileError.h"

#include "ExportTesting.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include "model/ZettelMarkdownProfile.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace sarvinel;
using namespace sarvinel::testing;
using namespace Qt::StringLiterals;

class PhysicalExportTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void wholeBoxNamesAndManifest();
    void chunking_data();
    void chunking();
    void refusesBeforeWritingAnything();
    void cancellingTakesBackWhatItWrote_data();
    void cancellingTakesBackWhatItWrote();
    void interruptedRunKeepsTheEarlierExport_data();
    void interruptedRunKeepsTheEarlierExport();
    void itemRendering();
    void citationsAndMetadata();
    void indexGroups();
    void vanishedPictureFailsItsDocument();

private:
    QString vault() const { return m_dir->filePath(QStringLiteral("Box")); }
    // Not created by init, so its absence after a refused or cancelled run shows that nothing was
    // left behind.
    QString out() const { return m_dir->filePath(QStringLiteral("print")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Where the staging folders go during a test.
    std::unique_ptr<QTemporaryDir> m_temp;
};

namespace {

const QDateTime exportTime(QDate(2025, 3, 1), QTime(10, 15, 30), QTimeZone::utc());

// Cards built by hand have no parsed references. This fills them from the body, so that a citation
// such as "[@Source1981]" reaches the export. It is a template because placed, inbox and
// literature cards are all passed through it.
template <typename Card>
Card parsed(Card card)
{
    card.references = ZettelMarkdownProfile::parseReferences(card.body);
    return card;
}

BibTeXEntry bibEntry(const QString &key, QMap<QString, QString> fields)
{
    return BibTeXEntry{QStringLiteral("book"), key, std::move(fields), QStringLiteral("/vault/refs.bib")};
}

// The title also serves as the first field and as the file name, so entries in one index should
// have different titles.
IndexEntry indexEntry(const QString &title, QList<IndexEntryLink> links = {})
{
    return IndexEntry{title, title, {}, std::move(links), QStringLiteral("/vault/index/") + title + u".md"_s};
}

// Keeps the parent folder with each name, which tells the Index documents in "index" from those
// directly in "print": a path ending in "print/index/index-A.docx" gives "index/index-A.docx".
QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).dir().dirName() + u'/' + QFileInfo(path).fileName());
    return names;
}

// Every document of the export unzips and each of its XML parts parses.
void verifyDocumentsParse(const QStringList &files)
{
    // A failed check leaves only this helper. Qt Test records the failure, but the calling test
    // goes on.
    for (const QString &file : files) {
        if (!file.endsWith(QStringLiteral(".docx")))
            continue;
        const QList<ZipArchiveEntry> entries = readZipArchive(file);
        // Six parts are there even without pictures: content types, package relationships, the
        // document, its relationships, styles and settings.
        QVERIFY2(entries.size() >= 6, qPrintable(file));
        for (const ZipArchiveEntry &entry : entries) {
            QVERIFY(entry.stored);
            if (entry.name.endsWith(QStringLiteral(".xml")) || entry.name.endsWith(QStringLiteral(".rels")))
                QVERIFY2(xmlError(entry.bytes).isEmpty(), qPrintable(file + u' ' + entry.name));
        }
    }
}

// Every entry below the folder, hidden ones included, with a digest of
// each file's bytes: what changed in the folder shows as a line that differs.
QStringList folderSnapshot(const QString &folder)
{
    QStringList lines;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        // The iterator has to step first, since fileInfo() describes the entry that next()
        // returned last.
        const QString path = entries.next();
        // A folder has no bytes to digest and gets a fixed word, so an added or removed empty
        // folder still shows in the list.
        const QByteArray digest = entries.fileInfo().isDir()
            ? QByteArray("folder")
            : QCryptographicHash::hash(contents(path), QCryptographicHash::Sha1).toHex().left(12);
        lines.append(QDir(folder).relativeFilePath(path) + u' ' + QString::fromLatin1(digest));
    }
    // QDirIterator promises no order, so two snapshots can be compared only once sorted.
    lines.sort();
    return lines;
}

// The title prefix changes the text of the documents but not their names, so two runs with
// different prefixes write different contents to the same paths. With a chunk size of 1 the box
// gives five documents: three for cards and two for the Index entries.
VaultIndex threeCardBox(const QString &titlePrefix, const QStringList &extraAddresses = {})
{
    VaultIndexSources sources;
    for (const QString &address : QStringList{u"1"_s, u"1a"_s, u"2"_s} + extraAddresses)
        sources.placedCards.append(parsed(placedCard(address, titlePrefix + address)));
    sources.indexEntries = {indexEntry(QStringLiteral("alpha")), indexEntry(QStringLiteral("beta"))};
    return buildVaultIndex(sources);
}

} // namespace

// Sends the staging folders of each test to a directory of its own, where leftovers can be seen.
void PhysicalExportTest::init()
{
    // Read once, before TMPDIR is changed below. Asked again for a later test, tempPath() would
    // name the previous m_temp; the new m_dir would be made inside it and deleted with it when
    // m_temp is replaced.
    static const QString base = QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/physical-test-XXXXXX"));
    m_temp = std::make_unique<QTemporaryDir>(base + QStringLiteral("/physical-temp-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(m_temp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

// Runs one box that has every kind of content through the export and checks file order, progress,
// manifest and selected text.
void PhysicalExportTest::wholeBoxNamesAndManifest()
{
    VaultIndexSources sources;
    sources.placedCards = {parsed(placedCard(QStringLiteral("1"), QStringLiteral("One\u000B"), QStringLiteral("[@Source1981]"))),
                           parsed(placedCard(QStringLiteral("1a"), QStringLiteral("Two"))),
                           parsed(placedCard(QStringLiteral("2"), QStringLiteral("Three"), QStringLiteral("[@gone]")))};
    sources.inboxCards = {parsed(inboxCard(QStringLiteral("20240301093000--idea.md"), QStringLiteral("Idea"),
                                           QStringLiteral("[@source1981, p. 2]"))),
                          parsed(inboxCard(QStringLiteral("20240402101500--later.md"), QStringLiteral("Later")))};
    sources.literatureNotes = {parsed(literatureNote(QStringLiteral("Ahrens2017"), QStringLiteral("How to take notes")))};
    // The keys differ in case from the citation and the literature note that use them, and still
    // match. "Unused" is cited nowhere, so the manifest counts two referenced entries.
    const QList<BibTeXEntry> entries{
        bibEntry(QStringLiteral("SOURCE1981"), {{QStringLiteral("author"), QStringLiteral("Luhmann")}}),
        bibEntry(QStringLiteral("ahrens2017"), {{QStringLiteral("year"), QStringLiteral("2017")}}),
        bibEntry(QStringLiteral("Unused"), {})};
    sources.bibliography = BibTeXBibliography(QStringLiteral("/vault/refs.bib"), keyBibTeXEntries(entries));
    // The "Ä" folds to "A", while a digit has no letter and goes to group "0".
    sources.indexEntries = {indexEntry(QStringLiteral("zeta")), indexEntry(QStringLiteral("\u00C4pfel")),
                            indexEntry(QStringLiteral("9 lives")), indexEntry(QStringLiteral("\u03A9mega"))};
    const VaultIndex index = buildVaultIndex(sources);

    QList<std::pair<int, int>> progress;
    // The slash after the vault path must not reach the manifest, which is compared with the path
    // without it. Three placed cards in chunks of 2 give two documents.
    const auto result = exportPhysicalDuduradiduza(vault() + u'/', index, out(), {true}, 2, exportTime,
                                                   [&](int written, int total) { progress.append({written, total}); });

    // Inbox notes run from newest to oldest, which is why the later date comes first in the name.
    // The manifest is last in the list, and other tests rely on that to cut it off.
    QCOMPARE(fileNames(result.files),
             (QStringList{u"print/zettels-1-to-1a.docx"_s, u"print/zettels-2-to-2.docx"_s,
                          u"print/inbox-20240402-to-20240301.docx"_s, u"print/literature-ahrens2017-to-ahrens2017.docx"_s,
                          u"print/bibliography-ahrens2017-to-source1981.docx"_s, u"index/index-A.docx"_s,
                          u"index/index-Z.docx"_s, u"index/index-0.docx"_s, u"print/manifest.md"_s}));
    // The manifest is not counted: nine files are returned, but progress ends at 8 of 8.
    QCOMPARE(progress.size(), 8);
    QCOMPARE(progress.last(), std::make_pair(8, 8));
    QCOMPARE(QString::fromUtf8(contents(result.manifestURL)),
             QStringLiteral("# Physical Duduradiduza Export\n\n"
                            "- Exported: 2025-03-01T10:15:30Z\n"
                            "- Vault: %1\n"
                            "- Placed Zettels: 3\n"
                            "- Inbox notes: 2\n"
                            "- Literature notes: 1\n"
                            "- Index entries: 4\n"
                            "- Referenced bibliography entries: 2\n"
                            "- Placed-Zettel chunk size: 2\n"
                            "- Metadata included: yes\n\n"
                            "## Files\n\n"
                            "- zettels-1-to-1a.docx\n- zettels-2-to-2.docx\n- inbox-20240402-to-20240301.docx\n"
                            "- literature-ahrens2017-to-ahrens2017.docx\n- bibliography-ahrens2017-to-source1981.docx\n"
                            "- index-A.docx\n- index-Z.docx\n- index-0.docx\n")
                 .arg(vault()));
    verifyDocumentsParse(result.files);

    // Positions in the file list follow the order checked above; 2 is the inbox document.
    const QString inbox = QString::fromUtf8(entryBytes(readZipArchive(result.files.at(2)), u"word/document.xml"_s));
    // The printed heading uses the timestamp at the start of the file name, without "--idea.md".
    // Number and title are four spaces apart.
    QVERIFY(inbox.contains(u">20240301093000    Idea<"_s));
    QVERIFY(inbox.contains(u">Luhmann, p. 2 [SOURCE1981]<"_s));
    QVERIFY(inbox.contains(u">ID: 20240301093000<"_s));
    // A control character pasted into a title is left out of the XML.
    const QString first = QString::fromUtf8(entryBytes(readZipArchive(result.files.at(0)), u"word/document.xml"_s));
    QVERIFY(first.contains(u">1    One<"_s));
    const QString zettels = QString::fromUtf8(entryBytes(readZipArchive(result.files.at(1)), u"word/document.xml"_s));
    QVERIFY(zettels.contains(u">Missing bibliography key: [@gone]<"_s));
    // The Greek letter does not fold to A to Z: it is printed under "0".
    const QString other = QString::fromUtf8(entryBytes(readZipArchive(result.files.at(7)), u"word/document.xml"_s));
    // An entry without links keeps the space that would separate its title from them.
    QVERIFY(other.contains(u">9 lives <"_s));
    QVERIFY(other.contains(u">\u03A9mega <"_s));
}

// Each row gives card addresses, a chunk size and the document names expected in order.
void PhysicalExportTest::chunking_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("exactly one chunk") << QStringList{u"1"_s, u"2"_s} << 2 << QStringList{u"zettels-1-to-2.docx"_s};
    QTest::newRow("one over") << QStringList{u"1"_s, u"2"_s, u"3"_s} << 2
                              << QStringList{u"zettels-1-to-2.docx"_s, u"zettels-3-to-3.docx"_s};
    // Addresses that slug alike must not overwrite each other's document.
    QTest::newRow("repeated names") << QStringList{u"1a"_s, u"1A"_s, u"1-a"_s} << 1
                                    << QStringList{u"zettels-1a-to-1a.docx"_s, u"zettels-1a-to-1a-2.docx"_s,
                                                   u"zettels-1-a-to-1-a.docx"_s};
}

void PhysicalExportTest::chunking()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, chunkSize);
    QFETCH(QStringList, documents);
    VaultIndexSources sources;
    // The position goes into each card's file name, such as "1a--0.md" and "1A--1.md", so that
    // addresses differing only in case still belong to different files.
    for (const QString &address : addresses)
        sources.placedCards.append(placedCard(address, address, QString(), std::nullopt, address + u"--"_s + QString::number(sources.placedCards.size()) + u".md"_s));
    const auto result = exportPhysicalDuduradiduza(vault(), buildVaultIndex(sources), out(), {}, chunkSize, exportTime);
    QStringList names;
    for (const QString &file : result.files.mid(0, result.files.size() - 1))
        names.append(QFileInfo(file).fileName());
    QCOMPARE(names, documents);
    // Compares the whole folder, so a stray file would fail the test as well as a missing one. The
    // expected names are sorted to match the listing.
    QStringList expectedEntries = documents + QStringList{u"manifest.md"_s};
    expectedEntries.sort();
    QCOMPARE(folderEntries(out()), expectedEntries);
    // Division rounded up: 3 cards in chunks of 2 give (3 + 2 - 1) / 2 = 2 chunks, and 2 cards
    // give 3 / 2 = 1.
    QCOMPARE(chunkedCards(sources.placedCards, chunkSize).size(), (addresses.size() + chunkSize - 1) / chunkSize);
}

// The box used here gives five documents: two for the three placed cards in chunks of 2, and one
// each for the Index letters A, B and Z. The counts pick points along that run.
void PhysicalExportTest::cancellingTakesBackWhatItWrote_data()
{
    QTest::addColumn<int>("documentsBeforeCancel");
    QTest::addColumn<bool>("folderExisted");
    QTest::newRow("before the first document") << 0 << false;
    QTest::newRow("between stacks") << 2 << false;
    // The "index" folder was made for the Index documents.
    QTest::newRow("among the Index documents") << 4 << false;
    // After the fifth document only the manifest is left to write, so a cancel at that point must
    // still be noticed.
    QTest::newRow("before the manifest, into a folder that was there") << 5 << true;
}

// A cancelled export used to be impossible; now it stops between documents
// and leaves no partial export behind, while a file the user kept in the
// chosen folder stays.
void PhysicalExportTest::cancellingTakesBackWhatItWrote()
{
    QFETCH(int, documentsBeforeCancel);
    QFETCH(bool, folderExisted);
    VaultIndexSources sources;
    sources.placedCards = {parsed(placedCard(QStringLiteral("1"), QStringLiteral("One"))),
                           parsed(placedCard(QStringLiteral("1a"), QStringLiteral("Two"))),
                           parsed(placedCard(QStringLiteral("2"), QStringLiteral("Three")))};
    sources.indexEntries = {indexEntry(QStringLiteral("zeta")), indexEntry(QStringLiteral("alpha")),
                            indexEntry(QStringLiteral("beta"))};
    const VaultIndex index = buildVaultIndex(sources);
    // The file object closes at the end of this block, so its text is on disk before the export
    // starts.
    if (folderExisted) {
        QVERIFY(QDir().mkpath(out()));
        QFile kept(out() + QStringLiteral("/kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("mine");
    }

    // The progress callback stores the count and the cancel callback reads it. With a limit of 0
    // the first question is already answered with yes.
    int written = 0;
    QVERIFY_THROWS_EXCEPTION(PhysicalExportCancelled,
        exportPhysicalDuduradiduza(vault() + u'/', index, out(), {false}, 2, exportTime,
            [&](int documents, int) { written = documents; }, [&] { return written >= documentsBeforeCancel; }));
    // Shows that no further document was written once the cancel had been asked for.
    QCOMPARE(written, documentsBeforeCancel);
    if (folderExisted)
        QCOMPARE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"kept.txt"_s});
    else
        QVERIFY(!QFileInfo::exists(out()));
    // Matters most when the output folder stays, since the "index" folder inside it belongs to the
    // run and has to go.
    QVERIFY(!QFileInfo::exists(out() + QStringLiteral("/index")));
}

void PhysicalExportTest::interruptedRunKeepsTheEarlierExport_data()
{
    QTest::addColumn<bool>("earlierExport");
    // Documents written when the run is cancelled, or when the disk fills
    // up; -1 for never.
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("fullAfter");
    // A folder stands where the run's one new document would go.
    QTest::addColumn<bool>("folderInTheWay");
    QTest::newRow("cancelled after one document") << true << 1 << -1 << false;
    QTest::newRow("cancelled after three documents") << true << 3 << -1 << false;
    // The later run has a fourth card and so writes six documents, four for cards and two for the
    // Index; after the sixth only the manifest remains.
    QTest::newRow("cancelled before the manifest") << true << 6 << -1 << false;
    QTest::newRow("disk full after two documents") << true << -1 << 2 << false;
    // The earlier run has no card 4, so this name is free for a folder to occupy.
    QTest::newRow("a folder in the way of the last document") << true << -1 << -1 << true;
    QTest::newRow("disk full, into a folder of its own") << false << -1 << 2 << false;
}

// A run over an earlier export used to replace its documents one by one,
// so that a cancel or a failure part way left a folder whose manifest
// listed documents that were gone or of another run; a failed run into a
// folder of its own left that folder behind.
void PhysicalExportTest::interruptedRunKeepsTheEarlierExport()
{
    QFETCH(bool, earlierExport);
    QFETCH(int, cancelAfter);
    QFETCH(int, fullAfter);
    QFETCH(bool, folderInTheWay);
    // The first run differs from the second in titles, metadata setting and date, so a document
    // that was replaced would change its digest.
    if (earlierExport)
        exportPhysicalDuduradiduza(vault(), threeCardBox(u"Earlier "_s), out(), {false}, 1, exportTime);
    if (folderInTheWay)
        QVERIFY(QDir().mkpath(out() + QStringLiteral("/zettels-4-to-4.docx")));
    // Taken after the blocking folder is made, so that folder too has to be there unchanged at the
    // end.
    const QStringList before = folderSnapshot(out());

    int written = 0;
    // Declared outside the run, so the limit set in the progress callback still holds while the
    // next documents are written.
    std::optional<FileSizeLimit> fullDisk;
    const auto run = [&] {
        exportPhysicalDuduradiduza(vault(), threeCardBox(u"Later "_s, {u"4"_s}), out(), {true}, 1,
            exportTime.addDays(1),
            [&](int documents, int) {
                written = documents;
                // Counts are never negative, so -1 leaves the limit unset.
                if (documents == fullAfter)
                    fullDisk.emplace(1);
            },
            [&] { return cancelAfter >= 0 && written >= cancelAfter; });
    };
    // The two kinds of interruption must stay distinct for the caller: a cancel has its own
    // exception, while a full disk or a blocked name is a FileError.
    if (cancelAfter >= 0)
        QVERIFY_THROWS_EXCEPTION(PhysicalExportCancelled, run());
    else
        QVERIFY_THROWS_EXCEPTION(FileError, run());
    // Lifted before the checks, so that it cannot affect them or the next row.
    fullDisk.reset();

    // The unused limits are -1, so the largest value is the expected count: max(3, -1, 0) = 3 for
    // a cancel after three. The blocked row expects 6, because all documents are reported as
    // written before the folder in the way stops the run.
    QCOMPARE(written, std::max({cancelAfter, fullAfter, folderInTheWay ? 6 : 0}));
    if (earlierExport)
        QCOMPARE(folderSnapshot(out()), before);
    else
        QVERIFY(!QFileInfo::exists(out()));
    // Staging folders have to be removed on failure too, not only after a finished run.
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
}

void PhysicalExportTest::refusesBeforeWritingAnything()
{
    VaultIndexSources onlyIndex;
    onlyIndex.indexEntries = {indexEntry(QStringLiteral("term"))};
    VaultIndexSources oneCard;
    oneCard.placedCards = {placedCard(QStringLiteral("1"))};
    // Returns the message of the refusal, or an empty string when the export went through.
    // Exceptions of other types pass through and fail the test.
    const auto failure = [&](const VaultIndexSources &sources, int chunkSize) {
        try {
            exportPhysicalDuduradiduza(vault(), buildVaultIndex(sources), out(), {}, chunkSize, exportTime);
        } catch (const PhysicalDuduradiduzaExportError &error) {
            return error.description();
        }
        return QString();
    };
    QCOMPARE(failure(oneCard, 0), QStringLiteral("The physical export chunk size must be greater than zero."));
    // Index entries alone do not count as content, so this box is refused even with a valid chunk
    // size.
    QCOMPARE(failure(onlyIndex, 350), QStringLiteral("The open vault has no cards or notes to export."));
    QVERIFY(!QFileInfo::exists(out()));

    // A vault of pending notes alone exports its manifest and its Index.
    VaultIndexSources pending = onlyIndex;
    // A pending note lifts the refusal but gets no document of its own: the result is the Index
    // document for "term" and the manifest.
    pending.pendingLiteratureNotes = {pendingNote(QStringLiteral("p.md"), QStringLiteral("S1"))};
    const auto result = exportPhysicalDuduradiduza(vault(), buildVaultIndex(pending), out(), {}, 350, exportTime);
    QCOMPARE(fileNames(result.files), (QStringList{u"index/index-T.docx"_s, u"print/manifest.md"_s}));
}

// Follows one card from its Markdown body to rendered paragraphs and picture attachments, and on
// to the parts of the finished package.
void PhysicalExportTest::itemRendering()
{
    const QString cardFolder = vault() + QStringLiteral("/cards");
    QVERIFY(QDir().mkpath(cardFolder));
    QVERIFY(QFile::copy(QStringLiteral(SARVINEL_FIXTURES_DIR "/images/wide-1000x500.png"),
                        cardFolder + QStringLiteral("/figure.png")));
    // A folder with a picture's name exists on disk but must be reported as missing, not attached.
    QVERIFY(QDir().mkpath(cardFolder + QStringLiteral("/folder.png")));
    write(cardFolder + QStringLiteral("/notes.pdf"), "%PDF");
    const QString body = QStringLiteral(
        "See [[4A|  ]] and [[4a | Loops]], [[9]].\n\n![](figure.png) ![same](figure.png) ![dir](folder.png) "
        "![web](https://x.org/a.png) [doc](notes.pdf) [gone](missing.pdf) ![lost](lost.png)");
    PhysicalExportItem item{QStringLiteral("4a1"), QStringLiteral("Title & co"), body,
                            ZettelMarkdownProfile::parseReferences(body), {}, cardFolder + QStringLiteral("/4a1.md"),
                            std::nullopt};
    // The index holds 4a but not 9, which gives one link that resolves and one that does not.
    const VaultIndex index = indexOf({placedCard(QStringLiteral("4a"), QStringLiteral("Feedback"))});
    const PhysicalExportContext context{vault(), index.cardsByZettelID(), index.bibliography()};

    const PhysicalRenderedItem rendered = renderPhysicalExportItem(item, context, false);
    QCOMPARE(rendered.heading, QStringLiteral("4a1    Title & co"));
    QCOMPARE(rendered.metadataLines, QStringList());
    // "[[4A|  ]]" finds 4a in spite of the case and, its label being blank, uses the card's title;
    // "Loops" is trimmed and replaces the title. Lines for missing files follow the text in the
    // order of their links. The web picture and the existing notes.pdf get no such line.
    QCOMPARE(rendered.paragraphs,
             (QStringList{u"See Feedback [4a] and Loops [4a], Missing card reference: [9]."_s,
                          u"Image reference: figure.png Image reference: figure.png Image reference: folder.png "
                          "Image reference: https://x.org/a.png doc: notes.pdf gone: missing.pdf Image reference: lost.png"_s,
                          u"Missing local image: folder.png"_s, u"Missing local artifact: missing.pdf"_s,
                          u"Missing local image: lost.png"_s}));
    // The missing picture, the folder and the web address yield no attachment; the figure linked
    // twice yields two.
    QCOMPARE(rendered.imageAttachments.size(), 2);
    QCOMPARE(rendered.imageAttachments.at(0).caption, QStringLiteral("figure.png - figure.png"));

    // The same picture twice becomes two media parts with their own ids.
    const QString destination = m_dir->filePath(QStringLiteral("card.docx"));
    PhysicalDocxWriter writer(QStringLiteral("T"), QStringLiteral("S"), {rendered}, std::nullopt);
    writer.write(destination);
    const QList<ZipArchiveEntry> entries = readZipArchive(destination);
    QCOMPARE(entryNames(entries), QStringLiteral("[Content_Types].xml _rels/.rels word/document.xml "
                                                 "word/_rels/document.xml.rels word/styles.xml word/settings.xml "
                                                 "word/media/figure.png word/media/figure-2.png"));
    QCOMPARE(entryBytes(entries, u"word/media/figure-2.png"_s), contents(cardFolder + QStringLiteral("/figure.png")));
    const QString document = QString::fromUtf8(entryBytes(entries, u"word/document.xml"_s));
    // The picture measures 1000 by 500, so at a width of 4572000 the height is half of that,
    // 2286000.
    QCOMPARE(document.count(u"<wp:extent cx=\"4572000\" cy=\"2286000\"/>"_s), 2);
    QVERIFY(document.contains(u"<wp:docPr id=\"2\" name=\"figure-2.png\"/>"_s));
    QVERIFY(document.contains(u"<a:blip r:embed=\"rId11\"/>"_s));
    QVERIFY(document.contains(u">4a1    Title &amp; co<"_s));
    // Two pictures of one type share a single "png" entry, since the first Override follows it
    // directly.
    QVERIFY(entryBytes(entries, u"[Content_Types].xml"_s)
                .contains("<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
                          "<Default Extension=\"png\" ContentType=\"image/png\"/>\n<Override"));

    // Without pictures both lists hold one empty line.
    PhysicalDocxWriter plain(QStringLiteral("T"), QStringLiteral("S"), {}, QStringList{});
    plain.documentXML();
    QVERIFY(plain.contentTypesXML().contains(u"\"application/xml\"/>\n\n<Override"_s));
    QVERIFY(plain.documentRelationshipsXML().endsWith(u"settings.xml\"/>\n\n</Relationships>"_s));

    // Measured from the header only; anything else gets the default box.
    QCOMPARE(imageExtentEMU(cardFolder + QStringLiteral("/notes.pdf")), (ImageExtentEMU{4572000, 3429000}));
}

void PhysicalExportTest::citationsAndMetadata()
{
    // The blanks around the author are there to be trimmed in the citation text.
    const BibTeXEntry full = bibEntry(QStringLiteral("Luhmann1981"), {{QStringLiteral("author"), QStringLiteral(" N. Luhmann ")},
                                                                     {QStringLiteral("year"), QStringLiteral("1981")}});
    // With neither author nor year, the key stands in for them, which gives "Bare [Bare]".
    const BibTeXEntry bare = bibEntry(QStringLiteral("Bare"), {});
    // The citation is in lower case, but the printed key takes the spelling of the bibliography
    // entry.
    CitationReference citation{QStringLiteral("luhmann1981"), QStringLiteral("p. 222"), QStringLiteral("[@luhmann1981, p. 222]"), 0};
    QCOMPARE(citationReplacementText(citation, full), QStringLiteral("N. Luhmann 1981, p. 222 [Luhmann1981]"));
    citation.locator.reset();
    QCOMPARE(citationReplacementText(citation, bare), QStringLiteral("Bare [Bare]"));
    QCOMPARE(bibliographyEntryBody(bare), QStringLiteral("No bibliography details."));

    // The blank "type" value gives no line. ID and source file come first, the latter as a bare
    // file name without its folders.
    PhysicalExportItem item{QStringLiteral("4a"), QStringLiteral("T"), QString(), {},
                            {{QStringLiteral("created"), QStringLiteral("2024")}, {QStringLiteral("type"), QStringLiteral("  ")},
                             {QStringLiteral("sources"), QStringLiteral("a, b")}},
                            QStringLiteral("/v/cards/4a.md"), std::nullopt};
    QCOMPARE(physicalMetadataLines(item), (QStringList{u"ID: 4a"_s, u"Source file: 4a.md"_s, u"Created: 2024"_s,
                                                       u"Sources: a, b"_s}));
    // A double hyphen counts as one separator, so the label has a single space.
    QCOMPARE(metadataKeyLabel(u"source--status"_s), QStringLiteral("Source Status"));
}

void PhysicalExportTest::indexGroups()
{
    // Covers each way to a group: an accent that folds to A, a sharp s that goes to S, and a blank
    // title that has no letter and goes to "0".
    const QList<IndexEntry> entries{
        indexEntry(QStringLiteral("zebra"), {{QStringLiteral("4a"), {}}, {QStringLiteral("5"), {}}}),
        indexEntry(QStringLiteral("\u00E4hre")), indexEntry(QStringLiteral("apple")), indexEntry(QStringLiteral("  ")),
        indexEntry(QStringLiteral("\u00DFtraße"))};
    QStringList dump;
    for (const auto &[letter, group] : physicalIndexGroups(entries)) {
        QStringList titles;
        for (const IndexEntry &entry : group)
            titles.append(entry.title);
        // One line per group keeps the group order visible in the comparison. Group "0" comes
        // last, and its three trailing spaces are one from the separator and two from the blank
        // title.
        dump.append(letter + u": "_s + titles.join(u'|'));
    }
    QCOMPARE(dump, (QStringList{u"A: \u00E4hre|apple"_s, u"S: \u00DFtraße"_s, u"Z: zebra"_s, u"0:   "_s}));

    const QString destination = m_dir->filePath(QStringLiteral("index.docx"));
    // The first two entries give one line with links and one without.
    writePhysicalIndexDocument(u"I"_s, u"S"_s, entries.mid(0, 2), destination);
    const QString document = QString::fromUtf8(entryBytes(readZipArchive(destination), u"word/document.xml"_s));
    // Links are printed as bracketed addresses joined by commas after the title.
    QVERIFY(document.contains(u"<w:pStyle w:val=\"IndexLine\"/></w:pPr><w:r><w:t xml:space=\"preserve\">zebra [4a], [5]<"_s));
    QVERIFY(document.contains(u">\u00E4hre <"_s));
}

// The picture is there when the item is described but gone when the document is written, so the
// failure comes during the write.
void PhysicalExportTest::vanishedPictureFailsItsDocument()
{
    const QString picture = m_dir->filePath(QStringLiteral("figure.png"));
    write(picture, "png");
    const PhysicalRenderedItem item{u"1    One"_s, {}, {u"Body"_s}, {{picture, u"figure"_s}}};
    const QString destination = m_dir->filePath(QStringLiteral("zettels-1-to-1.docx"));
    // Stands for the output of a former run at the same path, which a failed write must not
    // truncate or remove.
    write(destination, "earlier export");
    QVERIFY(QFile::remove(picture));

    QVERIFY_THROWS_EXCEPTION(FileError,
                             PhysicalDocxWriter(u"T"_s, u"S"_s, {item}, std::nullopt).write(destination));
    // The earlier document stays whole and no staging folder is left.
    QCOMPARE(contents(destination), QByteArray("earlier export"));
    QCOMPARE(folderEntries(m_temp->path()), QStringList());
    // Also rules out a half-written file next to the destination.
    QCOMPARE(folderEntries(m_dir->path()), QStringList{u"zettels-1-to-1.docx"_s});
}

QTEST_GUILESS_MAIN(PhysicalExportTest)
#include "tst_physical_export.moc"
