/*
 * Checks how card metadata becomes the labelled rows of a drawer: which rows each kind of note
 * shows, in what order, which are protected, and how keys and values are worded. Drawer lines are
 * wrapped in a small card text, read by a fromDocument factory, and the resulting rows are
 * flattened to one string, so a whole drawer compares at once. The table tests call the value and
 * label functions directly, without a card.
 */
#include "model/MetadataDrawerRow.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;

namespace {

ParsedCardDocument document(const QString &drawer)
{
    return ParsedCardDocument::fromText(":ZETTEL:\n" + drawer + "\n:END:\n\n# T\n\nBody",
                                        QStringLiteral("/v/cards/card.md"));
}

// "label=value" per row, "*" after a protected label.
QString dump(const QList<MetadataDrawerRow> &rows)
{
    QStringList parts;
    for (const MetadataDrawerRow &row : rows)
        parts.append(row.label + (row.isProtected ? "*" : "") + "=" + row.value);
    return parts.join(u'|');
}

} // namespace

class MetadataDrawerRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and data row, so the expected texts must hold
    // under US English too; cleanup then sets the C locale.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void rowsPerKind();
    void displayValues_data();
    void displayValues();
    void keyLabels_data();
    void keyLabels();
};

void MetadataDrawerRowsTest::rowsPerKind()
{
    const auto placed = ZettelCard::fromDocument(
        document(":id: U\n:type: zettel\n:zettel-id: 4a\n:title: T\n:hub: yes"));
    // The drawer also has id, title and hub, yet none of them gives a row for a placed card.
    QVERIFY(placed);
    QCOMPARE(dump(metadataDrawerRows(*placed)), QStringLiteral("ID*=4a|Type=Zettel"));

    // Fixed rows in table order, then the rest sorted with numbers by value.
    const auto full = ZettelCard::fromDocument(document(
        ":item10: ten\n:type: zettel\n:TYPE: upper\n:zettel-id: 4a\n:created: 2026-01-02T10:11:12Z\n"
        ":tags: a, b\n:item2: two\n:source-status: x"));
    // TYPE is another key than type, so it lands among the sorted rest and keeps its capitals,
    // while type fills the fixed row.
    QCOMPARE(dump(metadataDrawerRows(*full)),
             QStringLiteral("ID*=4a|Created=2026-01-02 10:11|Type=Zettel|Tags=a, b|Item2=two|Item10=ten|"
                            "Source Status=x|TYPE=upper"));

    // Title and hub do show here, and no row is protected.
    const UnplacedCard inbox = UnplacedCard::fromDocument(
        document(":id: U\n:type: inbox\n:title: Idea\n:updated: 2026-01-02T10:11:12Z\n:hub: no"));
    QCOMPARE(dump(metadataDrawerRows(inbox)), QStringLiteral("Title=Idea|Type=Inbox|Updated=2026-01-02 10:11|Hub=no"));

    const auto lit = LiteratureNote::fromDocument(
        document(":id: U\n:type: lit\n:citekey: doe2020\n:hub: yes\n:zettel-id: 3\n:pages: 12"));
    QVERIFY(lit);
    QCOMPARE(dump(metadataDrawerRows(*lit)), QStringLiteral("Type*=Lit|Citekey*=doe2020|Pages=12"));

    const auto pending = PendingLiteratureNote::fromDocument(
        document(":type: lit-pending\n:citekey: c\n:url: https://x.org\n:arxiv-id: 1234.5678\n"
                 ":pending-source-id: S1\n:doi: 10.1/x\n:source-status: pending-bibliography"),
        std::nullopt);
    QVERIFY(pending);
    // Row order is independent of drawer order: doi is written after url but shown before it. DOI
    // and arXiv ID have their own labels, as capitalising arxiv-id would give Arxiv Id.
    QCOMPARE(dump(metadataDrawerRows(*pending)),
             QStringLiteral("Type*=Pending Literature|Pending Source ID*=S1|Source Status*=pending-bibliography|"
                            "DOI=10.1/x|arXiv ID=1234.5678|URL=https://x.org"));
}

void MetadataDrawerRowsTest::displayValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("type in capitals with blanks") << "type" << "  LIT-PENDING " << "Pending Literature";
    QTest::newRow("unknown type as stored") << "type" << " Note " << " Note ";
    QTest::newRow("canonical stamp") << "created" << "2026-01-02T10:11:12Z" << "2026-01-02 10:11";
    // Blanks are trimmed first; the remaining 15 characters are one short of a date with hour and
    // minute, so the T stays.
    QTest::newRow("short stamp whole") << "updated" << " 2026-01-02T10:1 " << "2026-01-02T10:1";
    QTest::newRow("every T replaced") << "updated" << "TTTTTTTTTTTTTTTTTT" << "                ";
    QTest::newRow("other key as stored") << "title" << " Padded " << " Padded ";
}

void MetadataDrawerRowsTest::displayValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(metadataDrawerDisplayValue(value, key), shown);
}

void MetadataDrawerRowsTest::keyLabels_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");

    QTest::newRow("two words") << "source-status" << "Source Status";
    QTest::newRow("inner case kept") << "reading-iPad" << "Reading IPad";
    QTest::newRow("digits stay") << "2nd-pass" << "2nd Pass";
    QTest::newRow("doubled, leading and trailing hyphens") << "-a--b-" << "A B";
    QTest::newRow("hyphens only") << "---" << "";
    // Upper-casing the sharp s gives two letters, so the first letter cannot be raised as a single
    // character.
    QTest::newRow("expanding upper case") << "\u00DFeta" << "SSeta";
}

void MetadataDrawerRowsTest::keyLabels()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(metadataKeyLabel(key), label);
}

QTEST_GUILESS_MAIN(MetadataDrawerRowsTest)
#include "tst_metadata_drawer_rows.moc"
