/*
 * Tests DrawerMetadata against QMap as the model of correct behaviour: both receive the same
 * random operations and must then agree on entries, order, size and lookups. A second test checks
 * equality and the independence of copies with fixed entries. The entriesOf overloads turn either
 * container into a plain list of pairs, so that one comparison covers keys, values and order.
 */
#include "model/DrawerMetadata.h"

#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

using namespace sarvinel;

namespace {

// Follows the container's own iteration order and does not sort, so that a wrong order shows up as
// a difference.
QList<std::pair<QString, QString>> entriesOf(const DrawerMetadata &metadata)
{
    QList<std::pair<QString, QString>> entries;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

QList<std::pair<QString, QString>> entriesOf(const QMap<QString, QString> &map)
{
    QList<std::pair<QString, QString>> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

} // namespace

class DrawerMetadataTest : public QObject {
    Q_OBJECT

private slots:
    // Random inserts, replacements and removals over keys that differ in
    // case, accents and surrogates give what a map of the same keys gives:
    // the same entries in the same order, the same answers to lookups.
    void behavesAsAMapOfItsKeys()
    {
        // The two forms of é look alike but are different keys, as no normalization takes place.
        // U+1F600 is stored as surrogates starting with D83D and so sorts before U+FFFD, although
        // its code point is higher. The null string is a key like the others.
        const QStringList keys{QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("type"),
            QStringLiteral("zettel-id"), QStringLiteral("title"), QStringLiteral("é"), QStringLiteral("e\u0301"),
            QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD"), QString(), QStringLiteral("updated")};
        // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
        QRandomGenerator random(42);
        for (int round = 0; round < 200; ++round) {
            DrawerMetadata metadata;
            QMap<QString, QString> expected;
            // Twelve steps over eleven keys make replacements and removals of missing keys common.
            for (int step = 0; step < 12; ++step) {
                const QString key = keys.at(random.bounded(keys.size()));
                if (random.bounded(4) == 0) {
                    // The return values are compared too: QMap gives the number of entries
                    // removed, so 0 for a missing key.
                    QCOMPARE(metadata.remove(key), expected.remove(key));
                } else {
                    const QString value = QString::number(random.bounded(5));
                    metadata.insert(key, value);
                    expected.insert(key, value);
                }
            }
            QCOMPARE(entriesOf(metadata), entriesOf(expected));
            QCOMPARE(metadata.size(), expected.size());
            QCOMPARE(metadata.keys(), expected.keys());
            for (const QString &key : keys) {
                QCOMPARE(metadata.contains(key), expected.contains(key));
                // Stored values are "0" to "4", so "absent" can only be the default and a missing
                // key cannot pass for a stored one.
                QCOMPARE(metadata.value(key, QStringLiteral("absent")), expected.value(key, QStringLiteral("absent")));
                QCOMPARE(metadata.constFind(key) == metadata.cend(), !expected.contains(key));
            }
        }
    }

    void copiesAreEqualUntilOneChanges()
    {
        DrawerMetadata first{{QStringLiteral("type"), QStringLiteral("zettel")}, {QStringLiteral("id"), QStringLiteral("7")}};
        // Equal whatever order the entries were given in: the list is kept sorted.
        const DrawerMetadata reordered{{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("type"), QStringLiteral("zettel")}};
        QCOMPARE(reordered, first);
        DrawerMetadata second = first;
        // Replacing a value in the copy must leave the source alone, even if the two share storage
        // until then.
        second.insert(QStringLiteral("id"), QStringLiteral("8"));
        QVERIFY(second != first);
        QCOMPARE(first.value(QStringLiteral("id")), QStringLiteral("7"));
        QCOMPARE(first.constFind(QStringLiteral("type")).key(), QStringLiteral("type"));
    }
};

QTEST_GUILESS_MAIN(DrawerMetadataTest)
#include "tst_drawer_metadata.moc"
