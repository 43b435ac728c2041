/*
 * Creates empty and tutorial vaults in temporary folders and compares what is on disk with what
 * was expected. The helpers list folders with hidden entries included, so a test can compare whole
 * trees, or a tree before and after a refused attempt. Failures come as two exception types:
 * VaultCreationError when the destination or the template is unsuitable, FileError when an
 * operation on disk fails midway, in which case what was already made stays. The last test reads
 * the bundled template through the application's own loaders and checks that its links, pins and
 * citations lead somewhere.
 */
#include "bibliography/BibliographyLocation.h"
#include "model/CardDocumentScan.h"
#include "model/CardKinds.h"
#include "platform/FileError.h"
#include "vault/VaultCreation.h"
#include "vault/VaultCreationError.h"
#include "vault/WorkbenchStateStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// Hidden must be named explicitly, or the state folder and .DS_Store would be missing from the
// lists.
const QDir::Filters everyEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// A folder that does not exist gives an empty list as well, so an empty result does not prove that
// the folder is there.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(everyEntry, QDir::Name);
}

// Every file and folder below `root`, as sorted relative paths.
QStringList tree(const QString &root)
{
    // QDirIterator promises no order, hence the sort. Without the FollowSymlinks flag it does not
    // descend into linked folders.
    QStringList paths;
    QDirIterator it(root, everyEntry, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

// Makes the file and its missing parent folders. An existing file would be emptied.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

enum class Creation { empty, tutorial };

// Lets one test body cover both ways of making a vault. The tutorial uses the default template.
void create(Creation creation, const QString &destination)
{
    if (creation == Creation::empty) {
        createVault(destination, QDateTime::currentDateTimeUtc());
    } else {
        createTutorialVault(destination);
    }
}

} // namespace

class VaultCreationTest : public QObject {
    Q_OBJECT

private slots:
    void emptyVaultInNewFolders();
    void starterCardFailureKeepsTheFolders();
    void acceptsOnlyDSStore_data();
    void acceptsOnlyDSStore();
    void refusesUnsuitableDestinations_data();
    void refusesUnsuitableDestinations();
    void tutorialCopiesTheTemplate();
    void missingTemplateCreatesNothing();
    void copyStopsAtTheFirstClash();
    void bundledTemplateIsASoundVault();
};

void VaultCreationTest::emptyVaultInNewFolders()
{
    QTemporaryDir parent;
    const QString destination = parent.path() + "/not/yet/Vault";
    // A fixed UTC time makes the card's `created` text predictable.
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

    const UnplacedCard card = createVault(destination, now);

    // The digits in the file name do not come from `now`: the card is created in 2026, but the
    // name begins with 1900.
    const QString cardName = "cards/19000101000000--start-here-creating-your-first-root-card.md";
    QCOMPARE(card.fileURL, destination + "/" + cardName);
    QCOMPARE(card.title, QStringLiteral("Start here: creating your first root card"));
    QCOMPARE(card.created, QStringLiteral("2026-03-14T09:26:53Z"));
    // The hidden folder is made but left empty, and the starter card is the only file.
    QCOMPARE(tree(destination), (QStringList{".duduradiduza", "cards", cardName}));
}

void VaultCreationTest::starterCardFailureKeepsTheFolders()
{
    // A destination path so long that its folders can be made while the
    // starter card's path exceeds the system's limit on path length.
    QTemporaryDir parent;
    QString destination = parent.path();
    while (destination.size() < 3900)
        destination += "/" + QString(200, QLatin1Char('v'));
    // Brings the path to exactly 4060 characters. The state folder adds 14, giving 4074, which
    // fits the Linux limit of 4096 bytes. The starter card adds 66, "/cards/" and a name of 59,
    // giving 4126, which does not. The parts of 200 characters stay below the limit of 255 for a
    // single name.
    destination += "/" + QString(4060 - destination.size() - 1, QLatin1Char('w'));

    try {
        createVault(destination, QDateTime::currentDateTimeUtc());
        QFAIL("no error thrown");
    } catch (const FileError &) {
    }
    // The folders are not removed after the failure. This line also proves that cards exists,
    // without which the next check would say little.
    QCOMPARE(entries(destination), (QStringList{".duduradiduza", "cards"}));
    QVERIFY(entries(destination + "/cards").isEmpty());

    // What the failed attempt made keeps the folder from being used again.
    try {
        // The same path now fails earlier and with the other exception type: the emptiness check
        // runs before the card is written.
        createVault(destination, QDateTime::currentDateTimeUtc());
        QFAIL("no error thrown");
    } catch (const VaultCreationError &error) {
        QCOMPARE(error.errorCase(), VaultCreationError::Case::destinationIsNotEmpty);
    }
}

void VaultCreationTest::acceptsOnlyDSStore_data()
{
    QTest::addColumn<Creation>("creation");
    QTest::newRow("empty vault") << Creation::empty;
    QTest::newRow("tutorial vault") << Creation::tutorial;
}

void VaultCreationTest::acceptsOnlyDSStore()
{
    QFETCH(Creation, creation);
    QTemporaryDir destination;
    // The macOS Finder leaves this file in folders it has shown, so a folder holding nothing else
    // must count as empty.
    touch(destination.path() + "/.DS_Store");

    create(creation, destination.path());

    QVERIFY(QFile::exists(destination.path() + "/.DS_Store"));
    QVERIFY(QFileInfo(destination.path() + "/cards").isDir());
}

// Four cases for each of the two kinds of vault, eight rows in all. A `setup` ending in "/" makes
// a folder, otherwise a file; the expected message quotes only the last part of the destination
// path.
void VaultCreationTest::refusesUnsuitableDestinations_data()
{
    QTest::addColumn<Creation>("creation");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("description");

    const QString notEmpty = " is not empty. Choose or create an empty folder for a new vault.";
    for (const Creation creation : {Creation::empty, Creation::tutorial}) {
        const char *kind = creation == Creation::empty ? "empty" : "tutorial";
        QTest::addRow("%s: a file", kind) << creation << "Notes.txt" << "Notes.txt" << "\"Notes.txt\" is not a folder.";
        QTest::addRow("%s: holding a file", kind)
            << creation << "My Vault/notes.md" << "My Vault" << "\"My Vault\"" + notEmpty;
        // Hidden entries other than .DS_Store do make a folder count as not empty.
        QTest::addRow("%s: holding a hidden folder", kind)
            << creation << "Vault/.git/HEAD" << "Vault" << "\"Vault\"" + notEmpty;
        // A first attempt that failed after making "cards" leaves it behind.
        QTest::addRow("%s: left over from a failed attempt", kind)
            << creation << "Vault/cards/" << "Vault/" << "\"Vault\"" + notEmpty;
    }
}

void VaultCreationTest::refusesUnsuitableDestinations()
{
    QFETCH(Creation, creation);
    QFETCH(QString, setup);
    QFETCH(QString, destination);
    QFETCH(QString, description);

    QTemporaryDir parent;
    if (setup.endsWith('/'))
        QVERIFY(QDir().mkpath(parent.path() + "/" + setup));
    else
        touch(parent.path() + "/" + setup);
    // Taken from the parent, so the comparison at the end also notices anything made beside the
    // destination.
    const QStringList before = tree(parent.path());

    try {
        create(creation, parent.path() + "/" + destination);
        QFAIL("no error thrown");
    } catch (const VaultCreationError &error) {
        QCOMPARE(error.description(), description);
    }
    QCOMPARE(tree(parent.path()), before);
}

void VaultCreationTest::tutorialCopiesTheTemplate()
{
    const std::optional<QString> templateURL = tutorialVaultTemplateURL();
    // Ends the test here if there is no template, since `templateURL` is dereferenced below.
    QVERIFY(templateURL);
    QTemporaryDir parent;
    const QString destination = parent.path() + "/Duduradiduza Tutorial Vault";

    createTutorialVault(destination);

    QCOMPARE(entries(destination), entries(*templateURL));
    QVERIFY(QFile::exists(destination + "/.duduradiduza/workbench-state.json")); // hidden entries come along
    QCOMPARE(tree(destination), tree(*templateURL));
    // Lists files only, because folders have no content to compare; the comparison of both trees
    // has already covered them.
    QDirIterator it(destination, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile copy(path);
        QFile original(*templateURL + "/" + QDir(destination).relativeFilePath(path));
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
        // Copies of compiled-in files would otherwise be read-only.
        QVERIFY2(QFileInfo(path).permissions() & QFile::WriteOwner, qPrintable(path));
    }
}

void VaultCreationTest::missingTemplateCreatesNothing()
{
    QTemporaryDir parent;
    const QString destination = parent.path() + "/Vault";
    // Two ways to lack a template: no path at all, and a path where nothing exists. Both must end
    // in the same error.
    for (const std::optional<QString> &templateURL : {std::optional<QString>(), std::optional<QString>(parent.path() + "/none")}) {
        try {
            createTutorialVault(destination, templateURL);
            QFAIL("no error thrown");
        } catch (const VaultCreationError &error) {
            QCOMPARE(error, VaultCreationError(VaultCreationError::Case::tutorialTemplateMissing));
            QCOMPARE(error.description(), QStringLiteral("The bundled tutorial vault template is missing."));
        }
        // The template has to be checked before the destination is made. It also lets the second
        // round start from the same state as the first.
        QVERIFY(!QFileInfo::exists(destination));
    }
}

void VaultCreationTest::copyStopsAtTheFirstClash()
{
    QTemporaryDir templateDir;
    // The names fix the order of copying: "-" sorts before ".", and "." before "c". So -early.md
    // is copied, .DS_Store clashes, and cards is never reached.
    touch(templateDir.path() + "/-early.md");
    touch(templateDir.path() + "/.DS_Store");
    touch(templateDir.path() + "/cards/1.md");
    QTemporaryDir destination;
    // Passes the emptiness check, as in acceptsOnlyDSStore(), and so lets the copy begin and then
    // run into the same name from the template.
    touch(destination.path() + "/.DS_Store");

    try {
        createTutorialVault(destination.path(), templateDir.path());
        QFAIL("no error thrown");
    } catch (const FileError &error) {
        QCOMPARE(error.code(), FileError::Code::fileWriteFileExists);
    }
    // Entries listed before the clash were copied; none after it.
    QCOMPARE(entries(destination.path()), (QStringList{"-early.md", ".DS_Store"}));
}

void VaultCreationTest::bundledTemplateIsASoundVault()
{
    QTemporaryDir parent;
    const QString vault = parent.path() + "/Tutorial";
    createTutorialVault(vault);

    const CardDocumentScan scan = scanCardDocuments(vault);
    QVERIFY(scan.undecodableURLs.isEmpty());
    // These collect what the cards define, while `bodies` gathers the text that refers to them.
    // References are checked only after the loop, because a card may link to one that is read
    // later.
    QSet<QString> addresses;
    QSet<QString> uuids;
    QStringList titles;
    QString bodies;
    int inbox = 0;
    int literature = 0;
    for (const ParsedCardDocument &document : scan.documents) {
        const QString name = QFileInfo(document.fileURL).fileName();
        // The kinds are tried in turn, and a document that fits none of them fails the test. Only
        // cards of this first kind add to `addresses` and `uuids`, so links and pins must point to
        // one of these.
        if (const std::optional<ZettelCard> card = ZettelCard::fromDocument(document)) {
            QVERIFY2(card->folgezettel.conformance.kind == FolgezettelID::Conformance::Kind::valid, qPrintable(name));
            // Must come before the insert below, or every address would look like a duplicate.
            QVERIFY2(!addresses.contains(card->zettelID), qPrintable(name));
            QVERIFY2(name.startsWith(card->zettelID + "--"), qPrintable(name));
            QVERIFY2(card->uuid && !card->uuid->isEmpty(), qPrintable(name));
            addresses.insert(card->zettelID);
            uuids.insert(*card->uuid);
            titles.append(card->title);
        } else if (document.noteType == ZettelNoteType::inbox) {
            ++inbox;
        } else if (LiteratureNote::fromDocument(document)) {
            ++literature;
        } else {
            QFAIL(qPrintable("not a card of a known kind: " + name));
        }
        // The line break keeps the end of one body and the start of the next from forming a link
        // together.
        bodies += document.rawBody + "\n";
    }
    QVERIFY(addresses.size() >= 5);
    QCOMPARE(inbox, 1);
    QCOMPARE(literature, 1);
    // The starter card of an empty vault points to this card.
    QVERIFY(titles.contains("Keyboard shortcuts"));

    // The pinned card is one of them.
    const std::optional<WorkbenchStateStore::State> pins = loadWorkbenchState(vault);
    QVERIFY(pins && !pins->pinnedCardUUIDs.isEmpty());
    for (const QString &uuid : pins->pinnedCardUUIDs)
        QVERIFY2(uuids.contains(uuid), qPrintable(uuid));

    // Every card link and Index entry point names a card; every citation an entry.
    QString indexTexts;
    for (const QString &name : entries(vault + "/index")) {
        QFile file(vault + "/index/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.startsWith(":INDEX:\n"), qPrintable(name));
        indexTexts += text;
    }
    // Captures the target of "[[target]]" or "[[target|label]]". In "[[12 | Home]]" the lazy group
    // stops at "12" and leaves the space before the bar to `\s*`; a space at the front is removed
    // by trimmed().
    static const QRegularExpression link(QStringLiteral("\\[\\[([^\\]|]+?)\\s*(\\||\\]\\])"));
    int links = 0;
    for (auto it = link.globalMatch(bodies + indexTexts); it.hasNext(); ++links) {
        const QString target = it.next().captured(1).trimmed();
        QVERIFY2(addresses.contains(target), qPrintable("broken link " + target));
    }
    // Without this, a pattern that matched nothing would let the loop pass without checking a
    // single link.
    QVERIFY(links > 5);
    const BibTeXBibliography bibliography = loadBibliography(vault);
    // The key ends at a comma or the closing bracket, so "[@Key, p. 4]" yields "Key". It is then
    // looked up as "key", because the table is searched in lower case.
    static const QRegularExpression citation(QStringLiteral("\\[@([^\\],]+)"));
    for (auto it = citation.globalMatch(bodies); it.hasNext();) {
        const QString key = it.next().captured(1).trimmed().toLower();
        QVERIFY2(bibliography.entriesByKey.contains(key), qPrintable("missing citation key " + key));
    }
}

QTEST_GUILESS_MAIN(VaultCreationTest)
#include "tst_creation.moc"
