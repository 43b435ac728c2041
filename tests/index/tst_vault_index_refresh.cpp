#include "index/VaultIndexRefresh.h"
#include "model/CardDocumentScan.h"
#include "store/IndexEntryFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What a full load of the folder finds, built the same way as any index.
VaultIndex fullBuild(const QString &vault)
{
    const CardDocumentScan scan = scanCardDocuments(vault);
    VaultIndexSources sources;
    for (const ParsedCardDocument &document : scan.documents)
        appendCardsOfDocument(document, sources);
    sources.indexEntries = loadIndexEntries(vault);
    sources.sourceVaultURL = vault;
    sources.cardDocumentURLs = QSet<QString>(scan.cardURLs.cbegin(), scan.cardURLs.cend());
    return buildVaultIndex(std::move(sources));
}

template<typename T>
QList<T> sortedByFile(QList<T> list)
{
    std::sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.fileURL < b.fileURL; });
    return list;
}

// Every observable field except the search index (compared elsewhere by its
// answers) and the order of Index entries that share a title.
void compareIndexes(const VaultIndex &actual, const VaultIndex &expected)
{
    QCOMPARE(actual.cards(), expected.cards());
    QCOMPARE(actual.unplacedCards(), expected.unplacedCards());
    QCOMPARE(actual.literatureNotes(), expected.literatureNotes());
    QCOMPARE(actual.pendingLiteratureNotes(), expected.pendingLiteratureNotes());
    QCOMPARE(sortedByFile(actual.indexEntries()), sortedByFile(expected.indexEntries()));
    QCOMPARE(actual.cardsByID(), expected.cardsByID());
    QCOMPARE(actual.cardsByZettelID(), expected.cardsByZettelID());
    QCOMPARE(actual.cardsByUUID(), expected.cardsByUUID());
    QCOMPARE(actual.literatureNotesByUUID(), expected.literatureNotesByUUID());
    QCOMPARE(actual.pendingLiteratureNotesByUUID(), expected.pendingLiteratureNotesByUUID());
    QCOMPARE(actual.occupiedZettelIDs(), expected.occupiedZettelIDs());
    QCOMPARE(actual.cardDocumentURLs(), expected.cardDocumentURLs());
    QCOMPARE(actual.indexedCards(), expected.indexedCards());
    QCOMPARE(actual.indexedCardsByID(), expected.indexedCardsByID());
    QCOMPARE(actual.indexedCardsByZettelID(), expected.indexedCardsByZettelID());
    QCOMPARE(actual.sourceVaultURL(), expected.sourceVaultURL());
}

// A random card file: any kind, sometimes sharing an address or uuid with
// another, sometimes not valid UTF-8 or of no known type.
QByteArray randomCardText(QRandomGenerator &random)
{
    const int kind = random.bounded(8);
    if (kind == 7)
        return QByteArray("# Broken \xC3");
    const QString uuid = QStringLiteral("u%1").arg(random.bounded(6));
    const QString title = QStringLiteral("Title %1").arg(random.bounded(1000));
    QString drawer;
    switch (kind) {
    case 0:
    case 1:
    case 2:
        drawer = QStringLiteral(":type: zettel\n:zettel-id: %1a\n:uuid: %2\n").arg(random.bounded(5)).arg(uuid);
        if (random.bounded(4) == 0)
            drawer += QStringLiteral(":hub: true\n");
        break;
    case 3:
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
    return QStringLiteral(":ZETTEL:\n%1:title: %2\n:END:\n# %2\nBody [[%3a]] text.\n")
        .arg(drawer, title)
        .arg(random.bounded(5))
        .toUtf8();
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
};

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
    QDir().mkpath(vault + QStringLiteral("/cards/sub/deeper"));
    QDir().mkpath(vault + QStringLiteral("/cards/.hidden"));
    QDir().mkpath(vault + QStringLiteral("/index/sub"));
    QDir().mkpath(vault + QStringLiteral("/index/trash"));

    VaultIndex index = fullBuild(vault);
    for (int round = 0; round < 25; ++round) {
        QSet<QString> changed;
        const int changes = 1 + random.bounded(4);
        for (int c = 0; c < changes; ++c) {
            const bool entry = random.bounded(4) == 0;
            const QString path = vault + u'/' + (entry ? entryPaths[random.bounded(entryPaths.size())]
                                                       : cardPaths[random.bounded(cardPaths.size())]);
            const int action = random.bounded(5);
            if (action == 0) {
                QFile::remove(path);
            } else if (action == 1 && !entry) {
                // A rename: the old and the new name are both reported.
                const QString target = vault + u'/' + cardPaths[random.bounded(cardPaths.size())];
                if (target != path && QFile::exists(path)) {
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
        compareIndexes(*refreshed, fullBuild(vault));
        if (QTest::currentTestFailed())
            return;
        index = *refreshed;
    }
}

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
    for (const Case &c : cases)
        QVERIFY2(refreshIndexForChangedFiles(index, {c.url}, vault).has_value() != c.reload, c.name);

    // One reload ends the whole batch, whatever the other URLs were.
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/a.md"), vault}, vault).has_value());
    // A removed folder whose cards the index still holds.
    QVERIFY(QDir(vault + QStringLiteral("/cards/sub")).removeRecursively());
    QVERIFY(!refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/sub")}, vault).has_value());
    // An empty batch keeps the index as it is.
    QVERIFY(refreshIndexForChangedFiles(index, {}, vault) == index);

    // Without a "cards" folder the card files may lie anywhere in the vault.
    QTemporaryDir flat;
    writeFile(flat.path() + QStringLiteral("/a.md"), ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n# A\n");
    const VaultIndex flatIndex = fullBuild(flat.path());
    QCOMPARE(flatIndex.cards().size(), 1);
    QVERIFY(!refreshIndexForChangedFiles(flatIndex, {flat.path() + QStringLiteral("/a.md")}, flat.path()).has_value());
    QVERIFY(refreshIndexForChangedFiles(flatIndex, {flat.path() + QStringLiteral("/a.png")}, flat.path()).has_value());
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
    compareIndexes(*kept, index);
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
    const auto refreshed = refreshIndexForChangedFiles(index, {vault + QStringLiteral("/cards/./b.md")}, vault);
    QVERIFY(refreshed.has_value());
    QCOMPARE(refreshed->cards().size(), 2);
    compareIndexes(*refreshed, fullBuild(vault));
}

void VaultIndexRefreshTest::normalizedPaths()
{
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/var/x/../y.md")), QStringLiteral("/var/y.md"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/tmp/v/")), QStringLiteral("/tmp/v/"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/private/other")), QStringLiteral("/private/other"));
    QCOMPARE(normalizedFileURLPath(QStringLiteral("/v/Cards//A.md")), QStringLiteral("/v/Cards/A.md"));
}

QTEST_GUILESS_MAIN(VaultIndexRefreshTest)
#include "tst_vault_index_refresh.moc"
