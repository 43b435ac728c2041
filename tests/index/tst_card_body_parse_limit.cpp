// A card body beyond the parse limit is not parsed: the card is still
// listed, one diagnostic names the limit in place of its reference
// findings, and its file keeps its bytes. A body at the limit is parsed as
// before. The full load and the refresh of the changed file agree. The
// limit is made small here so that the cards stay small.

#include "index/VaultIndexLoading.h"
#include "index/VaultIndexRefresh.h"
#include "model/CardBodyParseLimit.h"
#include "support/TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

constexpr qsizetype testLimit = 100;

// A body that links to a card no one has and cites a key, filled with
// `filler` up to `bytes` bytes of UTF-8. The filler's bytes must divide
// what is left.
QString bodyOfBytes(qsizetype bytes, const QString &filler)
{
    QString body = QStringLiteral("See [[9z]] and [@key]. ");
    const qsizetype fillerBytes = filler.toUtf8().size();
    const qsizetype left = bytes - body.toUtf8().size();
    Q_ASSERT(left >= 0 && left % fillerBytes == 0);
    body += filler.repeated(left / fillerBytes);
    return body;
}

// What the index knows of the card file named `fileName`: whether it is
// listed, its references, and the messages of its diagnostics.
QStringList cardFindings(const VaultIndex &index, const QString &fileName)
{
    QStringList findings;
    const auto describe = [&](const auto &card) {
        findings.append(QStringLiteral("listed \"%1\"").arg(card.title));
        findings.append(QStringLiteral("links %1, citations %2")
                            .arg(card.references.cardLinks.size())
                            .arg(card.references.citationReferences.size()));
    };
    for (const ZettelCard &card : index.cards()) {
        if (card.fileURL.endsWith(fileName))
            describe(card);
    }
    for (const UnplacedCard &card : index.unplacedCards()) {
        if (card.fileURL.endsWith(fileName))
            describe(card);
    }
    for (const VaultIndexDiagnostic &diagnostic : index.diagnostics()) {
        if (diagnostic.fileURL.endsWith(fileName))
            findings.append(diagnostic.message);
    }
    return findings;
}

QStringList parsedFindings(const QString &title)
{
    return {QStringLiteral("listed \"%1\"").arg(title), QStringLiteral("links 1, citations 1"),
        QStringLiteral("Card link target not found: 9z")};
}

QStringList unparsedFindings(const QString &title)
{
    return {QStringLiteral("listed \"%1\"").arg(title), QStringLiteral("links 0, citations 0"),
        QStringLiteral("Card body is larger than 100 bytes and was not read for card links, citations or local "
                       "artifacts. The file was left unchanged.")};
}

QByteArray inboxCardFileText(const QString &body)
{
    return (QStringLiteral(":ZETTEL:\n:id: INBOX-1\n:type: inbox\n:title: Pasted\n:END:\n\n") + body).toUtf8();
}

} // namespace

class CardBodyParseLimitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void bodiesAroundTheLimit_data();
    void bodiesAroundTheLimit();
};

void CardBodyParseLimitTest::bodiesAroundTheLimit_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("parsed");
    // The limit counts bytes of UTF-8, whichever way the body was read:
    // from the file's bytes by the load, from the text by the refresh.
    QTest::newRow("at the limit") << bodyOfBytes(testLimit, QStringLiteral("x")) << true;
    QTest::newRow("one byte over") << bodyOfBytes(testLimit + 1, QStringLiteral("x")) << false;
    QTest::newRow("under in UTF-16 units, over in bytes")
        << bodyOfBytes(testLimit + 1, QStringLiteral("\u00e9x")) << false;
    QTest::newRow("four-byte characters at the limit")
        << bodyOfBytes(testLimit - 1, QStringLiteral("\U0001F600")) + u'x' << true;
}

void CardBodyParseLimitTest::bodiesAroundTheLimit()
{
    QFETCH(QString, body);
    QFETCH(bool, parsed);
    const ScopedCardBodyParseLimit limit(testLimit);

    QTemporaryDir dir;
    const QString vault = dir.path();
    const QString placedPath = vault + QStringLiteral("/cards/1--big.md");
    const QString inboxPath = vault + QStringLiteral("/cards/inbox/pasted.md");
    const QByteArray placedBytes = placedCardFileText(QStringLiteral("1"), QStringLiteral("Big"), body);
    const QByteArray inboxBytes = inboxCardFileText(body);
    const auto expected = [&](const QString &title) { return parsed ? parsedFindings(title) : unparsedFindings(title); };

    // The full load.
    write(placedPath, placedBytes);
    write(inboxPath, inboxBytes);
    const VaultIndex loaded = loadVaultIndex(vault, vault);
    QCOMPARE(loaded.cards().size(), 1);
    QCOMPARE(loaded.cards().first().body, body);
    QCOMPARE(cardFindings(loaded, QStringLiteral("1--big.md")), expected(QStringLiteral("Big")));
    QCOMPARE(cardFindings(loaded, QStringLiteral("pasted.md")), expected(QStringLiteral("Pasted")));

    // The refresh of the files, changed from a small body to this one.
    write(placedPath, placedCardFileText(QStringLiteral("1"), QStringLiteral("Big"), QStringLiteral("Small.")));
    write(inboxPath, inboxCardFileText(QStringLiteral("Small.")));
    const VaultIndex small = loadVaultIndex(vault, vault);
    QCOMPARE(cardFindings(small, QStringLiteral("1--big.md")).value(1), QStringLiteral("links 0, citations 0"));
    write(placedPath, placedBytes);
    write(inboxPath, inboxBytes);
    const std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(small, {placedPath, inboxPath}, vault);
    QVERIFY(refreshed);
    QCOMPARE(cardFindings(*refreshed, QStringLiteral("1--big.md")), expected(QStringLiteral("Big")));
    QCOMPARE(cardFindings(*refreshed, QStringLiteral("pasted.md")), expected(QStringLiteral("Pasted")));

    // Neither read wrote to the files.
    QCOMPARE(contents(placedPath), placedBytes);
    QCOMPARE(contents(inboxPath), inboxBytes);
}

QTEST_GUILESS_MAIN(CardBodyParseLimitTest)
#include "tst_card_body_parse_limit.moc"
