/*
 * Covers what is needed to open or reload a vault: counting the folder, loading the index into a
 * snapshot, telling the latest reload request from older ones, choosing the first card to show,
 * and remembering the folder in the settings. makeVaultStatus reads the disk, while
 * loadVaultProjectionSnapshot joins such a status with the index and turns a failed load into an
 * error text. The settings test relies on initTestCase, which runs first and selects a store of
 * its own. Small text and lookup helpers come at the end.
 */
#include "vault/CardOperationError.h"
#include "vault/VaultSession.h"
#include "index/VaultIndexLoading.h"
#include "platform/FileError.h"
#include "support/FaultyFileCoordinator.h"
#include "support/TestCards.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

void writeFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestVaultSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the standard paths away from the user's own, and the two names select
        // the store a default QSettings uses, so the user's remembered vault stays untouched.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("SarvinelTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_vault_session"));
    }

    void statusCountsTheFolder()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/cards/a.md"));
        writeFile(vault + QStringLiteral("/cards/b.MD"));
        writeFile(vault + QStringLiteral("/cards/sub/c.md"));
        writeFile(vault + QStringLiteral("/cards/trash/d.md"));
        writeFile(vault + QStringLiteral("/cards/.hidden.md"));
        writeFile(vault + QStringLiteral("/cards/x.txt"));
        QDir().mkpath(vault + QStringLiteral("/cards/folder.md"));
        QDir().mkpath(vault + QStringLiteral("/index"));
        QDir().mkpath(vault + QStringLiteral("/.duduradiduza"));
        writeFile(vault + QStringLiteral("/.DS_Store"));
        writeFile(vault + QStringLiteral("/README.md"));
        QVERIFY(QFile::link(vault + QStringLiteral("/README.md"), vault + QStringLiteral("/link")));

        // The folder is read from the first path, while the second is what the status reports as
        // its url.
        const VaultStatus status = makeVaultStatus(vault, QStringLiteral("/shown/vault"));
        QCOMPARE(status.url, std::optional<QString>(QStringLiteral("/shown/vault")));
        QVERIFY(status.isReadable);
        QVERIFY(status.hasCardsDirectory);
        // The extension alone decides, the trash folder included.
        QCOMPARE(status.markdownFileCount, 5);
        QCOMPARE(status.topLevelDirectoryCount, 2);
        // README.md is the one file. The hidden .DS_Store and the symbolic link are left out.
        QCOMPARE(status.topLevelFileCount, 1);
        QCOMPARE(makeVaultStatus(vault, vault, 12).markdownFileCount, 12);
    }

    void statusWithoutCardsFolderCountsTheWholeVault()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/index/term.md"));
        writeFile(vault + QStringLiteral("/trash/old.md"));
        // A plain file named cards is no cards folder, so the count covers the whole vault:
        // term.md and old.md make 2.
        writeFile(vault + QStringLiteral("/cards"));
        const VaultStatus status = makeVaultStatus(vault, vault);
        QVERIFY(!status.hasCardsDirectory);
        QCOMPARE(status.markdownFileCount, 2);

        const VaultStatus missing = makeVaultStatus(vault + QStringLiteral("/absent"), vault);
        QVERIFY(!missing.isReadable);
        QCOMPARE(missing.markdownFileCount, 0);
        // A vault that cannot be read still counts as chosen, unlike the empty status.
        QVERIFY(missing.hasVault());
        QVERIFY(!VaultStatus::empty().hasVault());
    }

    // The loaded status counts the index's card documents, not the disk.
    void snapshotTakesTheCountFromTheIndex()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/cards/1--one.md"),
            ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:END:\n\nOne.\n");
        writeFile(vault + QStringLiteral("/cards/trash/old.md"));
        const VaultProjectionSnapshot snapshot = loadVaultProjectionSnapshot(vault);
        QCOMPARE(snapshot.index.cards().size(), 1);
        QCOMPARE(snapshot.status.markdownFileCount, 1);
        // The disk count also takes trash/old.md, which the index leaves out; hence 2 here against
        // 1 in the snapshot.
        QCOMPARE(makeVaultStatus(vault, vault).markdownFileCount, 2);
        QCOMPARE(snapshot.status.url, std::optional<QString>(vault));
        QCOMPARE(snapshot.loadError, std::nullopt);
    }

    // A vault that could not be read says so instead of looking empty.
    void failedLoadCarriesItsError()
    {
        QTemporaryDir dir;
        const QString vault = dir.path();
        writeFile(vault + QStringLiteral("/cards/1--one.md"),
            ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:END:\n\nOne.\n");
        FaultyFileCoordinator coordinator(FaultyFileCoordinator::Fault::failWithoutAccess);
        const ScopedFileCoordinator scope(coordinator);

        const VaultProjectionSnapshot snapshot = loadVaultProjectionSnapshot(vault);
        QCOMPARE(snapshot.loadError, std::optional<QString>(QStringLiteral("The file couldn\u2019t be locked.")));
        QCOMPARE(snapshot.status.url, std::optional<QString>(vault));
        // With no cards in the index, this 1 comes from the files on disk.
        QCOMPARE(snapshot.status.markdownFileCount, 1);
        QVERIFY(snapshot.index.cards().isEmpty());
        // The direct load throws what the snapshot turns into loadError, so its callers must catch
        // it.
        QVERIFY_THROWS_EXCEPTION(FileError, loadWorkingVaultIndex(vault));
    }

    void onlyTheLatestRequestIsCurrent()
    {
        VaultReloadGeneration generation;
        // Before the first request no id is current, and a null id is no exception.
        QVERIFY(!generation.isCurrentReloadRequest(QUuid()));
        QVERIFY(!generation.isCurrentReloadRequest(QUuid::createUuid()));
        const QUuid first = generation.beginRequest();
        QVERIFY(generation.isCurrentReloadRequest(first));
        // A newer request outdates the earlier one at once, so a slow reload that finishes late
        // can be recognised and dropped.
        const QUuid second = generation.beginRequest();
        QVERIFY(!generation.isCurrentReloadRequest(first));
        QVERIFY(generation.isCurrentReloadRequest(second));
    }

    void preferredInitialCardSkipsLegacyAndInvalidAddresses()
    {
        QCOMPARE(preferredInitialCardID({}), std::nullopt);
        const ZettelCard legacy = placedCard(QStringLiteral("1a0"));
        const ZettelCard invalid = placedCard(QStringLiteral("?x"));
        QCOMPARE(legacy.folgezettel.conformance.kind, FolgezettelID::Conformance::Kind::legacy);
        QCOMPARE(invalid.folgezettel.conformance.kind, FolgezettelID::Conformance::Kind::invalid);
        const ZettelCard valid = placedCard(QStringLiteral("2a"));
        QCOMPARE(preferredInitialCardID({legacy, valid, placedCard(QStringLiteral("3"))}), std::optional(valid.id));
        // With no valid address in the list, its first card is taken, here the invalid one.
        QCOMPARE(preferredInitialCardID({invalid, legacy}), std::optional(invalid.id));
    }

    void remembersTheVaultFolder()
    {
        QTemporaryDir dir;
        const QString key = QLatin1String(rememberedVaultSettingsKey);
        // Settings outlive the process, so a value left by an earlier run is cleared first.
        QSettings().remove(key);
        QCOMPARE(restoreRememberedVault(), std::nullopt);
        QVERIFY(!QSettings().contains(key));

        rememberVaultFolder(dir.path());
        QCOMPARE(restoreRememberedVault(), std::optional(dir.path()));

        // A value that is not data is ignored and kept.
        QSettings().setValue(key, dir.path());
        QCOMPARE(restoreRememberedVault(), std::nullopt);
        QVERIFY(QSettings().contains(key));

        // Data that no longer names a folder is removed.
        rememberVaultFolder(dir.path() + QStringLiteral("/gone"));
        QCOMPARE(restoreRememberedVault(), std::nullopt);
        QVERIFY(!QSettings().contains(key));
    }

    void identifierComponents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        // Slash, space and dot each become one hyphen; the existing double hyphen and the Ü stay.
        QTest::newRow("path") << QStringLiteral("cards/4a1--Über Zettel.md") << "card"
                              << QStringLiteral("cards-4a1--Über-Zettel-md");
        // The combining mark belongs to the U before it. Judged by itself the mark is no letter
        // and would become a hyphen.
        QTest::newRow("decomposed letter is one character")
            << QStringLiteral("U\u0308x y") << "card" << QStringLiteral("U\u0308x-y");
        // A fraction, a Roman numeral and an Arabic-Indic digit are numbers in Unicode, though the
        // first two are no decimal digits.
        QTest::newRow("numbers of any kind") << QStringLiteral("½Ⅻ٣") << "card" << QStringLiteral("½Ⅻ٣");
        QTest::newRow("empty") << QString() << "note" << QStringLiteral("note");
        // The fallback is for empty text. Three separators are not empty and become three hyphens.
        QTest::newRow("only separators") << QStringLiteral("///") << "note" << QStringLiteral("---");
    }

    void identifierComponents()
    {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QCOMPARE(accessibilityIdentifierComponent(text, fallback), expected);
    }

    void vaultHelpers()
    {
        const ZettelCard first = placedCard(QStringLiteral("4a"), QStringLiteral("First"));
        const ZettelCard second =
            placedCard(QStringLiteral("4A"), QStringLiteral("Second"), {}, std::nullopt, QStringLiteral("4A--b.md"));
        // Both addresses lowercase to 4a, and the first card in the list keeps the key.
        const QHash<QString, ZettelCard> table = cardsByLowercasedZettelID({first, second});
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.value(QStringLiteral("4a")), first);
        QVERIFY(cardsByLowercasedZettelID({}).isEmpty());

        QTemporaryDir dir;
        QVERIFY(fileExistsAtURL(dir.path()));
        QVERIFY(!fileExistsAtURL(dir.path() + QStringLiteral("/missing.md")));

        const CardOperationError a = CardOperationError::make(QStringLiteral("Card Error"), QStringLiteral("x"));
        const CardOperationError b = CardOperationError::make(QStringLiteral("Card Error"), QStringLiteral("x"));
        // Two errors with the same title and message remain distinct, because equality takes the
        // id into account.
        QVERIFY(a.id != b.id);
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(TestVaultSession)
#include "tst_vault_session.moc"
