/*
 * Checks how an argument list yields a vault path, and how a window registry builds and reuses
 * windows. The path check runs once per table row, with /home/u as the working directory. The
 * window check takes one registry through building, reuse, an unknown name and a rebuild, and its
 * order matters: the rebuild counts only after the first window is deleted.
 */
#include "app/LaunchVault.h"
#include "app/WindowRegistry.h"

#include <QMainWindow>
#include <QtTest>

using namespace sarvinel;

class LaunchVaultTest : public QObject {
    Q_OBJECT

private slots:
    void launchVault_data();
    void launchVault();
    void singleWindowsOpenOnce();
};

void LaunchVaultTest::launchVault_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // empty: no launch vault

    QTest::newRow("no option") << QStringList{"sarvinel"} << QString();
    QTest::newRow("absolute path") << QStringList{"sarvinel", "--vault", "/v/box"} << "/v/box";
    QTest::newRow("relative path against working directory")
        << QStringList{"sarvinel", "--vault", "box"} << "/home/u/box";
    // The tilde is an ordinary relative name here, so it is joined to /home/u just as "box" is.
    QTest::newRow("tilde is not expanded") << QStringList{"sarvinel", "--vault", "~/box"} << "/home/u/~/box";
    QTest::newRow("trailing slash dropped") << QStringList{"sarvinel", "--vault", "/v/box//"} << "/v/box";
    QTest::newRow("root stays root") << QStringList{"sarvinel", "--vault", "/"} << "/";
    QTest::newRow("option last") << QStringList{"sarvinel", "--vault"} << QString();
    QTest::newRow("first of two") << QStringList{"sarvinel", "--vault", "/a", "--vault", "/b"} << "/a";
    QTest::newRow("equals sign not recognised") << QStringList{"sarvinel", "--vault=/a"} << QString();
    QTest::newRow("capitals not recognised") << QStringList{"sarvinel", "--VAULT", "/a"} << QString();
    QTest::newRow("program name is not an option") << QStringList{"--vault", "/a"} << QString();
}

void LaunchVaultTest::launchVault()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const std::optional<QString> vault = launchVaultURL(arguments, QStringLiteral("/home/u"));
    // Folds a missing vault into an empty string, so a row expecting one would also pass on an
    // empty path.
    QCOMPARE(vault.value_or(QString()), expected);
}

void LaunchVaultTest::singleWindowsOpenOnce()
{
    WindowRegistry registry;
    int built = 0;
    registry.registerWindow(QStringLiteral("vault-map"), [&built] {
        ++built;
        return new QMainWindow;
    });
    QWidget *first = registry.openWindow(QStringLiteral("vault-map"));
    QWidget *second = registry.openWindow(QStringLiteral("vault-map"));
    QVERIFY(first);
    QCOMPARE(first, second);
    QCOMPARE(built, 1);
    QVERIFY(first->isVisible());
    // The builder sets no name, so this one must come from the registry.
    QCOMPARE(first->objectName(), QStringLiteral("vault-map"));
    QCOMPARE(registry.openWindow(QStringLiteral("unknown")), nullptr);
    delete first;
    // A destroyed window is built anew on the next request.
    registry.openWindow(QStringLiteral("vault-map"));
    QCOMPARE(built, 2);
    // The rebuilt window's pointer was not kept, so it is looked up again to be freed.
    delete registry.existingWindow(QStringLiteral("vault-map"));
}

QTEST_MAIN(LaunchVaultTest)
#include "tst_launch_vault.moc"
