/*
 * Checks that patching a loaded vault index for a set of changed files gives the same index as
 * loading the folder again. The tests write a small vault to a temporary folder, load it with
 * fullBuild, change files on disk and pass the touched paths to refreshIndexForChangedFiles. A
 * returned index goes through compareWithFullLoad; an empty optional means that the batch needs a
 * full load. Several tests feed each result into the next refresh, so an error left by one patch
 * can surface later. Files must be changed before the refresh and the comparison load run, as both
 * are judged by what is on disk.
 */
#include "index/VaultIndexLoading.h"
#include "index/VaultIndexRefresh.h"
#include "model/ParsedCardDocument.h"
#include "bibliography/PendingBibliographySources.h"
#include "support/VaultIndexComparison.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Parent folders are made first, since opening a file for writing does not create them, and
// truncating keeps a shorter text from leaving the tail of the old one. A failed QVERIFY returns
// from this helper only; the calling test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What a full load of the folder finds.
VaultIndex fullBuild(const QString &vault)
{
    return loadVaultIndex(vault, vault);
}

// A random card file: any kind, sometimes sharing an address or uuid with
// another, sometimes not valid UTF-8 or of no known type.
QByteArray randomCardText(QRandomGenerator &random)
{
    // Eight equally likely kinds: 0 to 2 give a zettel, 3 an inbox note, 4 a lit card, 5 a
    // lit-pending card, 6 takes the default branch and 7 is the undecodable file.
    const int kind = random.bounded(8);
    // 0xC3 opens a two-byte UTF-8 sequence, and with no byte after it the text cannot be decoded.
    if (kind == 7)
        return QByteArray("# Broken \xC3");
    const QString uuid = QStringLiteral("u%1").arg(random.bounded(6));
    const QString title = QStringLiteral("Title %1").arg(random.bounded(1000));
    QString drawer;
    switch (kind) {
    case 0:
    case 1:
    case 2:
        // Addresses run from 0a to 4a, the same range the body links use, so a link may meet one
        // card, several or none.
        drawer = QStringLiteral(":type: zettel\n:zettel-id: %1a\n:uuid: %2\n").arg(random.bounded(5)).arg(uuid);
        if (random.bounded(4) == 0)
            drawer += QStringLiteral(":hub: true\n");
        break;
    case 3:
        // The day is drawn from 1 to 9, so the literal 0 before it gives two digits, 01 to 09.
        drawer = QStringLiteral(":type: inbox\n:uuid: %1\n:created: 2025-01-0%2T10:00:00Z\n").arg(uuid).arg(1 + random.bounded(9));
        if (random.bounded(4) == 0)
            drawer += QStringLiteral(":citekey: stray\n");
        break;
    case 4:
        drawer = QStringLiteral(":type: lit\n:citekey: Key%1\n:uuid: %2\n").arg(random.bounded(4)).arg(uuid);
        break;
    case 5:
        drawer = QStringLiteral(":type: lit-pending\n:pending-source-id: S%1\n:uuid: %2\n").arg(random.bounded(4)).arg(uuid);
        break;
    default:
        drawer = QStringLiteral(":type: memo\n");
    }
    // The two-string call fills %1 and both places of %2 in one pass, so inserted text is not
    // searched for further markers. Each later call fills the lowest marker left: first %3 for the
    // link, then %4 for the citation.
    return QStringLiteral(":ZETTEL:\n%1:title: %2\n:END:\n# %2\nBody [[%3a]] text [@Key%4].\n")
        .arg(drawer, title)
        .arg(random.bounded(5))
        .arg(random.bounded(5))
        .toUtf8();
}

QByteArray randomBibliography(QRandomGenerator &random)
{
    QByteArray text;
    for (int key = 0; key < 5; ++key) {
        if (random.bounded(2))
            text += QStringLiteral("@book{Key%1,\n  title = {Book %2}\n}\n").arg(key).arg(random.bounded(100)).toUtf8();
    }
    return text;
}

// The names match card files of the random test, f.md being in a subfolder, and each is skipped
// about one time in three. Ids have the form S-a.md, so they never equal the S0 to S3 that random
// lit-pending cards carry.
QByteArray randomManifest(QRandomGenerator &random)
{
    PendingBibliographyImportManifest manifest;
    manifest.version = 1;
    for (const char *name : {"a.md", "b.md", "d.md", "f.md"}) {
        if (random.bounded(3) == 0)
            continue;
        PendingBibliographySource source;
        source.id = QStringLiteral("S-%1").arg(QLatin1String(name));
        source.status = QStringLiteral("pending-bibliography");
        source.temporaryBibKey = QStringLiteral("tmp%1").arg(random.bounded(100));
        source.noteFileName = QLatin1String(name);
        manifest.sources.append(source);
    }
    return encodePendingBibliographyManifest(manifest);
}

QByteArray randomEntryText(QRandomGenerator &random)
{
    const QString title = QStringLiteral("Term %1").arg(random.bounded(50));
    return QStringLiteral(":INDEX:\n:id: %1\n:END:\n# %1\n- [[%2a]] Card\n").arg(title).arg(random.bounded(5)).toUtf8();
}

} // namespace

class VaultIndexRefreshTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void randomChangesMatchAFullBuild_data();
    void randomChangesMatchAFullBuild();
    void batchesThatNeedAFullReload();
    void filesOutsideTheCardsKeepTheIndex();
    void savingOneTwinKeepsTheOther();
    void normalizedPaths();
    void bibliographyOutsideTheVault();
    void vaultWithoutACardsFolder();
    void unreadableCardFile();
    void onePlacedCardFileAtATime();
    void echoesOfTheWindowsOwnWritesArePatched();
};

// A fixed seed makes the generator repeat the same changes, so a failing row can be run again
// under its name, such as "seed 42".
void VaultIndexRefreshTest::randomChangesMatchAFullBuild_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 42u, 2024u, 99991u})
        QTest::addRow("seed %u", seed) << seed;
}

void VaultIndexRefreshTest::randomChangesMatchAFullBuild()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vault = dir.path();
    // The paths include an upper-case suffix, nested folders, a trash folder, a hidden folder and
    // a hidden file. Which of them count as cards is left to the full load, and the patched index
    // has to agree.
    const QStringList cardPaths = {QStringLiteral("cards/a.md"), QStringLiteral("cards/b.md"), QStringLiteral("cards/c.MD"),
        QStringLiteral("cards/d.md"), QStringLiteral("cards/e.md"), QStringLiteral("cards/sub/f.md"),
        QStringLiteral("cards/sub/deeper/g.md"), QStringLiteral("cards/trash/h.md"), QStringLiteral("cards/.hidden/i.md"),
        QStringLiteral("cards/.j.md")};
    const QStringList entryPaths = {QStringLiteral("index/t1.md"), QStringLiteral("index/t2.md"),
        QStringLiteral("index/sub/t3.md"), QStringLiteral("index/trash/t4.md")};
    for (int i = 0; i < 6; ++i)
        writeFile(vault + u'/' + cardPaths[i], randomCardText(random));
    writeFile(vault + u'/' + cardPaths[7], randomCardText(random));
    writeFile(vault + u'/' + entryPaths[0], randomEntryText(random));
    // The folders exist before the first load, so no round creates one below cards or index that
    // its set of changed paths would not mention.
    QDir().mkpath(vault + QStringLiteral("/cards/sub/deeper"));
    QDir().mkpath(vault + QStringLiteral("/cards/.hidden"));
    QDir().mkpath(vault + QStringLiteral("/index/sub"));
    QDir().mkpath(vault + QStringLiteral("/index/trash"));

    VaultIndex index = fullBuild(vault);
    for (int round = 0; round < 25; ++round) {
        // A file touched several times in one round is reported once; what counts is its state on
        // disk when the round ends.
        QSet<QString> changed;
        const int changes = 1 + random.bounded(4);
        for (int c = 0; c < changes; ++c) {
            if (random.bounded(8) == 0) {
                // The bibliography or the pending-source hand-off changed.
                const bool bibliography = random.bounded(2);
                const QString path = vault
                    + (bibliography ? QStringLiteral("/bibliography/bibliography.bib")
                                    : QStringLiteral("/bibliography-import/manifest.json"));
                if (random.bounded(4) == 0)
                    QFile::remove(path);
                else
                    writeFile(path, bibliography ? randomBibliography(random) : randomManifest(random));
                changed.insert(path);
                continue;
            }
            const bool entry = random.bounded(4) == 0;
            const QString path = vault + u'/' + (entry ? entryPaths[random.bounded(entryPaths.size())]
                                                       : cardPaths[random.bounded(cardPaths.size())]);
            // Of the five outcomes, 0 deletes, 1 renames and the others write new text. For an
            // Index file 1 writes too, since only card files are renamed.
            const int action = random.bounded(5);
            if (action == 0) {
                // The file may be missing already. Its path is reported all the same, so the
                // refresh also meets paths where nothing changed.
                QFile::remove(path);
            } else if (action == 1 && !entry) {
                // A rename: the old and the new name are both reported.
                const QString target = vault + u'/' + cardPaths[random.bounded(cardPaths.size())];
                if (target != path && QFile::exists(path)) {
                    // QFile::rename does not overwrite an existing file, so whatever is at the
                    // target has to go first.
                    QFile::remove(target);
                    QVERIFY(QFile::rename(path, target));
                    changed.insert(target);
                }
            } else {
                writeFile(path, entry ? randomEntryText(random) : randomCardText(random));
            }
            changed.insert(path);
        }
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, changed, vault);
        QVERIFY2(refreshed.has_value(), qPrintable(QStringLiteral("round %1").arg(round)));
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        // A failed check inside compareWithFullLoad returns from that helper only, so the test has
        // to stop itself before later rounds pile up follow-on errors.
        if (QTest::currentTestFailed())
            return;
        // The patched index is carried on, not the freshly loaded one, so differences would add up
        // over the rounds.
        index = *refreshed;
    }
}

// Tests the decision alone: for each path, whether the refresh gives an index or an empty
// optional. Several paths, such as README.md and the image, are never created, so their place in
// the vault decides.
void VaultIndexRefreshTest::batchesThatNeedAFullReload()
{
    QTemporaryDir dir;
    const QString vault = dir.path();
    writeFile(vault + QStringLiteral("/cards/sub/x.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# X\n");
    writeFile(vault + QStringLiteral("/index/sub/t.md"), ":INDEX:\n:id: t\n:END:\n# T\n");
    writeFile(vault + QStringLiteral("/cards/a.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 2\n:END:\n# A\n");
    const VaultIndex index = fullBuild(vault);
    QCOMPARE(index.cards().size(), 2);

    struct Case {
        const char *name;
        QString url;
        bool reload;
    };
    // The sibling case turns a vault at /tmp/v into /tmp/vx/cards/a.md, which starts with the
    // vault's path without lying inside it, so a plain prefix test would misjudge it. The cards
    // folder itself needs no reload here because the vault was loaded with one; a vault loaded
    // without it does need the reload.
    const QList<Case> cases = {
        {"the vault itself", vault, true},
        {"outside the vault", QDir::cleanPath(vault + QStringLiteral("/../elsewhere.bib")), true},
        {"a sibling folder with the vault's name as prefix", vault + QStringLiteral("x/cards/a.md"), true},
        {"an existing folder under cards", vault + QStringLiteral("/cards/sub"), true},
        {"an existing folder under index", vault + QStringLiteral("/index/sub"), true},
        {"an unknown nested path", vault + QStringLiteral("/notes/x.txt"), true},
        {"the cards folder itself", vault + QStringLiteral("/cards"), false},
        {"a vault URL with a trailing slash", vault + u'/', false},
        {"a top-level file", vault + QStringLiteral("/README.md"), false},
        {"an image", vault + QStringLiteral("/images/a/b.png"), false},
        {"application state", vault + QStringLiteral("/.duduradiduza/state/pins.json"), false},
        {"a BibTeX file anywhere", vault + QStringLiteral("/attachments/refs.BIB"), false},
        {"a non-Markdown file under cards", vault + QStringLiteral("/cards/a.txt"), false},
    };
    // A value is expected exactly when reload is false, so the two must differ. Each path is tried
    // as a batch of its own.
    for (const Case &c : cases)
        QVERIFY2(refreshIndexForChangedFiles(index, {c.url}, vault).has_value() != c.reload, c.name);

    // One reload ends the whole batch, whatever the other URLs were.
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/a.md"), vault}, vault).has_value());
    // A removed folder whose cards the index still holds.
    QVERIFY(QDir(vault + QStringLiteral("/cards/sub")).removeRecursively());
    // The path is gone from the disk, which can no longer tell that it was a folder; only the card
    // sub/x.md still held by the index shows it.
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/sub")}, vault).has_value());
    // An empty batch keeps the index as it is.
    QVERIFY(refreshIndexForChangedFiles(index, {}, vault) == index);

}

void VaultIndexRefreshTest::filesOutsideTheCardsKeepTheIndex()
{
    QTemporaryDir dir;
    const QString vault = dir.path();
    writeFile(vault + QStringLiteral("/cards/a.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# A\n");
    const VaultIndex index = fullBuild(vault);
    const auto refreshed = refreshIndexForChangedFiles(
        index, {vault + QStringLiteral("/images/x.png"), vault + QStringLiteral("/refs.bib")}, QStringLiteral("/other"));
    // The vault URL given does not match: everything is outside it.
    QVERIFY(!refreshed.has_value());
    const auto kept = refreshIndexForChangedFiles(index, {vault + QStringLiteral("/images/x.png")}, vault);
    QVERIFY(kept.has_value());
    compareWithFullLoad(*kept, index, false, true);
}

void VaultIndexRefreshTest::savingOneTwinKeepsTheOther()
{
    // Two files at one address: changing one re-reads only that file.
    QTemporaryDir dir;
    const QString vault = dir.path();
    writeFile(vault + QStringLiteral("/cards/a.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:uuid: U\n:END:\n# A\n");
    writeFile(vault + QStringLiteral("/cards/b.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:uuid: U\n:END:\n# B\n");
    const VaultIndex index = fullBuild(vault);
    writeFile(vault + QStringLiteral("/cards/b.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:uuid: U\n:END:\n# B2\n");
    // The path is spelled with a dot segment, so it matches the file the index knows only once it
    // has been normalized.
    const auto refreshed = refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/./b.md")}, vault);
    QVERIFY(refreshed.has_value());
    // Three cards would mean that the new b.md was added beside its old version, and one that a.md
    // was dropped for sharing its address and uuid.
    QCOMPARE(refreshed->cards().size(), 2);
    compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
}

void VaultIndexRefreshTest::normalizedPaths()
{
    // Dot segments are resolved and /private is dropped before var and tmp, which macOS reaches
    // under both spellings, so /private/var/x/../y.md becomes /var/y.md. The other cases show that
    // /private/other keeps its prefix, a trailing slash stays, a doubled slash collapses and
    // letter case is kept.
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/var/x/../y.md")), QStringLiteral("/var/y.md"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/tmp/v/")), QStringLiteral("/tmp/v/"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/other")), QStringLiteral("/private/other"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/v/Cards//A.md")), QStringLiteral("/v/Cards/A.md"));
}

void VaultIndexRefreshTest::bibliographyOutsideTheVault()
{
    QTemporaryDir dir;
    const QString vault = dir.path() + QStringLiteral("/vault");
    const QString outside = dir.path() + QStringLiteral("/refs.bib");
    writeFile(vault + QStringLiteral("/cards/a.md"),
        ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# A\nSee [@Far].\n");
    writeFile(outside, "@book{Near,\n  title = {Near}\n}\n");
    writeFile(vault + QStringLiteral("/.duduradiduza/bibliography-path.txt"), outside.toUtf8());
    VaultIndex index = fullBuild(vault);
    QCOMPARE(index.bibliography().fileURL, outside);

    // The configured file lies outside the vault; its change reloads it.
    writeFile(outside, "@book{Far,\n  title = {Far}\n}\n");
    std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {outside}, vault);
    QVERIFY(refreshed.has_value());
    // Entries are looked up in lower case: the key Far is found under far.
    QVERIFY(refreshed->bibliography().entriesByKey.contains(QStringLiteral("far")));
    compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
    // Any other file outside the vault needs a full load.
    QVERIFY(!refreshIndexForChangedFiles(*refreshed, {dir.path() + QStringLiteral("/other.bib")}, vault));

    // The location file changed back to the vault's own bibliography.
    QFile::remove(vault + QStringLiteral("/.duduradiduza/bibliography-path.txt"));
    // This file is written but not reported. The refresh is told of the location file alone and
    // has to find and read the bibliography that now applies by itself.
    writeFile(vault + QStringLiteral("/bibliography/bibliography.bib"), "@book{Other,\n  title = {Other}\n}\n");
    refreshed = refreshIndexForChangedFiles(
        *refreshed, {vault + QStringLiteral("/.duduradiduza/bibliography-path.txt")}, vault);
    QVERIFY(refreshed.has_value());
    QCOMPARE(refreshed->bibliography().fileURL, vault + QStringLiteral("/bibliography/bibliography.bib"));
    compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
}

void VaultIndexRefreshTest::vaultWithoutACardsFolder()
{
    // Without a "cards" folder the load reads every Markdown file of the
    // vault as a card file, Index files included; the refresh follows it.
    QTemporaryDir dir;
    const QString vault = dir.path();
    writeFile(vault + QStringLiteral("/a.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# A\n");
    VaultIndex index = fullBuild(vault);
    QCOMPARE(index.cards().size(), 1);

    struct Step {
        const char *name;
        QString path;
        QByteArray text; // empty: the file is removed
    };
    // The steps build on one another. A Markdown file under notes can be patched in here, whereas
    // in a vault with a cards folder a path such as notes/x.txt forces a full load.
    const QList<Step> steps = {
        {"a new card at the top", QStringLiteral("/b.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 2\n:END:\n# B\n"},
        {"a card in a folder", QStringLiteral("/notes/c.md"), ":ZETTEL:\n:type: inbox\n:END:\n# C\n"},
        {"an Index file, also a card file", QStringLiteral("/index/t.md"), ":INDEX:\n:id: t\n:END:\n# T\n- [[1]] A\n"},
        {"a card in trash", QStringLiteral("/trash/d.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 4\n:END:\n# D\n"},
        {"a hidden card", QStringLiteral("/.hidden.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 5\n:END:\n# E\n"},
        {"a card removed", QStringLiteral("/a.md"), {}},
    };
    for (const Step &step : steps) {
        if (step.text.isEmpty())
            QFile::remove(vault + step.path);
        else
            writeFile(vault + step.path, step.text);
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {vault + step.path}, vault);
        QVERIFY2(refreshed.has_value(), step.name);
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        if (QTest::currentTestFailed())
            QFAIL(step.name);
        index = *refreshed;
    }
    QCOMPARE(index.indexEntries().size(), 1);

    // A new folder may hold card files: only a full load finds them.
    QDir().mkpath(vault + QStringLiteral("/more"));
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/more")}, vault));
    // So does a "cards" folder made after the load.
    writeFile(vault + QStringLiteral("/cards/x.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 9\n:END:\n# X\n");
    // Once cards exists, a full load takes its card files from there and no longer from the whole
    // vault, so the files read before may no longer belong to the index.
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards")}, vault));
}

void VaultIndexRefreshTest::unreadableCardFile()
{
    QTemporaryDir dir;
    const QString vault = dir.path();
    const QString path = vault + QStringLiteral("/cards/a.md");
    writeFile(path, ":ZETTEL:\n:type: memo\n:END:\n# A\n");
    const VaultIndex index = fullBuild(vault);
    // The unknown type memo causes this diagnostic. It has to be there first, so that a later
    // count of one shows a replacement and not an addition.
    QCOMPARE(index.parseDiagnostics().size(), 1);

    // Bytes that are not UTF-8 replace the file's earlier diagnostic by the
    // one undecodable-file diagnostic; the file stays a Markdown file of the
    // vault, as after a full load.
    writeFile(path, "# A \xC3");
    const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {path}, vault);
    QVERIFY(refreshed.has_value());
    QCOMPARE(refreshed->parseDiagnostics().size(), 1);
    QCOMPARE(refreshed->parseDiagnostics().first().message,
        QStringLiteral("Card text could not be decoded as UTF-8. The file was left unchanged and excluded from the "
                       "working projection."));
    QVERIFY(refreshed->cardDocumentURLs().contains(path));
    compareWithFullLoad(*refreshed, fullBuild(vault), false, true);

    // A file that cannot be opened counts the same.
    writeFile(path, ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# A\n");
    // The text just written is a valid card, so an index without cards shows that its content was
    // not read. The owner keeps write permission only.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    // Root can read a file whatever its permission bits say, so opening it is tried first and the
    // remaining checks are skipped if that works.
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("the file stays readable (running as root)");
    // Starts from index again and not from refreshed, so the memo diagnostic has to be replaced
    // here as well.
    const std::optional<VaultIndex> locked = refreshIndexForChangedFiles(index, {path}, vault);
    QVERIFY(locked.has_value());
    QVERIFY(locked->cards().isEmpty());
    QCOMPARE(locked->parseDiagnostics(), refreshed->parseDiagnostics());
}

void VaultIndexRefreshTest::onePlacedCardFileAtATime()
{
    // One placed card edited by another program, keeping its address and
    // uuid: a new body, then a new title, which the Index links filed under
    // its address keep as their file has them.
    QTemporaryDir dir;
    const QString vault = dir.path();
    const QString path = vault + QStringLiteral("/cards/1--a.md");
    writeFile(path, ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:title: A\n:END:\n# A\nBody.\n");
    writeFile(vault + QStringLiteral("/cards/2--b.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 2\n:hub: yes\n:END:\n# B\n[[1]]\n");
    writeFile(vault + QStringLiteral("/index/t.md"), ":INDEX:\n:id: t\n:END:\n# Term\n- [[1 | A]]\n");
    VaultIndex index = fullBuild(vault);
    // The first text also writes the uuid in lower case, u-1 for U-1, and adds a link to card 2.
    // The second restores the case, drops the link and changes title and heading.
    for (const QByteArray &text : {QByteArray(":ZETTEL:\n:id: u-1\n:type: zettel\n:zettel-id: 1\n:title: A\n:END:\n# A\nNew [[2]].\n"),
             QByteArray(":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:title: Renamed\n:END:\n# Renamed\n")}) {
        writeFile(path, text);
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {path}, vault);
        QVERIFY(refreshed.has_value());
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        index = *refreshed;
    }
    // The title comes from [[1 | A]] in index/t.md, a file no step rewrites, so it stays A
    // although card 1 is now called Renamed.
    QCOMPARE(index.indexEntries().first().links.first().title, QStringLiteral("A"));

    // New files of one placed card each join the box: a twin of an address
    // held (a duplicate finding for both files), then a hub before card 2
    // that links the twins.
    for (const auto &[name, text] : {std::pair(QStringLiteral("1--twin.md"),
             QByteArray(":ZETTEL:\n:id: U-T\n:type: zettel\n:zettel-id: 1\n:END:\n# Twin\n")),
             std::pair(QStringLiteral("1a--hub.md"),
                 QByteArray(":ZETTEL:\n:type: zettel\n:zettel-id: 1a\n:hub: yes\n:END:\n# Hub\n[[1]] [[9]]\n"))}) {
        const QString added = vault + QStringLiteral("/cards/") + name;
        writeFile(added, text);
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {added}, vault);
        QVERIFY(refreshed.has_value());
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        index = *refreshed;
    }

    // Deleted files leave the box: the first twin, whose address and links
    // go over to the other twin, then the hub linking them.
    for (const QString &name : {QStringLiteral("1--a.md"), QStringLiteral("1a--hub.md")}) {
        const QString deleted = vault + QStringLiteral("/cards/") + name;
        QVERIFY(QFile::remove(deleted));
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, {deleted}, vault);
        QVERIFY(refreshed.has_value());
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        index = *refreshed;
    }
}

void VaultIndexRefreshTest::echoesOfTheWindowsOwnWritesArePatched()
{
    // What the window's own commands write comes back from the watcher: the
    // pins file, an inbox note moved to the trash, a renamed card file, a new
    // inbox note. Each
    // batch is patched into the index (a build makes every table afresh, a
    // patch keeps the tables it did not change) and gives what a full load
    // gives.
    QTemporaryDir dir;
    const QString vault = dir.path();
    const QString cards = vault + QStringLiteral("/cards/");
    writeFile(cards + QStringLiteral("1--a.md"), ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:title: A\n:END:\n# A\nBody.\n");
    writeFile(cards + QStringLiteral("2--b.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 2\n:hub: yes\n:END:\n# B\n[[1]]\n");
    for (const char *name : {"n1", "n2", "n3"}) {
        // Notes 2 and 3 share a uuid: both have a duplicate finding.
        const QByteArray uuid = qstrcmp(name, "n1") == 0 ? "N-1" : "N-23";
        writeFile(cards + QStringLiteral("inbox/%1.md").arg(QLatin1String(name)),
            ":ZETTEL:\n:id: " + uuid + "\n:type: inbox\n:title: Note " + name + "\n:END:\n# Note\n[[1]] [[7]]\n");
    }
    // No step touches this file. The table checked by patched needs an entry, because two empty
    // containers may count as shared even after a rebuild, and the check would then prove nothing.
    writeFile(cards + QStringLiteral("lit.md"), ":ZETTEL:\n:id: L-1\n:type: lit\n:citekey: Key1\n:title: Lit\n:END:\n# Lit\n");
    VaultIndex index = fullBuild(vault);
    QCOMPARE(index.unplacedCards().size(), 3);
    QCOMPARE(index.literatureNotesByUUID().size(), 1);
    // isSharedWith holds only while both containers point to the same data in memory. A table with
    // equal content that was built afresh fails it, which tells a patch from a full rebuild where
    // comparing contents could not.
    const auto patched = [](const VaultIndex &before, const VaultIndex &after) {
        return after.literatureNotesByUUID().isSharedWith(before.literatureNotesByUUID());
    };

    // write changes the disk when called and returns the paths to report. Being a function, it
    // lets each change happen just before its own refresh and not while the list is set up.
    struct Step {
        const char *name;
        std::function<QSet<QString>()> write;
    };
    const QString renamed = cards + QStringLiteral("1--renamed.md");
    const QList<Step> steps = {
        {"the pins file",
            [&] {
                const QString state = vault + QStringLiteral("/.duduradiduza");
                writeFile(state + QStringLiteral("/workbench-state.json"), "{}");
                return QSet<QString>{state, state + QStringLiteral("/workbench-state.json")};
            }},
        {"an inbox note moved to the trash",
            [&] {
                // Renaming does not create folders, so trash is made first. The batch names this
                // existing folder as well as the moved file, and neither may force a full load.
                QDir().mkpath(vault + QStringLiteral("/trash"));
                QFile::rename(cards + QStringLiteral("inbox/n1.md"), vault + QStringLiteral("/trash/n1.md"));
                return QSet<QString>{vault + QStringLiteral("/trash"), vault + QStringLiteral("/trash/n1.md"),
                    cards + QStringLiteral("inbox/n1.md")};
            }},
        {"an inbox note sharing its uuid deleted",
            [&] {
                // This leaves n3.md as the only note with uuid N-23, so its duplicate finding has
                // to go although n3.md itself is not reported.
                QFile::remove(cards + QStringLiteral("inbox/n2.md"));
                return QSet<QString>{cards + QStringLiteral("inbox/n2.md")};
            }},
        {"a card file renamed by a title save the index already holds",
            [&] {
                // The rename is put into the index through applyPlacedCardEdit before the refresh
                // sees either path. The refresh then meets a new file whose card is already held,
                // and must not add it twice.
                writeFile(renamed, ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:title: Renamed\n:END:\n# Renamed\nBody.\n");
                QFile::remove(cards + QStringLiteral("1--a.md"));
                const std::optional<ZettelCard> saved
                    = ZettelCard::fromDocument(ParsedCardDocument::fromContentsOf(renamed));
                index = index.applyPlacedCardEdit(*saved);
                return QSet<QString>{cards + QStringLiteral("1--a.md"), renamed};
            }},
        {"a new inbox note",
            [&] {
                writeFile(cards + QStringLiteral("inbox/20250101090000--new.md"),
                    ":ZETTEL:\n:id: N-4\n:type: inbox\n:title: New\n:END:\n# New\n[[2]]\n");
                return QSet<QString>{cards + QStringLiteral("inbox/20250101090000--new.md")};
            }},
    };
    for (const Step &step : steps) {
        // This has to run before the refresh: besides changing files, the rename step assigns to
        // index, and both the refresh and the sharing check start from that value.
        const QSet<QString> changed = step.write();
        const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, changed, vault);
        QVERIFY2(refreshed.has_value(), step.name);
        QVERIFY2(patched(index, *refreshed), step.name);
        compareWithFullLoad(*refreshed, fullBuild(vault), false, true);
        if (QTest::currentTestFailed())
            return;
        index = *refreshed;
    }
    // Three inbox notes at the start, less n1 and n2, plus the new one, make 2.
    QCOMPARE(index.unplacedCards().size(), 2);
    QCOMPARE(index.cards().first().title, QStringLiteral("Renamed"));
}

// Gives the program a main that runs the tests without a GUI. The moc file is included last
// because the Q_OBJECT class is defined in this source file, and the generated code needs that
// definition.
QTEST_GUILESS_MAIN(VaultIndexRefreshTest)
#include "tst_vault_index_refresh.moc"
