/*
 * Checks the lookup tables and searches that makeIndexEntryProjection derives from index entries
 * and placed cards. The helpers make a small fixed set of both, run the cards through
 * buildVaultIndex to get the table by address, and turn results into plain text, so that one
 * comparison covers a whole projection. Data-driven tests then put single filters and terms to
 * that same sample, which ties their expected rows to the order and links in sampleEntries. The
 * last test compares a projection patched for a renamed card with one built afresh.
 */
#include "index/VaultIndex.h"
#include "index/VaultIndexEntryProjection.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The title doubles as the id, so Cats and cats are separate entries even though their titles fold
// to the same text. Repeated addresses are kept as separate links.
IndexEntry entry(const QString &title, const QStringList &addresses = {})
{
    IndexEntry result;
    result.id = title;
    result.title = title;
    result.fileURL = QStringLiteral("/vault/index/") + title + QStringLiteral(".md");
    for (const QString &address : addresses)
        result.links.append(IndexEntryLink{address, QStringLiteral("linked")});
    return result;
}

// The cards the entries link to: a legacy root, twins at 4a (4a--cats.md
// first in box order), a card with a Greek title, and one that no entry
// links.
QList<ZettelCard> sampleCards()
{
    // 4a--copy.md stands before 4a--cats.md here, so a lookup of 4a gives Cats only if the index
    // sorts the cards before it fills its table.
    return {
        placedCard(QStringLiteral("0"), QStringLiteral("Zero")),
        placedCard(QStringLiteral("1"), QStringLiteral("One")),
        placedCard(QStringLiteral("4a"), QStringLiteral("Copy"), {}, {}, QStringLiteral("4a--copy.md")),
        placedCard(QStringLiteral("4a"), QStringLiteral("Cats"), {}, {}, QStringLiteral("4a--cats.md")),
        placedCard(QStringLiteral("5"), QStringLiteral("Ωμέγα")),
        placedCard(QStringLiteral("6"), QStringLiteral("Unfiled")),
    };
}

// In Index-entry order, as the index hands them over.
QList<IndexEntry> sampleEntries()
{
    // The expected texts below rest on this order and on these links. Cats comes before cats,
    // which decides the entry that a lookup by folded title returns, and the links 4a and 4A of
    // one entry meet at a single address.
    return {
        entry(QStringLiteral("   ")),
        entry(QStringLiteral("#tags")),
        entry(QStringLiteral("42 Things"), {QStringLiteral("1")}),
        entry(QStringLiteral("Cats"), {QStringLiteral("4a"), QStringLiteral("4A")}),
        entry(QStringLiteral("cats"), {QStringLiteral("6")}),
        entry(QStringLiteral("Éclair"), {QStringLiteral("0"), QStringLiteral("99")}),
        entry(QStringLiteral("ßpiel")),
        entry(QStringLiteral("Study"), {QStringLiteral("5")}),
        entry(QStringLiteral("über")),
        entry(QStringLiteral("ωμέγα"), {QStringLiteral("5")}),
    };
}

PlacedCardTable cardsByZettelID(const QList<ZettelCard> &cards)
{
    // The table comes from a full index build, so twins are settled by the index's own rule and
    // not by one repeated here. It is returned by value because the index is a temporary that ends
    // with the statement.
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources).cardsByZettelID();
}

QString fileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, and mid(0) then returns the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString titles(const QList<IndexEntry> &entries)
{
    // The brackets keep a blank title visible: three spaces print as "[   ]". An empty list gives
    // an empty string, which is what the rows without a match expect.
    QStringList list;
    for (const IndexEntry &e : entries)
        list.append(u'[' + e.title + u']');
    return list.join(u' ');
}

// One line per table entry, each table's lines sorted.
QString dump(const VaultIndexEntryProjection &projection)
{
    QStringList lines;
    QStringList records;
    // The records are not sorted, so this line also checks their order. A blank title has an empty
    // normalized title, which leaves two spaces before the next bar: "[   ] 0  | ".
    for (const VaultIndexEntryProjection::Record &record : projection.records)
        records.append(
            u'[' + record.entry.title + QStringLiteral("] ") + record.letterKey + u' ' + record.normalizedTitle);
    lines.append(records.join(QStringLiteral(" | ")));
    QStringList table;
    for (auto it = projection.entriesByLetter.cbegin(); it != projection.entriesByLetter.cend(); ++it)
        table.append(QStringLiteral("letter ") + it.key() + QStringLiteral(": ") + titles(*it));
    // Sorting makes the text independent of the order in which the table is walked. It moves whole
    // lines only; the entries within a line stay in the order the projection gave them.
    table.sort();
    lines += table;
    table.clear();
    for (auto it = projection.entriesByZettelID.cbegin(); it != projection.entriesByZettelID.cend(); ++it)
        table.append(QStringLiteral("zettel ") + it.key() + QStringLiteral(": ") + titles(*it));
    table.sort();
    lines += table;
    table.clear();
    // A normalized title maps to one entry and not to a list, so a list of one is made here for
    // titles().
    for (auto it = projection.entriesByNormalizedTitle.cbegin(); it != projection.entriesByNormalizedTitle.cend(); ++it)
        table.append(QStringLiteral("title ") + it.key() + QStringLiteral(": ") + titles({*it}));
    // The sort goes by character code, which puts the blank title third: after "title " come "#",
    // then "4", then the ":" of the empty key.
    table.sort();
    lines += table;
    table.clear();
    for (auto it = projection.membershipTitlesByItemID.cbegin(); it != projection.membershipTitlesByItemID.cend();
         ++it) {
        // Only the file name of a key is printed, so a key of the wrong kind is marked in the
        // text; otherwise it would look the same as the right one.
        const bool placed = it.key().kind == CardFieldItem::Kind::placed;
        table.append(QStringLiteral("member ") + (placed ? QString() : QStringLiteral("(not placed) "))
            + fileName(it.key().id) + QStringLiteral(": ") + it->join(u'|'));
    }
    table.sort();
    lines += table;
    // The set of letters is stored apart from entriesByLetter, so it gets a line of its own that
    // shows whether the two agree.
    QStringList keys(projection.letterKeysWithEntries.cbegin(), projection.letterKeysWithEntries.cend());
    keys.sort();
    lines.append(QStringLiteral("keys ") + keys.join(u' '));
    return lines.join(u'\n');
}

QString describe(const std::optional<IndexTermResolution> &resolution)
{
    if (!resolution)
        return QStringLiteral("nothing");
    // Each text carries what its kind alone offers. For numberVariant that is the term as
    // proposed, the entry preferred to it and whether the card is already filed there, as in
    // "numberVariant [cat] [cats] not indexed".
    switch (resolution->kind) {
    case IndexTermResolution::Kind::alreadyIndexed:
        return QStringLiteral("alreadyIndexed [") + resolution->entry.title + u']';
    case IndexTermResolution::Kind::existing:
        return QStringLiteral("existing [") + resolution->entry.title + u']';
    case IndexTermResolution::Kind::numberVariant:
        return QStringLiteral("numberVariant [") + resolution->proposedTerm() + QStringLiteral("] [")
            + resolution->preferredEntry().title + QStringLiteral("] ")
            + (resolution->isAlreadyIndexed ? QStringLiteral("indexed") : QStringLiteral("not indexed"));
    case IndexTermResolution::Kind::newTerm:
        return QStringLiteral("newTerm [") + resolution->term + u']';
    }
    // Reached only when kind holds none of the values above; the empty text then equals no
    // expected row.
    return {};
}

} // namespace

// Qt Test calls the private slots by itself. A slot whose name ends in _data runs before its
// namesake and fills the rows that the namesake is then called with, once per row.
class IndexEntryProjectionTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and fixes the default locale, so that the results cannot vary
    // with the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void buildsEveryTable();
    void emptyIndex();
    void letterKey_data();
    void letterKey();
    void listsEntries_data();
    void listsEntries();
    void resolvesTerms_data();
    void resolvesTerms();
    void renamedCardTakesItsMemberships();
};

void IndexEntryProjectionTest::buildsEveryTable()
{
    // The address 99 gets a "zettel" line, since that table goes by the link's address alone, but
    // no "member" line, which needs a card. Folding drops case and accents before the letter is
    // taken: Éclair becomes eclair and goes under E, ßpiel becomes sspiel and goes under S.
    const VaultIndexEntryProjection projection
        = makeIndexEntryProjection(sampleEntries(), cardsByZettelID(sampleCards()));
    // The later "cats" wins its folded title; the link to 4A counts twice for
    // the first twin at 4a only; the link to 99 names no card.
    const QString expected = QStringLiteral("[   ] 0  | [#tags] 0 #tags | [42 Things] 0 42 things | "
                                            "[Cats] C cats | [cats] C cats | [Éclair] E eclair"
                                            " | [ßpiel] S sspiel | [Study] S study | [über] U uber | "
                                            "[ωμέγα] Ω ωμεγα\n"
                                            "letter 0: [   ] [#tags] [42 Things]\n"
                                            "letter C: [Cats] [cats]\n"
                                            "letter E: [Éclair]\n"
                                            "letter S: [ßpiel] [Study]\n"
                                            "letter U: [über]\n"
                                            "letter Ω: [ωμέγα]\n"
                                            "zettel 0: [Éclair]\n"
                                            "zettel 1: [42 Things]\n"
                                            "zettel 4a: [Cats] [Cats]\n"
                                            "zettel 5: [Study] [ωμέγα]\n"
                                            "zettel 6: [cats]\n"
                                            "zettel 99: [Éclair]\n"
                                            "title #tags: [#tags]\n"
                                            "title 42 things: [42 Things]\n"
                                            "title : [   ]\n"
                                            "title cats: [cats]\n"
                                            "title eclair: [Éclair]\n"
                                            "title sspiel: [ßpiel]\n"
                                            "title study: [Study]\n"
                                            "title uber: [über]\n"
                                            "title ωμεγα: [ωμέγα]\n"
                                            "member 0--card.md: Éclair\n"
                                            "member 1--card.md: 42 Things\n"
                                            "member 4a--cats.md: Cats|Cats\n"
                                            "member 5--card.md: Study|ωμέγα\n"
                                            "member 6--card.md: cats\n"
                                            "keys 0 C E S U Ω");
    QCOMPARE(dump(projection), expected);
}

void IndexEntryProjectionTest::emptyIndex()
{
    // Cards without entries must leave no trace: the result equals a default-made projection, so
    // no letter or address may be entered with an empty list.
    const VaultIndexEntryProjection projection = makeIndexEntryProjection({}, cardsByZettelID(sampleCards()));
    QCOMPARE(projection, VaultIndexEntryProjection());
    for (const QString &letter : {QStringLiteral("0"), QStringLiteral("A"), QString()})
        QVERIFY(projection.entries(QString(), letter).isEmpty());
    QVERIFY(projection.entries(QStringLiteral("a"), QStringLiteral("A")).isEmpty());
}

void IndexEntryProjectionTest::letterKey_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");

    // Leading whitespace is skipped, the line break included, so the key comes from the "a" of
    // apple.
    QTest::newRow("leading blanks") << QStringLiteral("  \n apple") << QStringLiteral("A");
    // With no character left to judge, the key is 0, the same one that digits and signs get.
    QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("0");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
    QTest::newRow("digit") << QStringLiteral("7 wonders") << QStringLiteral("0");
    QTest::newRow("number sign") << QStringLiteral("#1") << QStringLiteral("0");
    QTest::newRow("symbol") << QStringLiteral("€uro") << QStringLiteral("0");
    // Decomposed: the first character is "e" with a combining accent.
    QTest::newRow("decomposed accent") << QStringLiteral("e\u0301te") << QStringLiteral("E");
    QTest::newRow("Cyrillic") << QStringLiteral("жизнь") << QStringLiteral("Ж");
    // Han characters have no case, so the character is its own key.
    QTest::newRow("Han") << QStringLiteral("漢字") << QStringLiteral("漢");
    // A letter outside the Basic Multilingual Plane (Deseret small long i).
    QTest::newRow("supplementary letter") << QStringLiteral("\U00010428x") << QStringLiteral("\U00010400");
    // Like the Deseret row, this title starts with a surrogate pair, two QChars for one character.
    // Judged by the first QChar alone the two rows could not be told apart as letter and symbol;
    // read as whole characters, one has an upper-case form and the other goes to 0.
    QTest::newRow("supplementary symbol") << QStringLiteral("\U0001F600 smile") << QStringLiteral("0");
}

void IndexEntryProjectionTest::letterKey()
{
    QFETCH(QString, title);
    QFETCH(QString, key);
    QCOMPARE(indexLetterKey(title), key);
}

void IndexEntryProjectionTest::listsEntries_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("titles");

    QTest::newRow("letter") << QString() << QStringLiteral("C") << QStringLiteral("[Cats] [cats]");
    QTest::newRow("blank filter uses the letter")
        << QStringLiteral(" \n ") << QStringLiteral("S") << QStringLiteral("[ßpiel] [Study]");
    // The letter is compared as given: "c" finds nothing although C has two entries. A caller has
    // to pass a key in the form that indexLetterKey returns.
    QTest::newRow("letter not upper-cased") << QString() << QStringLiteral("c") << QString();
    QTest::newRow("non-Latin letter") << QString() << QStringLiteral("Ω") << QStringLiteral("[ωμέγα]");
    QTest::newRow("digits and signs") << QString() << QStringLiteral("0")
                                      << QStringLiteral("[   ] [#tags] [42 Things]");
    // Once the filter has text the letter no longer counts: eclair is found although no entry is
    // filed under B.
    QTest::newRow("filter ignores the letter")
        << QStringLiteral("eclair") << QStringLiteral("B") << QStringLiteral("[Éclair]");
    // The filter is trimmed and folded before it is sought inside the normalized titles, so "  CAT
    // " becomes cat, which both cats entries contain.
    QTest::newRow("filter folded and trimmed")
        << QStringLiteral("  CAT ") << QStringLiteral("E") << QStringLiteral("[Cats] [cats]");
    QTest::newRow("filter inside a title") << QStringLiteral("ud") << QString() << QStringLiteral("[Study]");
    // The title is stored without its accent as ωμεγα, so the folded filter μεγ is part of it; the
    // accented ωμέγα would not match.
    QTest::newRow("filter without accents") << QStringLiteral("ΜΕΓ") << QString() << QStringLiteral("[ωμέγα]");
    QTest::newRow("filter sharp s") << QStringLiteral("SSP") << QString() << QStringLiteral("[ßpiel]");
    QTest::newRow("no match") << QStringLiteral("dog") << QStringLiteral("C") << QString();
}

void IndexEntryProjectionTest::listsEntries()
{
    QFETCH(QString, filter);
    QFETCH(QString, letter);
    QFETCH(QString, titles);
    const VaultIndexEntryProjection projection
        = makeIndexEntryProjection(sampleEntries(), cardsByZettelID(sampleCards()));
    // The fetched variable titles hides the helper of the same name, and the leading :: reaches
    // the helper.
    QCOMPARE(::titles(projection.entries(filter, letter)), titles);
}

void IndexEntryProjectionTest::resolvesTerms_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("resolution");

    // A term of nothing but whitespace resolves to no value at all, whichever card is given.
    QTest::newRow("blank") << QStringLiteral(" \n\t ") << QStringLiteral("1") << QStringLiteral("nothing");
    QTest::newRow("new term collapsed") << QStringLiteral("  new \n\n  idea ") << QStringLiteral("1")
                                        << QStringLiteral("newTerm [new idea]");
    // The later of the two entries folding to "cats" is found; it links 6.
    QTest::newRow("already indexed") << QStringLiteral("CATS") << QStringLiteral("6")
                                     << QStringLiteral("alreadyIndexed [cats]");
    // The entry found links 6 and not 1. The same term that is alreadyIndexed for the card at 6 is
    // therefore only existing for this one.
    QTest::newRow("existing") << QStringLiteral("cats") << QStringLiteral("1") << QStringLiteral("existing [cats]");
    QTest::newRow("folded diacritics") << QStringLiteral("ECLAIR") << QStringLiteral("0")
                                       << QStringLiteral("alreadyIndexed [Éclair]");
    QTest::newRow("singular of an indexed plural")
        << QStringLiteral("Cat") << QStringLiteral("6") << QStringLiteral("numberVariant [Cat] [cats] indexed");
    // The earlier entry Cats does link 4a, but the entry preferred here is the later cats, which
    // links 6 alone. That is why the card at 4A counts as not indexed.
    QTest::newRow("singular, not indexed")
        << QStringLiteral("cat") << QStringLiteral("4A") << QStringLiteral("numberVariant [cat] [cats] not indexed");
    // The variant is not only a matter of a final s: studies leads to Study, which links 5.
    QTest::newRow("plural in -ies") << QStringLiteral("studies") << QStringLiteral("5")
                                    << QStringLiteral("numberVariant [studies] [Study] indexed");
    QTest::newRow("non-Latin exact") << QStringLiteral("ΩΜΕΓΑ") << QStringLiteral("1")
                                     << QStringLiteral("existing [ωμέγα]");
}

void IndexEntryProjectionTest::resolvesTerms()
{
    QFETCH(QString, term);
    QFETCH(QString, address);
    QFETCH(QString, resolution);
    const VaultIndexEntryProjection projection
        = makeIndexEntryProjection(sampleEntries(), cardsByZettelID(sampleCards()));
    QCOMPARE(describe(projection.resolveTerm(term, placedCard(address))), resolution);
}

void IndexEntryProjectionTest::renamedCardTakesItsMemberships()
{
    const QList<ZettelCard> cards = sampleCards();
    const VaultIndexEntryProjection built = makeIndexEntryProjection(sampleEntries(), cardsByZettelID(cards));

    // The first twin at 4a is renamed (its file stays first in box order) and
    // the Greek card moves to a new file: each patch answers as a fresh build.
    const QList<std::pair<QString, QString>> renames{{QStringLiteral("4a--cats.md"), QStringLiteral("4a--bats.md")},
        {QStringLiteral("5--card.md"), QStringLiteral("sub/5--omega.md")}};
    for (const auto &[from, to] : renames) {
        // The copy shares its data with cards until the loop below writes to it. cards keeps the
        // old names, so each round starts from the same state, just as each patch starts from
        // built.
        QList<ZettelCard> renamed = cards;
        for (ZettelCard &card : renamed) {
            // A placed card's id is its file path, so a rename has to change id and fileURL
            // together.
            if (card.id == cardPath(from))
                card.id = card.fileURL = cardPath(to);
        }
        const VaultIndexEntryProjection patched = built.replacingCardID(cardPath(from), cardPath(to));
        // 4a--bats.md still sorts before 4a--copy.md, so the fresh build also gives "Cats|Cats" to
        // the renamed twin. A name that sorted later would hand them to the other twin and the two
        // sides would differ.
        QCOMPARE(patched, makeIndexEntryProjection(sampleEntries(), cardsByZettelID(renamed)));
        QVERIFY(!patched.membershipTitlesByItemID.contains(CardFieldItem::ID::placed(cardPath(from))));
    }

    // The same id, or a card that no entry files (the second twin), changes
    // nothing.
    QCOMPARE(
        built.replacingCardID(cardPath(QStringLiteral("1--card.md")), cardPath(QStringLiteral("1--card.md"))), built);
    // 4a--copy.md has no key in the membership table, and renaming it must not create one.
    QCOMPARE(
        built.replacingCardID(cardPath(QStringLiteral("4a--copy.md")), cardPath(QStringLiteral("4a--x.md"))), built);
}

// The .moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(IndexEntryProjectionTest)
#include "tst_index_entry_projection.moc"
