/*
 * Checks how parsed card documents become the three kinds of card value: placed cards, inbox cards
 * and literature notes, the last also in a pending form. Documents come either from fixture files
 * on disk or from short texts assembled in memory, and both go through ParsedCardDocument before a
 * fromDocument builder sees them. The tests then cover which documents a builder refuses, how
 * title and body are derived, how the hub flag and the pending display key are read, and what
 * equality takes in. The default locale is set before and put back after each test.
 */
#include "model/CardDocumentScan.h"
#include "model/CardKinds.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;

namespace {

// The macro must expand to a string literal, since it is joined to the folder name by literal
// concatenation at compile time.
const QString cardsFolder = QStringLiteral(SARVINEL_FIXTURES_DIR "/card-kinds/cards");

// Reads a real file, so the resulting address is the full path below cardsFolder, which the first
// test expects back as both id and fileURL.
ParsedCardDocument fixtureDocument(const QString &name)
{
    return ParsedCardDocument::fromContentsOf(cardsFolder + u'/' + name);
}

// Wraps the drawer lines in the :ZETTEL: and :END: markers and sets the body off with one blank
// line. The drawer is passed as raw ":key: value" lines without a final newline. No file is read;
// fileURL only matters to tests that look at the name.
ParsedCardDocument document(const QString &drawer, const QString &body,
                            const QString &fileURL = QStringLiteral("/v/cards/card.md"))
{
    return ParsedCardDocument::fromText(":ZETTEL:\n" + drawer + "\n:END:\n\n" + body, fileURL);
}

} // namespace

class CardKindsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so no row
    // inherits a locale from the one before.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void placedCardFromFixture();
    void otherKindsFromFixture();
    void whichDocumentsEachKindIsBuiltFrom();
    void titleAndBody_data();
    void titleAndBody();
    void hubFlag_data();
    void hubFlag();
    void pendingDisplayKey_data();
    void pendingDisplayKey();
    void equalityCoversTheWholeDrawer();
};

void CardKindsTest::placedCardFromFixture()
{
    const QString name = QStringLiteral("4a1--memory-needs-structure.md");
    const auto card = ZettelCard::fromDocument(fixtureDocument(name));
    QVERIFY(card);
    // A placed card is identified by its path, while the drawer's own identifier is kept apart in
    // uuid.
    QCOMPARE(card->id, cardsFolder + u'/' + name);
    QCOMPARE(card->fileURL, card->id);
    QCOMPARE(card->uuid, QStringLiteral("5B0C1E3A-0000-4000-8000-000000000001"));
    QCOMPARE(card->zettelID, QStringLiteral("4a1"));
    QCOMPARE(card->folgezettel, FolgezettelID::parse(u"4a1"));
    QCOMPARE(card->title, QStringLiteral("Memory needs structure"));
    QCOMPARE(card->body, QStringLiteral("See [[4a]] and [[12 | the box]], as in [@rivera2019, p. 22].\n\n"
                                        "![scan](../images/scan%201.png)"));
    QVERIFY(card->isHub());
    QCOMPARE(card->metadata.value("created"), QStringLiteral("2026-01-02T10:11:12Z"));

    // References come from the derived body, numbered per kind.
    const CardReferences &references = card->references;
    QCOMPARE(references.cardLinks.size(), 2);
    QCOMPARE(references.cardLinks.at(0).targetZettelID, QStringLiteral("4a"));
    // Occurrences count from zero, so the second link carries 1.
    QCOMPARE(references.cardLinks.at(1).occurrence, 1);
    QCOMPARE(references.citationReferences.size(), 1);
    QCOMPARE(references.citationReferences.first().key, QStringLiteral("rivera2019"));
    QCOMPARE(references.artifactReferences.size(), 1);
    QCOMPARE(references.artifactReferences.first().kind, ArtifactReference::Kind::image);
    // The destination stays as written in the Markdown, with %20 not decoded to a space.
    QCOMPARE(references.artifactReferences.first().destination, QStringLiteral("../images/scan%201.png"));
}

void CardKindsTest::otherKindsFromFixture()
{
    const auto inbox = UnplacedCard::fromDocument(fixtureDocument("20260203040506--loose-thought.md"));
    // Inbox cards fall back to the id here, whereas a placed card without the key has no uuid at
    // all, as the next test shows.
    QCOMPARE(inbox.uuid, inbox.id); // no "id" in the drawer
    QCOMPARE(inbox.title, QStringLiteral("Loose thought"));
    QCOMPARE(inbox.body, QStringLiteral("Something to place later."));
    QCOMPARE(inbox.created, QStringLiteral("2026-02-03T04:05:06Z"));
    // QString comparison treats null and empty as equal, so this accepts either for a missing
    // stamp.
    QCOMPARE(inbox.updated, QString());
    QCOMPARE(inbox.references, CardReferences::empty);

    const auto lit = LiteratureNote::fromDocument(fixtureDocument("rivera2019--notes-on-index-cards.md"));
    QVERIFY(lit);
    QCOMPARE(lit->uuid, QStringLiteral("LIT-1"));
    // The fallback is the whole file name without its extension, slug included, not just the part
    // before the double dash.
    QCOMPARE(lit->citekey, QStringLiteral("rivera2019--notes-on-index-cards")); // no "citekey" key
    QCOMPARE(lit->body, QStringLiteral("Notes on [the essay](https://example.org/essay)."));
    QCOMPARE(lit->references.artifactReferences.size(), 1);

    const auto pending = PendingLiteratureNote::fromDocument(
        fixtureDocument("20260301120000--a-pending-source.md"), std::nullopt);
    QVERIFY(pending);
    QCOMPARE(pending->pendingSourceID, QStringLiteral("AB12CD34EF56"));
    QCOMPARE(pending->temporaryBibKey, std::nullopt);
    QCOMPARE(pending->title, QStringLiteral("A pending source"));
    // The heading differs from the drawer title, so the body keeps it.
    QCOMPARE(pending->body, QStringLiteral("# Something else\n\nWaiting."));
    // The source ID AB12CD34EF56 is cut to its first eight characters, lowered and prefixed, which
    // gives pending_ab12cd34.
    QCOMPARE(pending->displayKey(), QStringLiteral("pending_ab12cd34"));
}

// Placed cards and both literature builders return an optional that is empty when the drawer does
// not fit the kind. A placed card needs the zettel type and an address that is not blank.
void CardKindsTest::whichDocumentsEachKindIsBuiltFrom()
{
    const ParsedCardDocument zettel = document(":type: zettel\n:zettel-id: 4", "x");
    QVERIFY(ZettelCard::fromDocument(zettel));
    QCOMPARE(ZettelCard::fromDocument(zettel)->uuid, std::nullopt);
    // Spaces and a tab alone count as no address, the same as the missing key in the next check.
    QVERIFY(!ZettelCard::fromDocument(document(":type: zettel\n:zettel-id: \t ", "x")));
    QVERIFY(!ZettelCard::fromDocument(document(":type: zettel", "x")));
    QVERIFY(!ZettelCard::fromDocument(document(":type: inbox\n:zettel-id: 4", "x")));
    // An address that does not validate still gives a card.
    const auto invalid = ZettelCard::fromDocument(document(":type: zettel\n:zettel-id: 4.1", "x"));
    QVERIFY(invalid);
    QVERIFY(invalid->folgezettel.conformance.isInvalid());

    QVERIFY(!LiteratureNote::fromDocument(zettel));
    // Passing a temporary key does not help: the type is what decides.
    QVERIFY(!PendingLiteratureNote::fromDocument(zettel, QStringLiteral("key")));
    // The caller decides which builder to use: any document gives an inbox card.
    QCOMPARE(UnplacedCard::fromDocument(zettel).metadata.value("zettel-id"), QStringLiteral("4"));
    const auto pending =
        PendingLiteratureNote::fromDocument(document(":type: lit-pending\n:id: P", "x"), QStringLiteral("k"));
    QVERIFY(pending);
    QCOMPARE(pending->uuid, QStringLiteral("P"));
    // A missing source ID is an empty string, while a missing temporary key is an empty optional,
    // so callers test the two differently.
    QCOMPARE(pending->pendingSourceID, QString());
    QCOMPARE(pending->temporaryBibKey, QStringLiteral("k"));
}

// A drawer title wins whenever its key is present, even when empty. Otherwise the title is the
// first level-one heading, and failing that the first usable line. The heading leaves the body
// only if it is the body's first line and equals the title.
void CardKindsTest::titleAndBody_data()
{
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cardBody");

    // The blank lines after the dropped heading go with it, so the body starts at the paragraph.
    QTest::newRow("heading gives title, dropped from body")
        << ":type: inbox" << "# Heading text\n\n\nA paragraph." << "Heading text" << "A paragraph.";
    QTest::newRow("equal drawer title drops heading")
        << ":title: Same" << "# Same\n\nText" << "Same" << "Text";
    QTest::newRow("different drawer title keeps heading")
        << ":title: Other" << "# Same\n\nText" << "Other" << "# Same\n\nText";
    QTest::newRow("empty drawer title wins and keeps heading")
        << ":title:" << "# Heading\n\nText" << "" << "# Heading\n\nText";
    // "#tag" has no space after the sign, so it is not a heading, and the incipit passes over it
    // to the next line. The body still keeps it.
    QTest::newRow("no title, no heading: incipit")
        << ":type: inbox" << "#tag\nFirst line\nSecond" << "First line" << "#tag\nFirst line\nSecond";
    QTest::newRow("heading further down is the title but stays in the body")
        << ":type: inbox" << "Intro\n\n# Later\nText" << "Later" << "Intro\n\n# Later\nText";
    QTest::newRow("only the first line is examined")
        << ":type: inbox" << "## Sub\n# Main" << "Main" << "## Sub\n# Main";
    QTest::newRow("heading only") << ":type: inbox" << "# Alone" << "Alone" << "";
    // The drawer has one code point for the accented letter and the heading has two. They must
    // match for the heading to be dropped, and the title keeps the drawer's spelling.
    QTest::newRow("decomposed and composed titles are equal")
        << ":title: Caf\u00E9" << "# Cafe\u0301\n\nText" << "Caf\u00E9" << "Text";
}

void CardKindsTest::titleAndBody()
{
    QFETCH(QString, drawer);
    QFETCH(QString, body);
    QFETCH(QString, title);
    QFETCH(QString, cardBody);

    // The inbox builder takes any drawer, including the rows here that give no type.
    const UnplacedCard card = UnplacedCard::fromDocument(document(drawer, body));
    QCOMPARE(card.title, title);
    QCOMPARE(card.body, cardBody);
}

// The value is trimmed and lowered, then must be exactly one of yes, true or 1. The type is
// compared without regard to case.
void CardKindsTest::hubFlag_data()
{
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<bool>("isHub");

    QTest::newRow("yes in capitals") << ":type: zettel\n:zettel-id: 1\n:hub: YES" << true;
    QTest::newRow("1 with blanks") << ":type: zettel\n:zettel-id: 1\n:hub:  1 " << true;
    QTest::newRow("true") << ":type: Zettel\n:zettel-id: 1\n:hub: true" << true;
    QTest::newRow("y") << ":type: zettel\n:zettel-id: 1\n:hub: y" << false;
    QTest::newRow("on") << ":type: zettel\n:zettel-id: 1\n:hub: on" << false;
    QTest::newRow("empty") << ":type: zettel\n:zettel-id: 1\n:hub:" << false;
    // Characters that fold to the words' letters but do not lower to them.
    QTest::newRow("long s") << QString::fromUtf8(":type: zettel\n:zettel-id: 1\n:hub: ye\u017f") << false;
    QTest::newRow("TRUE in a ZETTEL") << ":type: ZETTEL\n:zettel-id: 1\n:hub: TRUE" << true;
    QTest::newRow("longer word") << ":type: zettel\n:zettel-id: 1\n:hub: yess" << false;
    QTest::newRow("absent") << ":type: zettel\n:zettel-id: 1" << false;
}

void CardKindsTest::hubFlag()
{
    QFETCH(QString, drawer);
    QFETCH(bool, isHub);
    const auto card = ZettelCard::fromDocument(document(drawer, "x"));
    QVERIFY(card);
    QCOMPARE(card->isHub(), isHub);

    // A hub value never makes a hub when the drawer's type is not "zettel",
    // even on a placed card value.
    ZettelCard changed = *card;
    changed.metadata.insert("type", "inbox");
    QVERIFY(!changed.isHub());
}

void CardKindsTest::pendingDisplayKey_data()
{
    QTest::addColumn<QString>("temporaryKey");
    QTest::addColumn<QString>("sourceID");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("displayKey");

    // The temporary key is shown without the pending_ prefix that a source ID receives.
    QTest::newRow("temporary key trimmed") << " tmp2024 " << "ABC" << "x.md" << "tmp2024";
    // The blanks are removed before the cut to eight characters; cutting first would spend one of
    // the eight on the leading space.
    QTest::newRow("blank temporary key falls through") << "  " << " ABCDEFGH1234 " << "x.md" << "pending_abcdefgh";
    QTest::newRow("no key: source id") << "<absent>" << "XYZ" << "x.md" << "pending_xyz";
    QTest::newRow("no key, no id: file name")
        << "<absent>" << "" << "20260301120000--a-pending-source.md" << "20260301120000";
    // Each accented letter is an e plus a combining mark, two code units, so a length counted in
    // units would run out twice as fast and could split a letter.
    QTest::newRow("characters, not code units")
        << "<absent>" << "" << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                               "e\u0301e\u0301e\u0301.md"
        << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301";
}

void CardKindsTest::pendingDisplayKey()
{
    QFETCH(QString, temporaryKey);
    QFETCH(QString, sourceID);
    QFETCH(QString, fileName);
    QFETCH(QString, displayKey);

    // A QString column cannot hold an empty optional, so the rows write a marker text that is
    // turned into one here.
    const std::optional<QString> key =
        temporaryKey == u"<absent>" ? std::nullopt : std::optional<QString>(temporaryKey);
    const auto note = PendingLiteratureNote::fromDocument(
        document(":type: lit-pending\n:pending-source-id: " + sourceID, "x", "/v/cards/" + fileName), key);
    QVERIFY(note);
    QCOMPARE(note->displayKey(), displayKey);
}

void CardKindsTest::equalityCoversTheWholeDrawer()
{
    // The color key feeds no named field of the card, so the two documents differ in metadata
    // alone.
    const ParsedCardDocument base = document(":type: zettel\n:zettel-id: 4\n:color: red", "Body");
    const ParsedCardDocument other = document(":type: zettel\n:zettel-id: 4\n:color: blue", "Body");
    QCOMPARE(ZettelCard::fromDocument(base), ZettelCard::fromDocument(base));
    QCOMPARE(qHash(*ZettelCard::fromDocument(base)), qHash(*ZettelCard::fromDocument(base)));
    // Unequal values may share a hash in general; this pair is expected not to, which shows that
    // the metadata takes part in it.
    QVERIFY(qHash(*ZettelCard::fromDocument(base)) != qHash(*ZettelCard::fromDocument(other)));
    QVERIFY(ZettelCard::fromDocument(base) != ZettelCard::fromDocument(other));
    QVERIFY(UnplacedCard::fromDocument(base) != UnplacedCard::fromDocument(other));
}

// Runs with a QCoreApplication and no GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CardKindsTest)
#include "tst_card_kinds.moc"
