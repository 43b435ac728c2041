/*
 * Writes small vaults of Markdown files into temporary folders, loads them with loadVaultIndex and
 * compares the resulting index with what the files should give. The helpers at the top make the
 * file texts and reduce cards and diagnostics to bare file names, so that expectations stay
 * readable while still checking order. The loading tests write their files before the load and
 * share no vault with one another. The last test skips the disk and passes sources straight to
 * buildVaultIndex, to follow diagnostics through an edit.
 */
#include "index/VaultIndexLoading.h"
#include "model/CardDocumentScan.h"
#include "support/TestCards.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace sarvinel;
using namespace sarvinel::testing;
using Kind = VaultIndexDiagnostic::Kind;

namespace {

// Missing parent folders are made first, and an existing file is overwritten. The QFile closes
// when it goes out of scope, so the bytes are written out before a load that follows. A failed
// QVERIFY leaves this helper alone; the calling test is marked failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The three values are filled in by one arg() call, so a percent sign inside a value is not taken
// for a placeholder. The address also serves as title and heading: "4A" gives "Card 4A" in both.
// As `extra` sits directly before the closing :END:, it must bring its own line end.
QByteArray placedText(const QString &address, const QString &uuid, const QString &extra = QString())
{
    return QStringLiteral(":ZETTEL:\n:id: %1\n:type: zettel\n:zettel-id: %2\n:title: Card %2\n%3:END:\n\n# Card %2\n\nText.\n")
        .arg(uuid, address, extra)
        .toUtf8();
}

// Works for any list whose elements have a fileURL, so placed cards, unplaced cards and literature
// notes share it. The list's order is kept, which lets callers check sorting too.
QStringList fileNames(const auto &cards)
{
    QStringList names;
    for (const auto &card : cards)
        names.append(QFileInfo(card.fileURL).fileName());
    return names;
}

// The order of the input is kept, and repeated findings for one file stay separate, so callers can
// check both order and count.
QList<std::pair<Kind, QString>> diagnosticsOf(const QList<VaultIndexDiagnostic> &diagnostics, Kind kind)
{
    QList<std::pair<Kind, QString>> found;
    for (const VaultIndexDiagnostic &diagnostic : diagnostics) {
        if (diagnostic.kind == kind)
            found.append({kind, QFileInfo(diagnostic.fileURL).fileName()});
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once before them.
// Each test makes its own QTemporaryDir if it needs files, and the folder goes when the test
// returns, even after a failed check.
class TestVaultIndexLoading : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale so that locale-dependent results do not vary with the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // One vault holding every route a card file can take.
    void loadsEveryKindAndReportsWhatDidNotBecomeACard()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        const QString cards = vault + QStringLiteral("/cards");
        // This file and the next differ in address only by case, and in uuid only by case and
        // surrounding spaces. Both pairs must count as duplicates, while both files still become
        // cards.
        writeFile(cards + QStringLiteral("/4A--second.md"), placedText(QStringLiteral("4A"), QStringLiteral("U-2")));
        writeFile(cards + QStringLiteral("/4a--first.md"), placedText(QStringLiteral("4a"), QStringLiteral(" u-2 ")));
        writeFile(cards + QStringLiteral("/1--one.md"), placedText(QStringLiteral("1"), QStringLiteral("U-1")));
        // An address of one blank must count as missing, so the file yields a missingZettelID
        // diagnostic and no card.
        writeFile(cards + QStringLiteral("/no-address.md"), placedText(QStringLiteral(" "), QStringLiteral("U-3")));
        writeFile(cards + QStringLiteral("/inbox/keep.md"),
            ":ZETTEL:\n:id: I-1\n:type: inbox\n:created: 2025-01-01T00:00:00Z\n:END:\n\nInbox text.\n");
        // An inbox document carrying a hub field is neither listed as unplaced nor reported. It
        // shows up among the card document URLs alone, which is checked below.
        writeFile(cards + QStringLiteral("/inbox/leaving.md"),
            ":ZETTEL:\n:id: I-2\n:type: inbox\n:hub: false\n:END:\n\nOn its way.\n");
        writeFile(cards + QStringLiteral("/lit.md"), ":ZETTEL:\n:id: L-1\n:type: lit\n:citekey: key2020\n:END:\n\nNotes.\n");
        writeFile(cards + QStringLiteral("/untyped.md"), ":ZETTEL:\n:id: X-1\n:END:\n\nNo type.\n");
        // 0xC3 opens a two-byte UTF-8 sequence, but the file ends there, so decoding fails
        // although the drawer itself is plain ASCII.
        const QByteArray brokenBytes(":ZETTEL:\n:type: inbox\n:END:\n\nabc\xC3");
        writeFile(cards + QStringLiteral("/broken.md"), brokenBytes);
        writeFile(cards + QStringLiteral("/trash/old.md"), placedText(QStringLiteral("9"), QStringLiteral("U-9")));
        writeFile(cards + QStringLiteral("/notes.txt"), "not a card");

        const VaultIndex index = loadVaultIndex(vault, vault);

        QCOMPARE(fileNames(index.cards()), (QStringList{"1--one.md", "4a--first.md", "4A--second.md"}));
        QCOMPARE(fileNames(index.unplacedCards()), QStringList{"keep.md"});
        QCOMPARE(fileNames(index.literatureNotes()), QStringList{"lit.md"});
        // Lookup keys are lower case: "4a" stands for both twins and gives the one that comes
        // first in the card list. The uuid " u-2 " is likewise found under "u-2", trimmed and
        // lowered.
        QCOMPARE(index.cardsByZettelID().value(QStringLiteral("4a")).fileURL, cards + QStringLiteral("/4a--first.md"));
        QCOMPARE(index.occupiedZettelIDs(), (QSet<QString>{"1", "4a"}));
        QCOMPARE(index.cardsByUUID().value(QStringLiteral("u-2")).fileURL, cards + QStringLiteral("/4a--first.md"));
        QCOMPARE(index.sourceVaultURL(), std::optional<QString>(vault));

        // Every Markdown file found is a card document, whether or not it
        // became a card; the trash folder is not entered.
        QCOMPARE(index.cardDocumentURLs().size(), 9);
        // Of the eleven files written, the nine counted above leave out trash/old.md and
        // notes.txt.
        QVERIFY(index.cardDocumentURLs().contains(cards + QStringLiteral("/inbox/leaving.md")));
        QVERIFY(index.cardDocumentURLs().contains(cards + QStringLiteral("/broken.md")));
        QVERIFY(!index.cardDocumentURLs().contains(cards + QStringLiteral("/trash/old.md")));

        // The documents' diagnostics in scan order, then the undecodable file.
        QList<std::pair<Kind, QString>> parse;
        for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics())
            parse.append({diagnostic.kind, QFileInfo(diagnostic.fileURL).fileName()});
        // By name broken.md would come before the other two. Its place at the end shows that
        // decoding failures are appended after the documents' own diagnostics.
        QCOMPARE(parse, (QList<std::pair<Kind, QString>>{{Kind::missingZettelID, "no-address.md"},
                            {Kind::invalidMetadata, "untyped.md"}, {Kind::invalidMetadata, "broken.md"}}));
        QCOMPARE(index.parseDiagnostics().last().message,
            QStringLiteral("Card text could not be decoded as UTF-8. The file was left unchanged and excluded from "
                           "the working projection."));
        for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics())
            QVERIFY(index.diagnostics().contains(diagnostic));
        // Each holder of a shared address gets its own diagnostic, so one pair of twins gives two
        // entries, not one. The same holds for the shared uuid.
        QCOMPARE(diagnosticsOf(index.diagnostics(), Kind::duplicateZettelID),
            (QList<std::pair<Kind, QString>>{{Kind::duplicateZettelID, "4a--first.md"},
                {Kind::duplicateZettelID, "4A--second.md"}}));
        QCOMPARE(diagnosticsOf(index.diagnostics(), Kind::duplicateUUID).size(), 2);
        QVERIFY(std::is_sorted(index.diagnostics().cbegin(), index.diagnostics().cend(), precedesInDiagnosticOrder));

        // The undecodable file is never rewritten.
        QFile broken(cards + QStringLiteral("/broken.md"));
        QVERIFY(broken.open(QIODevice::ReadOnly));
        QCOMPARE(broken.readAll(), brokenBytes);

        // The self-coordinated form reads the same vault the same way.
        QCOMPARE(loadWorkingVaultIndex(vault), index);
    }

    // The load cuts each card's body out of the file's text in place and
    // gives the Markdown parse the file's own bytes of it: every card must
    // come out as a read of its file alone makes it, whatever the line
    // ends, byte-order mark, wide characters before a code span (whose
    // place is found from those bytes) or heading; and the files, handed
    // to the readers as the walk finds them, come out in file order.
    void cardsLoadAsTheirFilesReadAlone()
    {
        QTemporaryDir dir;
        const QString cards = dir.path() + QStringLiteral("/cards");
        // The emoji in the title takes four bytes in UTF-8 but two UTF-16 units, so byte and
        // character positions already differ before the body starts.
        const QByteArray drawer = ":ZETTEL:\n:id: U\n:type: zettel\n:zettel-id: %1\n:title: T\xF0\x9F\x98\x80\n:END:\n";
        // The first body puts nine bytes, but only four UTF-16 units, of wide characters before
        // its first code span; mixing the two counts would shift the span by five. The others
        // cover a heading unlike the title, CRLF with a lone CR and U+2028, blank lines holding
        // tabs and em spaces, a heading with no text, and no body at all.
        const QList<QByteArray> bodies = {
            "\n# T\xF0\x9F\x98\x80\n\n\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80 `[[9]]` [[1]]`\xC3\xA9`[[8]] ~~x~~ [@k] ![i](a.png)\n",
            "\n# Other title\n\n`\xF0\x9F\x98\x80[[9]]` \xC3\xA9[[2]]\n\n\xC3\xA9 `x` [[3]]  \n\n",
            "\r\n# T\xF0\x9F\x98\x80\r\n\r\n\xC3\xA9 `[[9]]` [[4]]\r\nline\rnext\xE2\x80\xA8last `c` [[5]]\r\n",
            "\n\n  \t\n\xE2\x80\x83 \xC3\xA9 `[[9]]` [[6]]\t\n\xE2\x80\x83\n",
            "\n# T\n",
            "",
        };
        QStringList paths;
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            paths.append(cards + QStringLiteral("/%1--card.md").arg(i + 1));
            // The address follows the file number, so i = 0 writes 1--card.md with address 1. All
            // these cards share the uuid U; that duplicate is a finding of the index rules and
            // does not enter parseDiagnostics(), which is compared below.
            writeFile(paths.last(), QByteArray(drawer).replace("%1", QByteArray::number(i + 1)) + bodies.at(i));
        }
        paths.append(cards + QStringLiteral("/bom--card.md"));
        // Address 20 lies outside the 1 to 6 used above, so the copy with a byte-order mark
        // clashes with none of them.
        writeFile(paths.last(), "\xEF\xBB\xBF" + QByteArray(drawer).replace("%1", "20") + bodies.first());
        paths.append(cards + QStringLiteral("/inbox/crlf.md"));
        writeFile(paths.last(), ":ZETTEL:\r\n:type: inbox\r\n:END:\r\n\xC3\xA9 `[[9]]` [[7]]\r\n");
        // Enough files in enough folders for the walk and the readers to
        // overlap; every one becomes a diagnostic in file order.
        for (int folder = 0; folder < 3; ++folder) {
            // With no type in the drawer, each of these 450 files gives one parse diagnostic and
            // no card, which makes the diagnostics a record of the order in which files were taken
            // in.
            for (int i = 0; i < 150; ++i)
                writeFile(cards + QStringLiteral("/f%1/%2.md").arg(folder).arg(i), ":ZETTEL:\n:END:\nx");
        }

        const VaultIndex index = loadVaultIndex(dir.path(), dir.path());
        for (const QString &path : std::as_const(paths)) {
            const ParsedCardDocument document = ParsedCardDocument::fromContentsOf(path);
            // fromDocument gives no value for the inbox file, which is then looked up among the
            // unplaced cards instead.
            if (const std::optional<ZettelCard> alone = ZettelCard::fromDocument(document))
                QCOMPARE(index.card(path), alone);
            else
                QCOMPARE(index.unplacedCard(path), std::optional(UnplacedCard::fromDocument(document)));
        }
        // The two links are [[1]] and [[8]]. [[9]] stands inside a code span, and the backticks
        // after [[1]] enclose only the accented letter, so [[8]] is outside again.
        QCOMPARE(index.card(paths.first())->references.cardLinks.size(), 2);
        // The expected order comes from the plain enumeration of the folder, less the files that
        // became cards and so have no parse diagnostic.
        QStringList expectedOrder = enumerateMarkdownFiles(cards);
        expectedOrder.removeIf([&](const QString &path) { return paths.contains(path); });
        QStringList order;
        for (const VaultIndexDiagnostic &diagnostic : index.parseDiagnostics())
            order.append(diagnostic.fileURL);
        QCOMPARE(order, expectedOrder);
    }

    // A card file named in Latin-1 was skipped without a word.
    void cardFileWithAnUndecodableNameIsReported()
    {
        QTemporaryDir dir;
        const QString cards = dir.path() + QStringLiteral("/cards");
        writeFile(cards + QStringLiteral("/1--one.md"), placedText(QStringLiteral("1"), QStringLiteral("U-1")));
        // 0xE9 followed by a dot is not valid UTF-8. The path is kept as raw bytes and opened with
        // fopen, because a QString could not carry this name unchanged.
        const QByteArray rawPath = QFile::encodeName(cards) + "/caf\xE9.md";
        // The temporary folder cannot remove a name that is not UTF-8.
        const auto removeRawFile = qScopeGuard([&rawPath] { std::remove(rawPath.constData()); });
        FILE *file = std::fopen(rawPath.constData(), "w");
        QVERIFY(file);
        std::fputs(":ZETTEL:\n:type: inbox\n:END:\n\nText", file);
        // Closing flushes the buffered text, so the file is complete before the load starts.
        std::fclose(file);

        const VaultIndex index = loadVaultIndex(dir.path(), dir.path());
        QCOMPARE(index.parseDiagnostics().size(), 1);
        // The bad byte appears as U+FFFD in the reported path, so this path is fit for display but
        // does not open the file. The text is an ordinary inbox card, so the name alone causes the
        // diagnostic.
        QCOMPARE(index.parseDiagnostics().first().fileURL, cards + QStringLiteral("/caf\uFFFD.md"));
        QCOMPARE(index.parseDiagnostics().first().kind, Kind::invalidMetadata);
    }

    void vaultWithoutCardsFolderIsScannedWhole()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/2--two.md"), placedText(QStringLiteral("2"), QStringLiteral("U-2")));
        writeFile(vault + QStringLiteral("/deep/er/1--one.md"), placedText(QStringLiteral("1"), QStringLiteral("U-1")));
        // With no cards folder, the index folder is walked like any other, so this entry counts as
        // a card document with unsupported metadata. The hidden folder is skipped, which leaves
        // three documents.
        writeFile(vault + QStringLiteral("/index/term.md"), ":INDEX:\n:title: Term\n:END:\n\n- [[1]]\n");
        writeFile(vault + QStringLiteral("/.hidden/x.md"), placedText(QStringLiteral("3"), QStringLiteral("U-3")));

        const VaultIndex index = loadVaultIndex(vault, vault);
        // Cards come in address order, not path order: 1 precedes 2 although its file lies two
        // folders deeper.
        QCOMPARE(fileNames(index.cards()), (QStringList{"1--one.md", "2--two.md"}));
        QCOMPARE(index.cardDocumentURLs().size(), 3);
        QCOMPARE(diagnosticsOf(index.parseDiagnostics(), Kind::invalidMetadata),
            (QList<std::pair<Kind, QString>>{{Kind::invalidMetadata, "term.md"}}));
    }

    // A save killed after it named its new file beside the one it replaces
    // (".NAME.PID-XXXXXX.replacing") leaves a full copy under a name the
    // program never shows. The next load removes those of processes that
    // are gone wherever the program writes, and nothing else.
    void loadClearsWhatKilledSavesLeft()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/cards/4--lamp.md"), placedText(QStringLiteral("4"), QStringLiteral("U-4")));
        // Process 999999999 cannot exist; this one runs.
        const QString gone = QStringLiteral("999999999");
        const QString own = QString::number(QCoreApplication::applicationPid());
        const QStringList abandoned{
            "cards/.4--lamp.md." + gone + "-Ab12Cd.replacing",
            "cards/inbox/.20260101000000--note.md." + gone + "-xY34zW.replacing",
            "index/.habit.md." + gone + "-Ab12Cd.replacing",
            ".duduradiduza/.writing-assemblies.json." + gone + "-Ab12Cd.replacing",
            ".duduradiduza/conflicts/.4--lamp 20260101000000.md." + gone + "-Ab12Cd.replacing",
            "images/.photo.png." + gone + "-Ab12Cd.replacing",
            "bibliography-import/.manifest.json." + gone + "-Ab12Cd.replacing",
        };
        // Each name misses one condition for removal: its process still runs, it lacks the dot and
        // ending, it has no process number, something follows the ending, or it lies in a folder
        // outside those cleared.
        const QStringList kept{
            "cards/.4--lamp.md." + own + "-Ab12Cd.replacing",
            "cards/4--lamp.md.Ab12Cd",
            "cards/.4--lamp.md.replacing",
            "cards/.4--lamp.md." + gone + "-Ab12Cd.replacing.bak",
            "notes/.draft.md." + gone + "-Ab12Cd.replacing",
        };
        // All copies hold a complete card at address 4, so one read by mistake would appear as a
        // second card in the check below.
        for (const QString &name : abandoned + kept)
            writeFile(vault + u'/' + name, placedText(QStringLiteral("4"), QStringLiteral("U-4")));

        const VaultIndex index = loadVaultIndex(vault, vault);
        QCOMPARE(fileNames(index.cards()), QStringList{"4--lamp.md"});
        for (const QString &name : abandoned)
            QVERIFY2(!QFileInfo::exists(vault + u'/' + name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(vault + u'/' + name), qPrintable(name));
    }

    void fileURLsAreExpressedUnderTheVaultURLAsGiven()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/cards/1--one.md"), placedText(QStringLiteral("1"), QStringLiteral("U-1")));

        // The first argument is a roundabout spelling of the same folder, and the second is the
        // form results must use. The cards folder has to exist already, or the ".." after it would
        // not resolve.
        const VaultIndex index = loadVaultIndex(vault + QStringLiteral("/./cards/.."), vault);
        QCOMPARE(index.cards().size(), 1);
        QCOMPARE(index.cards().first().fileURL, vault + QStringLiteral("/cards/1--one.md"));
        QCOMPARE(index.cards().first().id, vault + QStringLiteral("/cards/1--one.md"));
        QCOMPARE(index.cardDocumentURLs(), QSet<QString>{vault + QStringLiteral("/cards/1--one.md")});

        // The two spellings of the root are matched after tidying, so c.md moves under /v. The
        // root itself becomes /v with no trailing slash. A path outside the root comes back
        // exactly as given, "./" included, and /a/bc is outside /a/b because matching goes by
        // whole folder names.
        QCOMPARE(rebasedFileURL("/a/b/c.md", "/a/./b", "/v"), QStringLiteral("/v/c.md"));
        QCOMPARE(rebasedFileURL("/a/b", "/a/b", "/v"), QStringLiteral("/v"));
        QCOMPARE(rebasedFileURL("/elsewhere/./c.md", "/a/b", "/v"), QStringLiteral("/elsewhere/./c.md"));
        QCOMPARE(rebasedFileURL("/a/bc/d.md", "/a/b", "/v"), QStringLiteral("/a/bc/d.md"));
    }

    void emptyFolderDiffersFromTheEmptyIndexOnlyByItsVault()
    {
        QTemporaryDir dir;
        const VaultIndex index = loadVaultIndex(dir.path(), dir.path());
        QVERIFY(index.cards().isEmpty());
        QVERIFY(index.cardDocumentURLs().isEmpty());
        QCOMPARE(index.sourceVaultURL(), std::optional<QString>(dir.path()));
        // The source vault takes part in equality, so a loaded empty folder and the empty index
        // differ even though neither holds a card.
        QVERIFY(!(index == VaultIndex::empty()));
        QCOMPARE(buildVaultIndex(VaultIndexSources{}), VaultIndex::empty());
        QVERIFY(VaultIndex::empty().diagnostics().isEmpty());
        QCOMPARE(VaultIndex::empty().bibliography(), BibTeXBibliography::empty());
    }

    // A build keeps the given parse diagnostics and sorts them among the
    // rules' findings; a rebuild after an edit starts from them again.
    void parseDiagnosticsSurviveRebuilds()
    {
        VaultIndexSources sources;
        // Two cards at address 1 make the rules report something of their own, so the given
        // diagnostic has findings to be sorted among.
        sources.placedCards = {placedCard(QStringLiteral("1"), QStringLiteral("One")),
            placedCard(QStringLiteral("1"), QStringLiteral("Twin"), {}, std::nullopt, QStringLiteral("1--twin.md"))};
        const VaultIndexDiagnostic parse{Kind::invalidMetadata, QStringLiteral("Unsupported."), cardPath("z.md")};
        sources.parseDiagnostics = {parse};
        const VaultIndex index = buildVaultIndex(sources);
        QCOMPARE(index.parseDiagnostics(), QList<VaultIndexDiagnostic>{parse});
        QVERIFY(index.diagnostics().contains(parse));
        QCOMPARE(diagnosticsOf(index.diagnostics(), Kind::duplicateZettelID).size(), 2);

        UnplacedCard inbox = inboxCard(QStringLiteral("20250101000000--a.md"), QStringLiteral("New"));
        // The edit brings in an unplaced card the index did not hold and returns a new index;
        // `index` itself stays as it was for the comparisons below.
        const VaultIndex edited = index.applyCardEdit(VaultIndexedCard(CardFieldItem(inbox)));
        QCOMPARE(edited.parseDiagnostics(), index.parseDiagnostics());
        QVERIFY(edited.diagnostics().contains(parse));
        // Still two, not four: the rules' findings are worked out afresh, not added to those of
        // the earlier index.
        QCOMPARE(diagnosticsOf(edited.diagnostics(), Kind::duplicateZettelID).size(), 2);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestVaultIndexLoading)
#include "tst_vault_index_loading.moc"
