/*
 * Runs the bibliography and derived-state health checks against a temporary vault folder that is
 * new for each test run. A test writes files under that folder, builds a VaultIndex in memory from
 * VaultIndexSources, and compares the returned items by title, detail, status and file. Files and
 * index are separate inputs: unless a test calls loadBibliography, a .bib on disk adds no entries
 * to the index, so the two can be made to disagree on purpose. Expected item lists are compared
 * whole and in order, so an additional item fails a test just as a missing one does.
 */
#include "bibliography/BibTeXParser.h"
#include "bibliography/BibliographyLocation.h"
#include "bibliography/PendingBibliographySources.h"
#include "support/TestCards.h"
#include "vault/health/VaultBibliographyHealth.h"
#include "vault/health/VaultDerivedStateHealth.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

using Status = VaultHealthCheckItem::Status;

namespace {

// Creates or replaces a file below the vault, making its parent folders first, since QFile does
// not create directories. It has to return void because QVERIFY leaves the function with a bare
// return on failure.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    // WriteOnly truncates, so a second write to the same path within a test leaves nothing of the
    // first. The file is flushed and closed when this local object is destroyed, before the check
    // under test reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reduces a section to its titles, so that one comparison covers the number, the kind and the
// order of its items.
QStringList titles(const QList<VaultHealthCheckItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result.append(item.title);
    return result;
}

// The hand-off manifest with one source per note file name, in order.
QByteArray manifestNaming(const QStringList &noteFileNames)
{
    // Goes through the real encoder instead of hand-written JSON, so the checks read the format
    // the program itself produces. Repeated names are kept as separate sources, which the
    // "consistent" row of handoff_data relies on.
    PendingBibliographyImportManifest manifest;
    manifest.version = 1;
    for (const auto &name : noteFileNames) {
        PendingBibliographySource source;
        source.noteFileName = name;
        manifest.sources.append(source);
    }
    return encodePendingBibliographyManifest(manifest);
}

// The bibliography of a BibTeX text read from `fileURL`.
BibTeXBibliography bibliographyOf(const QString &fileURL, const QString &text)
{
    // The same path goes to the parser and to the bibliography, so the entries and their
    // bibliography name one file. Nothing is read from disk here.
    return BibTeXBibliography(fileURL, keyBibTeXEntries(parseBibTeX(text, fileURL)));
}

// Works on its own copy of the card and returns it, so calls can be nested inside an initializer
// list. It is a template because placed, inbox, literature and pending cards are different types
// that share references.citationReferences. Repeated keys are appended again, not merged.
template <typename Card>
Card citing(Card card, const QStringList &keys)
{
    for (const auto &key : keys)
        card.references.citationReferences.append(CitationReference{key, std::nullopt, "[@" + key + "]"});
    return card;
}

VaultHealthSection bibliography(const VaultIndex &index, const QString &vault)
{
    return checkBibliographyHealth(index, vault);
}

VaultHealthSection derived(const VaultIndex &index, const QString &vault)
{
    return checkDerivedStateHealth(index, vault);
}

} // namespace

// Qt Test runs the private slots as tests, except initTestCase and init, which it calls for setup,
// and the slots ending in _data, which supply rows to the test of the same name.
class HealthBibliographyTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the number format, because withoutBibliography expects the grouped count "1,234" and
    // another default locale could group digits differently.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this before each test and before each data row. Emplacing destroys the
    // previous QTemporaryDir, which deletes its folder, so no file carries over from one row to
    // the next.
    void init() { QVERIFY(m_dir.emplace().isValid()); m_vault = m_dir->path(); }

    void configuration_data();
    void configuration();
    void citationKeysInListOrder();
    void withoutBibliography();
    void undecodableBibliographyIsNamed();
    void readableBibliography();
    void unreadableEntriesAreNamed();
    void attachmentPaths();
    void handoff_data();
    void handoff();
    void derivedStateWithoutBoards();
    void boardReferences();

private:
    // Held in an optional so that init() can build a new directory in place; the last one is
    // removed when the test object is destroyed.
    std::optional<QTemporaryDir> m_dir;
    // Path of m_dir without a trailing slash. Tests append "/..." to it and compare the result
    // literally with the reported file paths, so the form matters.
    QString m_vault;
};

void HealthBibliographyTest::configuration_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("resolves");
    QTest::newRow("absent") << QByteArray() << false << "<none>" << true;
    QTest::newRow("no lines") << QByteArray("\n\r\n") << true << "<none>" << false;
    // Three spaces make a non-empty line, so it is chosen and trimmed to "". The search does not
    // go on to refs.bib on the next line, although that file exists.
    QTest::newRow("blank first line is still a line") << QByteArray("   \nrefs.bib") << true << "" << false;
    QTest::newRow("empty lines dropped") << QByteArray("\n\n  refs.bib  \n") << true << "refs.bib" << true;
    // The reported path keeps its written form, while the lookup uses the cleaned one. No "sub"
    // folder exists here, so "sub/../refs.bib" can be found only once it has been reduced to
    // "refs.bib".
    QTest::newRow("relative, standardized") << QByteArray("sub/../refs.bib") << true << "sub/../refs.bib" << true;
    // Unlike attachment paths, which attachmentPaths shows being expanded, a configured "~" is an
    // ordinary folder name and finds nothing in the vault.
    QTest::newRow("tilde not expanded") << QByteArray("~/refs.bib") << true << "~/refs.bib" << false;
    QTest::newRow("missing file") << QByteArray("nope.bib") << true << "nope.bib" << false;
    // 0xC3 opens a two-byte UTF-8 sequence that the text ends before completing, so decoding fails
    // and no path is reported.
    QTest::newRow("not UTF-8") << QByteArray("refs\xC3") << false << "<none>" << true;
}

void HealthBibliographyTest::configuration()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    QFETCH(QString, path);
    QFETCH(bool, resolves);
    // The target exists for all rows, so a row that does not resolve fails because of its
    // configured text and not because refs.bib is missing.
    write(m_vault + "/refs.bib", "");
    // Only a null QByteArray means that no file is written; an empty but non-null one would create
    // an empty file.
    if (!text.isNull())
        write(m_vault + "/.duduradiduza/bibliography-path.txt", text);
    const auto configuration = inspectBibliographyConfiguration(m_vault, VaultHealthFileAccess::standard());
    QCOMPARE(configuration.fileURL, m_vault + "/.duduradiduza/bibliography-path.txt");
    QCOMPARE(configuration.readable, readable);
    QCOMPARE(configuration.path.value_or("<none>"), path);
    QCOMPARE(configuration.resolves, resolves);

    // An absolute path is taken as it is.
    write(m_vault + "/.duduradiduza/bibliography-path.txt", (m_vault + "/refs.bib").toUtf8());
    QVERIFY(inspectBibliographyConfiguration(m_vault, VaultHealthFileAccess::standard()).resolves);
}

// Card "2" is passed before card "1", so the expected "a", "a", "b" shows that placed cards are
// put into box order first. Both uses of "a" stay in the list, because the health check counts
// citations and not distinct keys.
void HealthBibliographyTest::citationKeysInListOrder()
{
    VaultIndexSources sources;
    sources.placedCards = {citing(placedCard("2"), {"b"}), citing(placedCard("1"), {"a", "a"})};
    sources.inboxCards = {citing(inboxCard("20240101--in.md"), {"c"})};
    sources.literatureNotes = {citing(literatureNote("lit"), {"d"})};
    sources.pendingLiteratureNotes = {citing(pendingNote("p.md", "src-1"), {"e"})};
    // Placed cards in box order first, then inbox, literature and pending notes.
    QCOMPARE(collectCitationKeys(buildVaultIndex(sources)), (QStringList{"a", "a", "b", "c", "d", "e"}));
}

// Covers an index that has no bibliography, first with nothing configured and then with
// configuration files that do or do not lead to a file.
void HealthBibliographyTest::withoutBibliography()
{
    VaultIndex index;
    auto section = bibliography(index, m_vault);
    QCOMPARE(section.kind, VaultHealthSection::Kind::bibliography);
    QCOMPARE(titles(section.items), QStringList{"No bibliography is required by this vault"});
    QCOMPARE(section.items[0].status, Status::passed);
    // With no bibliography file to point at, the item reveals the vault folder itself.
    QCOMPARE(section.items[0].fileURL, std::optional(m_vault));

    // Citations of other cards than placed ones count, repeats included (a
    // pending note would bring a hand-off item of its own).
    VaultIndexSources sources;
    // 1232 references on the placed card plus one each on the inbox card and the literature note
    // make 1234. The total is above 999 so that the digit grouping in the message is tested too.
    sources.placedCards = {citing(placedCard("1"), QStringList(1232, QStringLiteral("k")))};
    sources.inboxCards = {citing(inboxCard("20240101--in.md"), {"k"})};
    sources.literatureNotes = {citing(literatureNote("lit"), {"k"})};
    section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items), QStringList{"Citations could not be checked"});
    QCOMPARE(section.items[0].detail,
             QStringLiteral("No BibTeX bibliography was found, so 1,234 citation references could not be verified."));

    // A readable configuration that resolves while nothing is cited: no item at all.
    write(m_vault + "/refs.bib", "");
    write(m_vault + "/.duduradiduza/bibliography-path.txt", "refs.bib\n");
    // The index passed in is still the empty one, so this shows the configuration being judged
    // from disk alone.
    QVERIFY(bibliography(index, m_vault).items.isEmpty());

    // A configuration that names nothing usable.
    write(m_vault + "/.duduradiduza/bibliography-path.txt", " \n");
    // The blank line is read as an empty path, which gets a message of its own because there is no
    // path text to quote. The "gone.bib" case below does quote the configured text.
    section = bibliography(index, m_vault);
    QCOMPARE(titles(section.items), QStringList{"Configured bibliography cannot be found"});
    QCOMPARE(section.items[0].detail, QStringLiteral("The bibliography configuration file does not contain a usable path."));
    write(m_vault + "/.duduradiduza/bibliography-path.txt", "gone.bib\n");
    // value(0) yields a default item when the list is empty, so a missing item shows up as a
    // failed comparison instead of an out-of-range access.
    QCOMPARE(bibliography(index, m_vault).items.value(0).detail,
             QStringLiteral("The configured path does not resolve: gone.bib"));
}

// A .bib in Latin-1 was reported as "No BibTeX bibliography was found".
void HealthBibliographyTest::undecodableBibliographyIsNamed()
{
    // No configuration file is written, so the file has to be found at this default place in the
    // vault.
    const QString bib = m_vault + "/bibliography/bibliography.bib";
    // In Latin-1 0xE9 is a whole character, but in UTF-8 it starts a three-byte sequence, and the
    // "}" after it cannot continue one.
    write(bib, "@book{k, title = {Caf\xE9}}");
    VaultIndexSources sources;
    sources.placedCards = {citing(placedCard("1"), {"k"})};
    // The sources carry no bibliography, as after a failed load, although "k" is cited. The
    // unreadable file is then the only item, and it replaces the message about citations that
    // could not be checked.
    const VaultHealthSection section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items), QStringList{"Bibliography cannot be read"});
    QCOMPARE(section.items[0].status, Status::warning);
    QCOMPARE(section.items[0].detail, QStringLiteral("The BibTeX file could not be read as UTF-8 text, so its "
                                                     "entries are not used: bibliography.bib"));
    QCOMPARE(section.items[0].fileURL, std::optional(bib));
}

void HealthBibliographyTest::readableBibliography()
{
    const QString bib = m_vault + "/bibliography/bibliography.bib";
    // The .bib on disk is left empty while the index receives two entries, so the "2 BibTeX
    // entries" expected below can only come from the index.
    write(bib, "");
    write(m_vault + "/bibliography/papers/a.pdf", "");
    VaultIndexSources sources;
    // "papers/a.pdf" is relative to the folder of the .bib and so matches the file written just
    // above. An entry without a file field, such as beta, needs no attachment.
    sources.bibliography = bibliographyOf(bib, "@book{alpha, file = {papers/a.pdf}}\n@book{beta, title = {B}}");
    auto section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items),
             (QStringList{"Bibliography is readable", "Citation keys and local attachments resolve"}));
    QCOMPARE(section.items[0].detail, QStringLiteral("2 BibTeX entries were read from bibliography.bib."));
    QCOMPARE(section.items[0].fileURL, std::optional(bib));
    QCOMPARE(section.items[1].detail,
             QStringLiteral("All cited keys and declared local bibliography attachments were found."));

    // Missing keys and attachments replace the "all resolved" item; a web
    // address is no local file.
    sources.bibliography = bibliographyOf(bib, "@book{alpha, file = {papers/a.pdf}}\n@book{beta, file = {gone1.pdf}}\n"
                                               "@book{gamma, file = {https://example.org/x.pdf}}");
    // Missing keys are not worked out again from the citations but taken from the index
    // diagnostics of kind missingCitationKey. The brokenCardLink diagnostic must produce no item
    // in this section.
    sources.parseDiagnostics = {
        {VaultIndexDiagnostic::Kind::missingCitationKey, "Citation key `zeta` is not in the bibliography.", m_vault + "/c.md"},
        {VaultIndexDiagnostic::Kind::brokenCardLink, "ignored here", m_vault + "/c.md"}};
    section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items),
             (QStringList{"Bibliography is readable", "Citation key is missing", "Bibliography attachment is missing",
                          "Bibliography attachment is missing"}));
    // The backticks around zeta in the diagnostic text are gone from the item's detail.
    QCOMPARE(section.items[1].detail, QStringLiteral("Citation key zeta is not in the bibliography."));
    QCOMPARE(section.items[1].status, Status::warning);
    QCOMPARE(section.items[2].detail,
             QStringLiteral("beta refers to a local attachment that was not found: gone1.pdf"));
    // The detail quotes the path as the entry wrote it, not a resolved one, so it can be searched
    // for in the .bib.
    QCOMPARE(section.items[3].detail, QStringLiteral("gamma refers to a local attachment that was not found: "
                                                     "https://example.org/x.pdf"));
    // An attachment item points to the .bib that names the file, since the attachment itself does
    // not exist.
    QCOMPARE(section.items[3].fileURL, std::optional(bib));

    // A bibliography file without entries.
    sources = {};
    // Resetting the sources above also dropped the diagnostics, so the warning expected here stems
    // only from a bibliography that has a file but no entries. No "resolve" item follows it, as
    // there was nothing to verify.
    sources.bibliography = BibTeXBibliography(bib, {});
    section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items), QStringList{"Bibliography contains no readable entries"});
    QCOMPARE(section.items[0].status, Status::warning);
}

// A file of four entries, one malformed, used to read as three entries
// with nothing said about the fourth.
void HealthBibliographyTest::unreadableEntriesAreNamed()
{
    const QString bib = m_vault + "/refs.bib";
    write(bib, "@book{a, title = {A}}\n@book{b, title = {B}}\n\n@article{broken title = {C}}\n@book{d, title = {D}}\n");
    VaultIndexSources sources;
    // Loads from disk, unlike readableBibliography, so that the parser's record of unreadable
    // entries reaches the index. Without a configuration file, refs.bib in the vault root is found
    // as well.
    sources.bibliography = loadBibliography(m_vault);
    auto section = bibliography(buildVaultIndex(sources), m_vault);
    // The warning stands beside the passed items instead of replacing them: the entries that were
    // read are still checked and reported.
    QCOMPARE(titles(section.items), (QStringList{"Bibliography is readable", "Some BibTeX entries could not be read",
                                                 "Citation keys and local attachments resolve"}));
    QCOMPARE(section.items[0].detail, QStringLiteral("3 BibTeX entries were read from refs.bib."));
    QCOMPARE(section.items[1].detail, QStringLiteral("1 BibTeX entry in refs.bib could not be read (line 4)."));
    QCOMPARE(section.items[1].status, Status::warning);
    QCOMPARE(section.items[1].fileURL, std::optional(bib));

    // Reading stops at a brace that never closes; the first lines are named.
    QByteArray text = "@book{a, title = {A}";
    for (int i = 0; i < 7; ++i)
        text += "\n@book{k" + QByteArray::number(i) + ", title = {K}}";
    write(bib, text);
    sources.bibliography = loadBibliography(m_vault);
    section = bibliography(buildVaultIndex(sources), m_vault);
    QCOMPARE(titles(section.items),
             (QStringList{"Bibliography contains no readable entries", "Some BibTeX entries could not be read"}));
    QCOMPARE(section.items[1].detail,
             QStringLiteral("8 BibTeX entries in refs.bib could not be read (lines 1, 2, 3, 4, 5 and 3 more)."));
}

// Resolving is a matter of text alone: the test creates none of these files, and a result does not
// mean that the file exists.
void HealthBibliographyTest::attachmentPaths()
{
    const QString bib = QStringLiteral("/v/bibliography/b.bib");
    // A file URL is percent-decoded, so "%20" becomes a space. The next case shows that the scheme
    // is matched without regard to letter case.
    QCOMPARE(resolveBibliographyAttachmentPath("file:///tmp/a%20b.pdf", bib), QStringLiteral("/tmp/a b.pdf"));
    QCOMPARE(resolveBibliographyAttachmentPath("FILE:///tmp/a.pdf", bib), QStringLiteral("/tmp/a.pdf"));
    QCOMPARE(resolveBibliographyAttachmentPath("~/papers/a.pdf", bib), QDir::homePath() + "/papers/a.pdf");
    QCOMPARE(resolveBibliographyAttachmentPath("/abs/a.pdf", bib), QStringLiteral("/abs/a.pdf"));
    // Relative paths start from the folder of the .bib, not from the vault:
    // "/v/bibliography/../pdf/./a.pdf" is cleaned to "/v/pdf/a.pdf".
    QCOMPARE(resolveBibliographyAttachmentPath("../pdf/./a.pdf", bib), QStringLiteral("/v/pdf/a.pdf"));
    // Only the file scheme is treated as a URL. Other addresses are taken as relative paths, and
    // cleaning turns the double slash into a single one.
    QCOMPARE(resolveBibliographyAttachmentPath("https://x.org/a.pdf", bib),
             QStringLiteral("/v/bibliography/https:/x.org/a.pdf"));
}

// An empty title means that no item is expected. The revealed path is relative to the vault, and
// handoff() adds the vault folder in front.
void HealthBibliographyTest::handoff_data()
{
    // The manifest's note file names one per line; null: no manifest file;
    // "!": a file that is no manifest.
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("bibFile");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("revealed");
    const QString incomplete = QStringLiteral("Pending bibliography handoff is incomplete");
    const QString incompleteDetail =
        QStringLiteral("Pending source work requires both bibliography-import/manifest.json and pending-sources.bib. "
                       "No file was created, replaced, or repaired.");
    QTest::newRow("nothing") << QByteArray() << false << QStringList{} << "" << "" << "";
    QTest::newRow("only the bib") << QByteArray() << true << QStringList{} << incomplete << incompleteDetail
                                  << "bibliography-import/pending-sources.bib";
    QTest::newRow("only the manifest") << QByteArray("a.md") << false << QStringList{} << incomplete
                                       << incompleteDetail << "bibliography-import/manifest.json";
    // With neither file present there is none to point at, so the item reveals the folder that
    // should hold both.
    QTest::newRow("notes without files") << QByteArray() << false << QStringList{"a.md"} << incomplete
                                         << incompleteDetail << "bibliography-import";
    QTest::newRow("undecodable") << QByteArray("!") << true << QStringList{}
                                 << "Pending bibliography manifest cannot be read"
                                 << "The handoff manifest is not valid JSON in the expected format. It was left unchanged."
                                 << "bibliography-import/manifest.json";
    // The manifest lists a.md twice, so the 4 in the message counts manifest records, not the 3
    // distinct names or the 3 notes. The notes come in another order, which shows that order plays
    // no part in the match.
    QTest::newRow("consistent") << QByteArray("a.md\nb.md\nc.md\na.md") << true << QStringList{"c.md", "b.md", "a.md"}
                                << "Pending bibliography handoff is internally consistent"
                                << "4 pending sources have both a manifest record and a pending note."
                                << "bibliography-import/manifest.json";
    // gone.md is the one source without a note. new.md and A.MD are the two notes without a
    // source: names are compared with regard to case, so A.MD does not match a.md.
    QTest::newRow("disagrees") << QByteArray("a.md\ngone.md") << true << QStringList{"a.md", "new.md", "A.MD"}
                               << "Pending bibliography handoff disagrees with notes"
                               << "The manifest has 1 sources without a pending note and 2 pending notes without a "
                                  "manifest source. Nothing was reconciled automatically."
                               << "bibliography-import/manifest.json";
}

// Sets up the files and notes of a row, then checks the hand-off both on its own and as part of
// the bibliography section.
void HealthBibliographyTest::handoff()
{
    QFETCH(QByteArray, manifest);
    QFETCH(bool, bibFile);
    QFETCH(QStringList, notes);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, revealed);
    if (!manifest.isNull()) {
        // "!" is written as it stands to give a file that cannot be decoded; other values are
        // split into lines and encoded as a real manifest.
        write(m_vault + "/bibliography-import/manifest.json",
              manifest == "!" ? manifest : manifestNaming(QString::fromUtf8(manifest).split('\n')));
    }
    // An empty file is enough, because these rows depend on whether the .bib is there and not on
    // its content.
    if (bibFile)
        write(m_vault + "/bibliography-import/pending-sources.bib", "");
    VaultIndexSources sources;
    for (const auto &note : notes)
        sources.pendingLiteratureNotes.append(pendingNote(note, "src-" + note));
    const VaultIndex index = buildVaultIndex(sources);

    const auto items = checkPendingBibliographyHandoff(index, m_vault);
    // Must return here, since the comparisons below read items[0].
    if (title.isEmpty()) {
        QVERIFY(items.isEmpty());
        return;
    }
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].title, title);
    QCOMPARE(items[0].detail, detail);
    QCOMPARE(items[0].fileURL, std::optional(m_vault + "/" + revealed));
    // The hand-off item comes last in the bibliography section.
    QCOMPARE(bibliography(index, m_vault).items.last().title, title);
}

void HealthBibliographyTest::derivedStateWithoutBoards()
{
    const VaultIndex index;
    auto section = derived(index, m_vault);
    QCOMPARE(section.kind, VaultHealthSection::Kind::derivedState);
    // The rebuilt-index item comes first whatever the state of the boards, so later checks use
    // last() or skip one item to reach the board results.
    QCOMPARE(titles(section.items),
             (QStringList{"Working index rebuilt for this check", "No saved Writing Assembly state requires checking"}));
    QCOMPARE(section.items[1].detail, QStringLiteral("No Writing Assembly manifest is present in this vault."));

    const QString file = m_vault + "/.duduradiduza/writing-assemblies.json";
    write(file, "not json");
    section = derived(index, m_vault);
    QCOMPARE(titles(section.items),
             (QStringList{"Working index rebuilt for this check", "Writing Assembly state cannot be read"}));
    QCOMPARE(section.items[1].status, Status::warning);
    QCOMPARE(section.items[1].fileURL, std::optional(file));

    // The board has no title, pool or items, and the file is still accepted. With no references to
    // fail, the result is the passed item with a count of 0.
    write(file, R"({"activeBoardID":"B","boards":[{"id":"B"}]})");
    section = derived(index, m_vault);
    QCOMPARE(section.items.last().title, QStringLiteral("Writing Assembly references are current"));
    QCOMPARE(section.items.last().detail,
             QStringLiteral("0 saved references resolve and their title and filename snapshots agree."));
}

void HealthBibliographyTest::boardReferences()
{
    VaultIndexSources sources;
    // The second card has no UUID, so a saved reference can reach it only through its address.
    sources.placedCards = {placedCard("1", "One", {}, QString("U1"), "1--one.md"),
                           placedCard("2a", "Two", {}, std::nullopt, "2a--two.md")};
    // Inbox cards are no placed cards, whatever their UUID.
    sources.inboxCards = {inboxCard("20240101--seven.md", "Seven", {}, "nobody")};
    const VaultIndex index = buildVaultIndex(sources);
    const QString file = m_vault + "/.duduradiduza/writing-assemblies.json";
    // Six references, four of which give an item. The first matches U1 by UUID, and its outdated
    // address "9" does no harm, since only title and filename are compared. "2A" finds card 2a
    // regardless of case but has an old title. "Gone" has neither UUID nor address. "nobody"
    // belongs to an inbox card, and its address 7 finds nothing either. "u1" matches U1 regardless
    // of case. On the second board the filename differs.
    write(file, R"({"activeBoardID":"B","boards":[
      {"id":"B","title":"Essay",
       "pool":[{"cardUUID":"U1","zettelIDSnapshot":"9","titleSnapshot":"One","fileNameSnapshot":"1--one.md"},
               {"zettelIDSnapshot":"2A","titleSnapshot":"Old title","fileNameSnapshot":"2a--two.md"},
               {"titleSnapshot":"Gone"}],
       "items":[{"position":[0,0],"cardUUID":"nobody","zettelIDSnapshot":"7","titleSnapshot":"Seven"},
                {"position":[0,0],"cardUUID":"u1","titleSnapshot":"One","fileNameSnapshot":"1--one.md"}]},
      {"id":"C","title":"Second","items":[{"position":[0,0],"zettelIDSnapshot":"2a","titleSnapshot":"Two",
                                           "fileNameSnapshot":"2a--renamed.md"}]}]})");
    const auto section = derived(index, m_vault);
    QStringList details;
    // Skips the rebuilt-index item. What remains are warnings only, because the passed item about
    // current references is left out once something is wrong.
    for (const auto &item : section.items.mid(1)) {
        details.append(item.detail);
        QCOMPARE(item.status, Status::warning);
        QCOMPARE(item.fileURL, std::optional(file));
    }
    // Pool first, then items, board by board; a UUID that finds nothing falls
    // back to the address snapshot.
    QCOMPARE(details, (QStringList{
                          "Essay still resolves 2a, but its stored title or filename no longer matches the card.",
                          "Essay refers to an unknown card, but that card no longer resolves.",
                          "Essay refers to 7, but that card no longer resolves.",
                          "Second still resolves 2a, but its stored title or filename no longer matches the card.",
                      }));
    QCOMPARE(titles(section.items).mid(1, 2),
             (QStringList{"Writing Assembly snapshot is stale", "Writing Assembly source is missing"}));

    write(file, R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay",
       "pool":[{"cardUUID":"U1","titleSnapshot":"One","fileNameSnapshot":"1--one.md"}],
       "items":[{"position":[0,0],"cardUUID":"U1","titleSnapshot":"One","fileNameSnapshot":"1--one.md"}]}]})");
    // The same card in the pool and in the items counts as 2: references are counted, not cards.
    QCOMPARE(derived(index, m_vault).items.last().detail,
             QStringLiteral("2 saved references resolve and their title and filename snapshots agree."));
}

// Needs no GUI, so the tests also run without a display. The .moc include must follow the class,
// because a Q_OBJECT class defined in a .cpp file has its meta-object code included there.
QTEST_GUILESS_MAIN(HealthBibliographyTest)
#include "tst_health_bibliography.moc"
