/*
 * Pins down how path strings are split, shortened and joined. nameParts runs once for each row of
 * its table and puts the same path through three functions, so their answers have to agree with
 * each other. folders covers the parent folder, the joining of a component and the tidying of a
 * path.
 */
#include "platform/PathNames.h"

#include <QtTest>

using namespace sarvinel;

class PathNamesTest : public QObject {
    Q_OBJECT

private slots:
    void nameParts_data();
    void nameParts();
    void folders();
};

void PathNamesTest::nameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("withoutExtension");

    QTest::newRow("plain") << "/v/images/photo.png" << "photo.png" << "png" << "/v/images/photo";
    QTest::newRow("two dots") << "/v/a.tar.gz" << "a.tar.gz" << "gz" << "/v/a.tar";
    // QFileInfo would call "bashrc" the suffix of a hidden file.
    QTest::newRow("leading dot") << "/v/.bashrc" << ".bashrc" << "" << "/v/.bashrc";
    // With nothing after the dot there is no extension to remove, so the dot itself stays.
    QTest::newRow("trailing dot") << "/v/photo." << "photo." << "" << "/v/photo.";
    QTest::newRow("no extension") << "/v/README" << "README" << "" << "/v/README";
    // A dot before the last slash belongs to a folder and starts no extension.
    QTest::newRow("dot in folder only") << "/v.d/README" << "README" << "" << "/v.d/README";
    // The closing slash goes even though there is no extension to take off.
    QTest::newRow("trailing slash") << "/v/cards/" << "cards" << "" << "/v/cards";
    QTest::newRow("root") << "/" << "/" << "" << "/";
    QTest::newRow("bare name") << "photo 2.JPG" << "photo 2.JPG" << "JPG" << "photo 2";
}

void PathNamesTest::nameParts()
{
    QFETCH(QString, path);
    QFETCH(QString, last);
    QFETCH(QString, extension);
    QFETCH(QString, withoutExtension);
    QCOMPARE(lastPathComponent(path), last);
    QCOMPARE(pathExtension(path), extension);
    QCOMPARE(deletingPathExtension(path), withoutExtension);
}

void PathNamesTest::folders()
{
    QCOMPARE(deletingLastPathComponent(u"/v/cards/a.md"), QStringLiteral("/v/cards"));
    QCOMPARE(deletingLastPathComponent(u"/a"), QStringLiteral("/"));
    // The root is its own parent, so a walk upwards has to stop when the path no longer changes.
    QCOMPARE(deletingLastPathComponent(u"/"), QStringLiteral("/"));
    QCOMPARE(appendingPathComponent(u"/", u"a"), QStringLiteral("/a"));
    QCOMPARE(appendingPathComponent(u"/v", u"images"), QStringLiteral("/v/images"));
    // The ".." takes "cards" away with it, and the doubled slash becomes one.
    QCOMPARE(standardizedPath(u"/v/cards/../images//a.png"), QStringLiteral("/v/images/a.png"));
}

QTEST_GUILESS_MAIN(PathNamesTest)
#include "tst_path_names.moc"
