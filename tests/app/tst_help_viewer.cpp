/*
 * Checks the help window: each listed topic opens its page under the right title, an unknown page
 * falls back to the start page, and the HTML files in the resource folder link to one another
 * without gaps. The first two tests drive the viewer itself, while the link test reads the page
 * sources directly and compares their links with the folder listing.
 */
#include "app/HelpBook.h"
#include "app/HelpViewer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

using namespace sarvinel;

class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    void topicsOpenTheirPages_data();
    void topicsOpenTheirPages();
    void aMissingPageShowsTheStartPage();
    void everyLinkBetweenPagesLeadsToAPage();
};

void HelpViewerTest::topicsOpenTheirPages_data()
{
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("windowTitle");

    QTest::newRow("start page") << HelpTopic::helpBook << "index.html" << "Sarvinel Help";
    QTest::newRow("menus") << HelpTopic::menuReference << "menu-reference.html" << "Sarvinel Help — Menu Reference";
    QTest::newRow("shortcuts") << HelpTopic::keyboardShortcuts << "keyboard-shortcuts.html"
                               << "Sarvinel Help — Keyboard Shortcuts";
    QTest::newRow("syntax") << HelpTopic::markdownAndZettelSyntax << "markdown-and-zettel-syntax.html"
                            << "Sarvinel Help — Markdown and Zettel Syntax";
}

void HelpViewerTest::topicsOpenTheirPages()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, page);
    QFETCH(QString, windowTitle);

    openHelpPage(topic);
    // Fetched without creating one, so a null here means openHelpPage opened no window.
    HelpViewer *viewer = HelpViewer::existing();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->currentPage(), QUrl(QStringLiteral("qrc:/help/") + page));
    QCOMPARE(viewer->windowTitle(), windowTitle);
    // The page was read, not shown as an empty document.
    QVERIFY(viewer->browser()->toPlainText().size() > 200);
    // One help window however often help is asked for.
    openHelpPage(HelpTopic::helpBook);
    QCOMPARE(HelpViewer::existing(), viewer);
}

void HelpViewerTest::aMissingPageShowsTheStartPage()
{
    HelpViewer *viewer = HelpViewer::open();
    // Leaves the start page first; otherwise a viewer that ignored the unknown name could still be
    // on index.html and pass.
    viewer->showPage(QStringLiteral("keyboard-shortcuts.html"));
    viewer->showPage(QStringLiteral("no-such-page.html"));
    QCOMPARE(viewer->currentPage(), QUrl(QStringLiteral("qrc:/help/index.html")));
}

void HelpViewerTest::everyLinkBetweenPagesLeadsToAPage()
{
    HelpViewer::open();
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    // An empty listing would let both loops below pass without checking a single page.
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    // Excluding "#" and ":" up to the closing quote skips whole links with a fragment or a scheme:
    // "menu-reference.html" is captured, while "menu-reference.html#file" and "https:" links do
    // not match at all.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    QSet<QString> linkedFrom;
    for (const QString &page : pages) {
        QFile file(helpPagePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : link.globalMatch(html)) {
            // Both sides are bare file names, so a link with a folder part would fail here.
            QVERIFY2(pages.contains(match.captured(1)), qPrintable(page + QStringLiteral(" → ") + match.captured(1)));
            linkedFrom.insert(match.captured(1));
        }
    }
    // Every page can be reached from another one.
    for (const QString &page : pages)
        QVERIFY2(linkedFrom.contains(page), qPrintable(page));
}

QTEST_MAIN(HelpViewerTest)
#include "tst_help_viewer.moc"
