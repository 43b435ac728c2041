/*
 * Pins down the texts made from and for cards: a title and body from pasted text, a title fit for
 * a [[...]] link, a short snippet of a body, and the reference that joins the last two. Exact
 * strings are compared, so blanks and line breaks are part of what is promised.
 */
#include "model/CardKinds.h"
#include "search/ReferenceText.h"

#include <QtTest>

using namespace sarvinel;

using OptionalInbox = std::optional<NewInboxCardText>;
using OptionalText = std::optional<QString>;
// An optional column lets a row tell "no result" from an empty string.
Q_DECLARE_METATYPE(OptionalInbox)
Q_DECLARE_METATYPE(OptionalText)

class ReferenceTextTest : public QObject {
    Q_OBJECT

private slots:
    void inboxCardFromClipboard_data();
    void inboxCardFromClipboard();
    void linkTitle_data();
    void linkTitle();
    void snippet_data();
    void snippet();
    void pinnedCardReference_data();
    void pinnedCardReference();
};

void ReferenceTextTest::inboxCardFromClipboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalInbox>("expected");

    QTest::newRow("blank") << " \n\t\r\n " << OptionalInbox();
    // The heading marks are dropped from the title only. The body loses just the white space at
    // its two ends.
    QTest::newRow("heading stays in the body")
        << "\n# Word\nMore text\n" << OptionalInbox(NewInboxCardText{"Word", "# Word\nMore text"});
    QTest::newRow("marks without blank") << "###Word" << OptionalInbox(NewInboxCardText{"Word", "###Word"});
    // A first line of nothing but marks gives the fallback title. The next line is not tried in
    // its place.
    QTest::newRow("only marks") << "####\nnext" << OptionalInbox(NewInboxCardText{"Untitled card", "####\nnext"});
    // Each run of blanks, tabs and no-break spaces becomes one blank in the title, while the body
    // keeps its inner runs.
    QTest::newRow("runs of white space")
        << "  Some \t  title\u00A0 here \nmore"
        << OptionalInbox(NewInboxCardText{"Some title here", "Some \t  title\u00A0 here \nmore"});
    QTest::newRow("CR LF line ends")
        << "Title line\r\nbody" << OptionalInbox(NewInboxCardText{"Title line", "Title line\r\nbody"});
    QTest::newRow("first line of blanks after trim")
        << "x\n" << OptionalInbox(NewInboxCardText{"x", "x"});
}

void ReferenceTextTest::inboxCardFromClipboard()
{
    QFETCH(QString, text);
    QFETCH(OptionalInbox, expected);
    QCOMPARE(newInboxCardTitle(text), expected);
}

void ReferenceTextTest::linkTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    // "]" and "|" have a meaning inside [[address | title]], so they are replaced by ")" and "/"
    // to keep the link in one piece.
    QTest::newRow("brackets and bars") << "a]] b|c" << "a)) b/c";
    QTest::newRow("several lines") << "  Two\nlines\r\n\tjoined " << "Two lines joined";
    QTest::newRow("unchanged") << "Plain title" << "Plain title";
}

void ReferenceTextTest::linkTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QCOMPARE(sanitizedLinkTitle(title), expected);
}

void ReferenceTextTest::snippet_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalText>("expected");

    const QString line180 = QString(180, u'a');
    // This emoji takes two UTF-16 units, so the string has 180 characters but a size() of 360.
    const QString emoji180 = QString(QStringLiteral("\U0001F600")).repeated(180);
    QTest::newRow("first sentence") << "First one.  Second one." << OptionalText("First one.");
    QTest::newRow("question") << "Why? Because." << OptionalText("Why?");
    // Lines that start as a heading, image, link or citation are passed over, as are empty ones.
    // The first other line is used, trimmed.
    QTest::newRow("skips headings, images, links and citations")
        << "# Heading\n\n![i](a.png)\n[l](b.pdf)\n[@k]\n  Text here" << OptionalText("Text here");
    // The sentence ends at the first full stop, whatever follows it, so "3.5" is cut after "3.".
    QTest::newRow("decimal number ends the sentence") << "Costs 3.5 units" << OptionalText("Costs 3.");
    QTest::newRow("exactly 180 characters") << line180 << OptionalText(line180);
    // The limit covers the text without the dots: 180 characters are kept and "..." is added, 183
    // in all.
    QTest::newRow("200 characters") << QString(200, u'b') << OptionalText(QString(180, u'b') + "...");
    // The first 180 characters are 179 letters and a blank. The blank goes before the dots are
    // added.
    QTest::newRow("cut before a blank is trimmed")
        << QString(179, u'c') + " ddd" << OptionalText(QString(179, u'c') + "...");
    // Characters, not UTF-16 units, are counted.
    QTest::newRow("180 emoji") << emoji180 << OptionalText(emoji180);
    QTest::newRow("nothing qualifies") << "# Title\n![i](a.png)\n\n" << OptionalText();
    QTest::newRow("empty") << "" << OptionalText();
}

void ReferenceTextTest::snippet()
{
    QFETCH(QString, body);
    QFETCH(OptionalText, expected);
    QCOMPARE(referenceSnippet(body), expected);
}

void ReferenceTextTest::pinnedCardReference_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // The title passes through the same replacements as in linkTitle, and the snippet skips the
    // heading. Its two-blank indent keeps it inside the Markdown list item.
    QTest::newRow("with snippet")
        << "Limits ]of| reach" << "# Limits\n\nFirst claim. Second claim."
        << "- [[4a1 | Limits )of/ reach]]\n  First claim.";
    // Without a snippet the reference is a single line, with no line break at its end.
    QTest::newRow("without snippet") << "Gallery" << "![a](../images/a.png)\n" << "- [[4a1 | Gallery]]";
}

void ReferenceTextTest::pinnedCardReference()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    ZettelCard card;
    card.zettelID = QStringLiteral("4a1");
    card.title = title;
    card.body = body;
    QCOMPARE(pinnedCardReferenceText(card), expected);
}

QTEST_GUILESS_MAIN(ReferenceTextTest)
#include "tst_reference_text.moc"
