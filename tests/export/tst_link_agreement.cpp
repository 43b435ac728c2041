// The exports write a body's card links, citations, links and images where
// the body parser found them, and nowhere else: the same text inside a code
// span, in a replacement written earlier or in a longer reference stays as
// the card holds it.

#include "export/PhysicalExportRendering.h"
#include "export/WritingAssemblyExportOutline.h"
#include "export/WritingAssemblyMarkdownBundle.h"

#include "model/CardBodyParseLimit.h"
#include "model/ZettelMarkdownProfile.h"

#include "ExportTesting.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

class LinkAgreementTest : public QObject {
    Q_OBJECT

private slots:
    void physicalPrint_data();
    void physicalPrint();
    void markdownBundleBody_data();
    void markdownBundleBody();
    void bodyBeyondTheParseLimitIsWrittenAsItIs();
};

namespace {

// Card 4a is titled "Loops"; the title of card 5 reads like a citation and
// that of card 6 like a link to the picture.
VaultIndexSources linkedCards()
{
    VaultIndexSources sources;
    sources.placedCards = {placedCard(QStringLiteral("4a"), QStringLiteral("Loops")),
                           placedCard(QStringLiteral("5"), QStringLiteral("On [@smith]")),
                           placedCard(QStringLiteral("6"), QStringLiteral("[t](fig.png)"))};
    const QString file = QStringLiteral("/vault/refs.bib");
    const BibTeXEntry smith{QStringLiteral("book"), QStringLiteral("smith"),
                            {{QStringLiteral("author"), QStringLiteral("Smith")},
                             {QStringLiteral("year"), QStringLiteral("2020")}},
                            file};
    sources.bibliography = BibTeXBibliography(file, {{QStringLiteral("smith"), smith}});
    return sources;
}

// Bodies that every export already wrote as the parser reads them, with the
// printed text and the bundle's body.
struct AgreedBody {
    const char *name;
    QString body;
    QString printed;
    QString bundled;
};

QList<AgreedBody> agreedBodies()
{
    return {
        {"fenced code is body text", QStringLiteral("```\n[[4a]]\n```"), QStringLiteral("``` Loops [4a] ```"),
         QStringLiteral("```\nLoops [4a]\n```")},
        // A card link may break its line around the bar; a link may not.
        {"links split across lines", QStringLiteral("[[4a |\nLoops]] [x](\nfig.png)"),
         QStringLiteral("Loops [4a] [x]( fig.png)"), QStringLiteral("Loops [4a] [x](\nfig.png)")},
        {"plain text around a link", QStringLiteral("a * b < c & d ]] [[4a]] e"),
         QStringLiteral("a * b < c & d ]] Loops [4a] e"), QStringLiteral("a * b < c & d ]] Loops [4a] e")},
    };
}

} // namespace

void LinkAgreementTest::physicalPrint_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("printed");
    for (const AgreedBody &agreed : agreedBodies())
        QTest::newRow(agreed.name) << agreed.body << agreed.printed;

    QTest::newRow("card link in a code span")
        << QStringLiteral("Write `[[4a]]` for [[4a]].") << QStringLiteral("Write `[[4a]]` for Loops [4a].");
    QTest::newRow("citation in a code span, CR LF")
        << QStringLiteral("`[@smith]`\r\n[@smith]") << QStringLiteral("`[@smith]` Smith 2020 [smith]");
    QTest::newRow("code in a paragraph above a table")
        << QStringLiteral("See `[[4a]]` and\n| [[4a]] |\n|---|")
        << QStringLiteral("See `[[4a]]` and | Loops [4a] | |---|");
    QTest::newRow("code after astral characters")
        << QStringLiteral("\U0001F600 `[[4a]]` [[4a]]") << QStringLiteral("\U0001F600 `[[4a]]` Loops [4a]");
    QTest::newRow("missing citation twice")
        << QStringLiteral("[@nobody] and [@nobody]")
        << QStringLiteral("Missing bibliography key: [@nobody] and Missing bibliography key: [@nobody]");
    QTest::newRow("linked title reads like a citation")
        << QStringLiteral("[[5]] [@smith]") << QStringLiteral("On [@smith] [5] Smith 2020 [smith]");
    QTest::newRow("link with the text of a later image")
        << QStringLiteral("[x](a.png) ![x](a.png)") << QStringLiteral("x: a.png Image reference: a.png");
    QTest::newRow("citation inside a card link")
        << QStringLiteral("[[@smith]]") << QStringLiteral("Missing card reference: [@smith]");
}

void LinkAgreementTest::physicalPrint()
{
    QFETCH(QString, body);
    QFETCH(QString, printed);
    const VaultIndex index = buildVaultIndex(linkedCards());
    const PhysicalExportContext context{QStringLiteral("/vault"), index.cardsByZettelID(), index.bibliography()};
    const PhysicalExportItem item{QStringLiteral("1"), QStringLiteral("One"), body,
                                  ZettelMarkdownProfile::parseReferences(body), {}, std::nullopt, std::nullopt};
    QCOMPARE(renderPhysicalExportItem(item, context, false).paragraphs.join(u'\n'), printed);
}

void LinkAgreementTest::markdownBundleBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("bundled");
    for (const AgreedBody &agreed : agreedBodies())
        QTest::newRow(agreed.name) << agreed.body << agreed.bundled;

    QTest::newRow("image in a code span")
        << QStringLiteral("`![](fig.png)` ![](fig.png)") << QStringLiteral("`![](fig.png)` ![](assets/fig.png)");
    QTest::newRow("link in a code span, CR LF, astral characters")
        << QStringLiteral("\U0001F600 `[a](fig.png)`\r\n[a](fig.png)")
        << QStringLiteral("\U0001F600 `[a](fig.png)`\r\n[a](assets/fig.png)");
    QTest::newRow("code in a paragraph above a table")
        << QStringLiteral("x `![](fig.png)`\n| ![](fig.png) |\n|---|")
        << QStringLiteral("x `![](fig.png)`\n| ![](assets/fig.png) |\n|---|");
    QTest::newRow("link with the text inside a later image")
        << QStringLiteral("[ x ](fig.png) ![ x ](fig.png)")
        << QStringLiteral("[x](assets/fig.png) ![ x ](assets/fig.png)");
    QTest::newRow("linked title reads like a link")
        << QStringLiteral("[[6]] [t](fig.png)") << QStringLiteral("[t](fig.png) [6] [t](assets/fig.png)");
}

void LinkAgreementTest::markdownBundleBody()
{
    QFETCH(QString, body);
    QFETCH(QString, bundled);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vault = dir.filePath(QStringLiteral("Vault"));
    write(vault + QStringLiteral("/cards/fig.png"), "png");
    ZettelCard card = placedCard(QStringLiteral("1"), QStringLiteral("One"), body);
    card.fileURL = vault + QStringLiteral("/cards/1--one.md");
    card.id = card.fileURL;
    VaultIndexSources sources = linkedCards();
    sources.placedCards.append(card);
    const WritingAssemblyBoard board = boardOf({cardItem(QStringLiteral("a"), QStringLiteral("1"), 0)});

    const auto result = exportWritingAssemblyMarkdownBundle(board, vault, buildVaultIndex(sources),
                                                            dir.filePath(QStringLiteral("draft")));
    // The body is the last block, after the section's source comment.
    const QString outline = QString::fromUtf8(contents(result.markdownURL));
    QCOMPARE(outline.section(QStringLiteral("-->\n\n"), -1), bundled + u'\n');
}

// A body beyond the parse limit has no references anywhere in the program
// (its card's Links Out are none), and parsing it for an export would cost
// what the limit spares: the text exports write it as the card holds it.
void LinkAgreementTest::bodyBeyondTheParseLimitIsWrittenAsItIs()
{
    const ScopedCardBodyParseLimit limit(200);
    const QString body = QStringLiteral("See [[4a]] and [[5]].\n") + QString(300, u'x');
    const VaultIndex index = buildVaultIndex(linkedCards());
    QCOMPARE(readableExportBody(body, index), body);
    QCOMPARE(readableExportBody(body.first(30), index), QStringLiteral("See Loops [4a] and On [@smith] [5].\n")
        + QString(8, u'x'));
}

QTEST_GUILESS_MAIN(LinkAgreementTest)
#include "tst_link_agreement.moc"
