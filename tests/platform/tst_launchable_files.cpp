/*
 * Checks that a local file counts as launchable by what it contains, not by its name or executable
 * bit, and that maySafelyOpen gives the opposite answer for such a file. The table supplies one
 * file per row; web addresses, missing files and folders are tested apart.
 */
#include "platform/LaunchableFiles.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class LaunchableFilesTest : public QObject {
    Q_OBJECT

private slots:
    void judgedByContent_data();
    void judgedByContent();
    void addresses();
};

void LaunchableFilesTest::judgedByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executableBit");
    QTest::addColumn<bool>("launchable");
    QTest::newRow("desktop entry") << "open.desktop" << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n")
                                   << false << true;
    QTest::newRow("shell script under a document's name") << "paper.pdf" << QByteArray("#!/bin/sh\nrm -rf ~\n")
                                                          << false << true;
    QTest::newRow("python script") << "notes" << QByteArray("#!/usr/bin/env python3\nprint(1)\n") << true << true;
    // The literal is split after 7f because the E that follows is a hex digit and would join the
    // escape. The length of 18 is given because the zero bytes would otherwise end the string
    // early.
    QTest::newRow("program") << "tool" << QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00", 18)
                             << true << true;
    // The counterpart of the script named paper.pdf: the bit is set, but the content is a
    // document, so the answer is no.
    QTest::newRow("document with the executable bit") << "paper.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\n") << true
                                                      << false;
    QTest::newRow("plain text") << "notes.txt" << QByteArray("Just notes.\n") << false << false;
}

void LaunchableFilesTest::judgedByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executableBit);
    QFETCH(bool, launchable);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    write(path, content);
    if (executableBit)
        QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::ExeOwner);
    QCOMPARE(isLaunchableFile(path), launchable);
    QCOMPARE(maySafelyOpen(QUrl::fromLocalFile(path)), !launchable);
}

void LaunchableFilesTest::addresses()
{
    QVERIFY(maySafelyOpen(QUrl(QStringLiteral("https://example.org/run.desktop"))));
    // With no file there is no content to judge, so the .desktop ending alone does not block the
    // address.
    QVERIFY(maySafelyOpen(QUrl::fromLocalFile(QStringLiteral("/no/such/file.desktop"))));
    QTemporaryDir dir;
    // Folders normally carry executable bits as well, yet must not count as programs.
    QVERIFY(!isLaunchableFile(dir.path()));
}

QTEST_GUILESS_MAIN(LaunchableFilesTest)
#include "tst_launchable_files.moc"
