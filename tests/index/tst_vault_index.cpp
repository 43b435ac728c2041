/*
 * Checks that a VaultIndex built from scratch and one reached through single-card edits agree.
 * buildVaultIndex sorts the sources and fills the tables; an edit leaves the index it is called on
 * as it was and returns a new one, which the tests compare with a full build of the new index's
 * own lists. The samples hold cards that share an address, a uuid or a citation key, since an edit
 * has to pick exactly one of them. One test also watches memory: once a long card is saved and the
 * older indexes are gone, nothing may hold its earlier text.
 */
#include "index/BackgroundRelease.h"
#include "index/VaultIndex.h"
#include "model/LongCardBody.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

#include <functional>
#include <optional>
#include <utility>

using namespace sarvinel;
using namespace sarvinel::testing;
using Scope = CardFieldSearch::Scope;

// Lets the test tables carry these types as columns. The macro has to stand outside any namespace
// and needs the full type names.
Q_DECLARE_METATYPE(sarvinel::VaultIndexSources)
Q_DECLARE_METATYPE(sarvinel::VaultIndexedCard)

namespace {

IndexEntry entryFiling(const QString &title, const QString &address, const QString &linkTitle)
{
    // The title doubles as the id. The address, not linkTitle, ties the link to a card; the title
    // is the text that an edit of the card may refresh.
    return IndexEntry{title, title, {}, {IndexEntryLink{address, linkTitle}}, QStringLiteral("/vault/index/t.md")};
}

VaultIndexSources sampleSources()
{
    VaultIndexSources sources;
    // The cards are out of box order and overlap: 4A and 4a are one address, " UUID-1 " and
    // "uuid-1" are one uuid once trimmed and folded, and a blank uuid stands beside a missing one.
    // The card at address 2 has position 1 both here and in the sorted index, and tests rely on
    // that.
    sources.placedCards = {
        placedCard(QStringLiteral("4A"), QStringLiteral("Second at 4a"), {}, QStringLiteral(" UUID-1 "),
            QStringLiteral("4A--b.md")),
        placedCard(QStringLiteral("2"), QStringLiteral("Two"), QStringLiteral("body two"), QStringLiteral("uuid-1")),
        placedCard(QStringLiteral("4a"), QStringLiteral("First at 4a"), {}, std::nullopt, QStringLiteral("4a--a.md")),
        placedCard(QStringLiteral("1"), QStringLiteral("One"), {}, QStringLiteral("  ")),
        hub(placedCard(QStringLiteral("3"), QStringLiteral("Hub three"))),
    };
    sources.inboxCards = {inboxCard(QStringLiteral("20250101000000--a.md"), QStringLiteral("Older"), {}, QStringLiteral("I-1")),
        inboxCard(QStringLiteral("20250201000000--b.md"), QStringLiteral("Newer"), {}, QStringLiteral("I-2"))};
    sources.literatureNotes = {literatureNote(QStringLiteral("Key1"), QStringLiteral("Lit"), {}, QStringLiteral("k1.md")),
        literatureNote(QStringLiteral("key1"), QStringLiteral("Lit twin"), {}, QStringLiteral("k1b.md"))};
    // Both notes get a uuid with nothing in it, one of them a single blank, so that they meet
    // under one empty key.
    sources.literatureNotes[0].uuid = QStringLiteral(" ");
    sources.literatureNotes[1].uuid = QString();
    sources.pendingLiteratureNotes = {pendingNote(QStringLiteral("p.md"), QStringLiteral("S-1"), {}, QStringLiteral("Pending"))};
    // This entry links address 2, so a new title for the card there has to show up in the link.
    sources.indexEntries = {entryFiling(QStringLiteral("Numbers"), QStringLiteral("2"), QStringLiteral("Two"))};
    return sources;
}

QStringList titles(const CardFieldSearchIndex::RecordList &records)
{
    QStringList result;
    for (const CardFieldSearchRecord &record : records)
        result.append(record.item.title());
    return result;
}

} // namespace

class VaultIndexTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void buildSortsAndKeepsFirstKeys();
    void lookupsAnswerOnlyTheirKind();
    void emptyIndex();
    void singleCardEditsSearchLikeAFullBuild();
    void longCardsSaveLetsGoOfItsEarlierValue();
    void savingAnInboxCardUnderANewName();
    void inPlaceTitleEditFollowsIndexLinks();
    void manyInPlaceEditsKeepEveryCard();
    void aLongCardsBodyEditLeavesNoEarlierValue();
    void anEditReplacesExactlyOneCard_data();
    void anEditReplacesExactlyOneCard();
};

void VaultIndexTest::buildSortsAndKeepsFirstKeys()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    QStringList placedTitles;
    for (const ZettelCard &card : index.cards())
        placedTitles.append(card.title);
    // 4A and 4a sort by their raw texts: "4a" before "4A".
    QCOMPARE(placedTitles, (QStringList{"One", "Two", "Hub three", "First at 4a", "Second at 4a"}));
    // Inbox cards come newest first, by the time stamp that begins their file names: 20250201
    // before 20250101.
    QCOMPARE(index.unplacedCards().first().title, QStringLiteral("Newer"));

    QCOMPARE(index.cardsByZettelID().value(QStringLiteral("4a")).title, QStringLiteral("First at 4a"));
    QCOMPARE(index.indexedCardsByZettelID().value(QStringLiteral("4a")).item().title(), QStringLiteral("First at 4a"));
    // Five placed cards give four addresses, because 4a and 4A count as one.
    QCOMPARE(index.occupiedZettelIDs(), (QSet<QString>{"1", "2", "3", "4a"}));
    // The uuids " UUID-1 " and "uuid-1" share a key: the first in box order wins;
    // the blank uuid gives no entry.
    QCOMPARE(index.cardsByUUID().keys(), QList<QString>{"uuid-1"});
    QCOMPARE(index.cardsByUUID().value(QStringLiteral("uuid-1")).title, QStringLiteral("Two"));
    // Unlike placed cards, notes with a blank uuid do get an entry: " " and the empty string share
    // the empty key, and the first note keeps it.
    QCOMPARE(index.literatureNotesByUUID().keys(), QList<QString>{QString()});
    QCOMPARE(index.literatureNotesByUUID().value(QString()).title, QStringLiteral("Lit"));

    // Ten is five placed cards, two inbox cards, two literature notes and one pending note. The
    // file of the index entry is not counted.
    QCOMPARE(index.cardDocumentURLs().size(), 10);
    QCOMPARE(index.indexedCards().size(), 10);
    QCOMPARE(index.cardFieldSearchIndex(), CardFieldSearchIndex::build(index.cards(), index.unplacedCards(),
                                              index.literatureNotes(), index.pendingLiteratureNotes()));

    // A set given with the sources is taken as it stands, even though it names a file that no card
    // here has and leaves out those of the cards.
    VaultIndexSources withURLs = sampleSources();
    withURLs.cardDocumentURLs = QSet<QString>{QStringLiteral("/vault/cards/broken.md")};
    QCOMPARE(buildVaultIndex(withURLs).cardDocumentURLs(), *withURLs.cardDocumentURLs);
}

void VaultIndexTest::lookupsAnswerOnlyTheirKind()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    const QString placedID = index.cards().first().id;
    const QString inboxID = index.unplacedCards().first().id;
    QCOMPARE(index.card(placedID)->title, QStringLiteral("One"));
    QVERIFY(!index.card(std::nullopt));
    // An id is answered only by the lookup for its own kind of card. An inbox id finds nothing
    // among the placed cards and the other way round, although both are valid in this index.
    QVERIFY(!index.card(inboxID));
    QVERIFY(!index.unplacedCard(placedID));
    QCOMPARE(index.unplacedCard(inboxID)->title, QStringLiteral("Newer"));
    QCOMPARE(index.literatureNote(index.literatureNotes().first().id)->title, QStringLiteral("Lit"));
    QCOMPARE(index.pendingLiteratureNote(index.pendingLiteratureNotes().first().id)->title, QStringLiteral("Pending"));
    QVERIFY(!index.pendingLiteratureNote(placedID));
}

void VaultIndexTest::emptyIndex()
{
    QCOMPARE(VaultIndex(), VaultIndex::empty());
    QCOMPARE(buildVaultIndex({}), VaultIndex::empty());
    QVERIFY(VaultIndex::empty().cards().isEmpty());
    QVERIFY(!VaultIndex::empty().sourceVaultURL());
    VaultIndexSources sources;
    sources.sourceVaultURL = QStringLiteral("/vault");
    // The vault's location takes part in the comparison, so an index without cards still differs
    // from the empty one when it knows its vault.
    QVERIFY(buildVaultIndex(sources) != VaultIndex::empty());
}

void VaultIndexTest::longCardsSaveLetsGoOfItsEarlierValue()
{
    // Every part of the index that holds cards (the list, its tables, the
    // search records, the anchors, the map not made yet) holds the saved
    // card alone once the index it replaced is gone.
    VaultIndexSources sources = sampleSources();
    sources.sourceVaultURL = QStringLiteral("/vault");
    ZettelCard &longCard = sources.placedCards[1];
    // The repeated text has 21 characters, so dividing the limit by 20 and adding one always gives
    // a body longer than the limit.
    longCard.body = QStringLiteral("See [[1]] and [[3]]. ").repeated(LongCardBody::everyTableReplacedLength / 20 + 1);
    longCard.references.cardLinks = {CardLinkReference{QStringLiteral("1"), {}, QStringLiteral("[[1]]")}};
    // These copies share their data with the card and cost no second body. Once every other holder
    // lets go they are the sole owners, which is what isDetached reports at the end.
    const QString earlierBody = longCard.body;
    const QList<CardLinkReference> earlierLinks = longCard.references.cardLinks;
    // The exchange empties sources, so the test itself does not keep the card alive through them.
    // longCard refers into the list that is moved away here and must not be used from this line
    // on.
    std::optional<VaultIndex> index = buildVaultIndex(std::exchange(sources, {}));
    index->prepareForEditsInBackground();

    // Two saves, as autosaves come: neither the loaded value nor the first
    // saved one stays.
    ZettelCard saved = *index->card(index->cards().at(1).id);
    // Writing to the copy gives it data of its own, so saved no longer shares the loaded body. The
    // append below does the same for the links.
    saved.body += QStringLiteral("Saved");
    saved.references.cardLinks.append(CardLinkReference{QStringLiteral("3"), {}, QStringLiteral("[[3]]")});
    const QString firstSavedBody = saved.body;
    const QList<CardLinkReference> firstSavedLinks = saved.references.cardLinks;
    // The assignment drops the loaded index. From here on only parts handed over to the new index
    // could still hold the earlier value.
    index = index->applyPlacedCardEdit(saved);
    // Replacing the body and the links also ends the share that saved had in the first saved
    // value; otherwise the checks below would find a second owner in the test itself.
    saved.body = QStringLiteral("Saved");
    saved.references.cardLinks = {};
    const VaultIndex next = index->applyPlacedCardEdit(saved);
    // This index still holds the first saved value, so it has to go before the checks.
    index.reset();
    // Old values may be released in the background. Without waiting, isDetached could be asked
    // while a release is still under way, and the test would fail now and then.
    waitForBackgroundReleases();
    QVERIFY(earlierBody.isDetached());
    QVERIFY(earlierLinks.isDetached());
    QVERIFY(firstSavedBody.isDetached());
    QVERIFY(firstSavedLinks.isDetached());
    QCOMPARE(next.cards().at(1), saved);
    QCOMPARE(next.cardFieldSearchIndex().records(CardFieldSearch::Scope::main).at(1).item, CardFieldItem(saved));
    // The map is compared with that of a build that had the saved card from the start, so nodes
    // still made from the old body or links would show.
    QCOMPARE(next.vaultMapProjection().nodes, buildVaultIndex([&] {
        VaultIndexSources again = sampleSources();
        again.placedCards[1] = saved;
        return again;
    }()).vaultMapProjection().nodes);
}

void VaultIndexTest::singleCardEditsSearchLikeAFullBuild()
{
    using Edit = std::function<VaultIndex(const VaultIndex &)>;
    // The edits run one after the other on the same index, so each lambda finds its card by the
    // position it has after the edits before it. Reordering or inserting rows changes which cards
    // the later ones touch.
    const QList<std::pair<const char *, Edit>> edits{
        {"body of a placed card (quick form)",
            [](const VaultIndex &index) {
                ZettelCard saved = index.cards().at(1);
                saved.body = QStringLiteral("Rewritten");
                return index.applyPlacedCardEdit(saved);
            }},
        {"placed card becomes a hub",
            [](const VaultIndex &index) { return index.applyPlacedCardEdit(hub(index.cards().at(0))); }},
        {"hub stops being one",
            [](const VaultIndex &index) {
                // Removing the metadata key is what ends the hub state; the card must then leave
                // the hub records while it stays in the main ones.
                ZettelCard saved = index.cards().at(2);
                saved.metadata.remove(QStringLiteral("hub"));
                return index.applyPlacedCardEdit(saved);
            }},
        {"placed card moves to a new address",
            [](const VaultIndex &index) {
                // Neither the file nor the address is known, so only the uuid says which card this
                // is. It is the one of the card Two, which disappears, and the saved card goes to
                // the end of the list at address 5.
                ZettelCard saved = placedCard(QStringLiteral("5"), QStringLiteral("Moved"), {}, std::nullopt,
                    QStringLiteral("5--moved.md"));
                saved.uuid = index.cards().at(1).uuid;
                return index.applyPlacedCardEdit(saved);
            }},
        {"new placed card between others",
            [](const VaultIndex &index) {
                // Address 2 is free since the move above, and 2a sorts between 1 and 3, so the
                // card lands at position 1.
                return index.insertPlacedCard(placedCard(QStringLiteral("2a"), QStringLiteral("Inserted")));
            }},
        {"inbox card saved under a new name",
            [](const VaultIndex &index) {
                // The uuid i-1 matches I-1 without regard to case, so the card under the old file
                // name is replaced and no third inbox card appears.
                return index.applyCardEdit(VaultIndexedCard(CardFieldItem(inboxCard(
                    QStringLiteral("20250101000000--renamed.md"), QStringLiteral("Renamed"), {}, QStringLiteral("i-1")))));
            }},
        {"literature note whose citekey two notes share",
            [](const VaultIndex &index) {
                // KEY1 fits both notes once case is ignored. The file k1.md settles it, and the
                // note in k1b.md stays.
                return index.applyCardEdit(VaultIndexedCard(CardFieldItem(
                    literatureNote(QStringLiteral("KEY1"), QStringLiteral("Saved lit"), {}, QStringLiteral("k1.md")))));
            }},
        {"pending note",
            [](const VaultIndex &index) {
                PendingLiteratureNote saved = index.pendingLiteratureNotes().first();
                saved.title = QStringLiteral("Pending saved");
                return index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));
            }},
        {"edit of a card the index does not hold",
            [](const VaultIndex &index) {
                return index.applyPlacedCardEdit(placedCard(QStringLiteral("77"), QStringLiteral("Stranger")));
            }},
    };

    VaultIndex index = buildVaultIndex(sampleSources());
    for (const auto &[name, edit] : edits) {
        // Read before the edit, because the check at the end of the round expects the signature to
        // have moved on by exactly one step.
        const qint64 signatureBefore = index.cardFieldSearchIndex().mainRecordsSignature();
        index = edit(index);
        VaultIndexSources fresh;
        // The fresh build starts from the edited index's own lists. It therefore tests the search
        // records against those lists, while the lists themselves are checked after the loop.
        fresh.placedCards = index.cards();
        fresh.inboxCards = index.unplacedCards();
        fresh.literatureNotes = index.literatureNotes();
        fresh.pendingLiteratureNotes = index.pendingLiteratureNotes();
        const VaultIndex rebuilt = buildVaultIndex(fresh);
        for (const Scope scope : {Scope::main, Scope::pending, Scope::hubs, Scope::literature, Scope::pendingLiterature}) {
            // The message names the edit and the scope and lists both sets of titles, since one
            // failing round out of many would otherwise be hard to place.
            QVERIFY2(index.cardFieldSearchIndex().records(scope) == rebuilt.cardFieldSearchIndex().records(scope),
                qPrintable(QStringLiteral("%1, scope %2: %3 instead of %4")
                               .arg(QLatin1String(name))
                               .arg(int(scope))
                               .arg(titles(index.cardFieldSearchIndex().records(scope)).join(u','),
                                   titles(rebuilt.cardFieldSearchIndex().records(scope)).join(u','))));
        }
        // The signature takes one step for every edit in the table, also for those that touch only
        // inbox cards or notes and for the card the index does not hold.
        QCOMPARE(index.cardFieldSearchIndex().mainRecordsSignature(), nextRecordListSignature(signatureBefore));
    }
    // Each edit replaced one card: the note saved under its own file left the
    // note sharing its citation key alone, and the move took the place of the
    // first card whose uuid was "uuid-1" only.
    QCOMPARE(index.literatureNotes().size(), 2);
    QCOMPARE(index.literatureNotes().at(0).title, QStringLiteral("Lit twin"));
    QCOMPARE(index.literatureNotes().at(1).title, QStringLiteral("Saved lit"));
    QStringList placedTitles;
    for (const ZettelCard &card : index.cards())
        placedTitles.append(card.title);
    QCOMPARE(placedTitles, (QStringList{"One", "Inserted", "Hub three", "First at 4a", "Second at 4a", "Moved"}));
    // Saving a card that the index does not hold records its file but adds no card, so the set of
    // files can be larger than the lists.
    QVERIFY(index.cardDocumentURLs().contains(cardPath(QStringLiteral("77--card.md"))));
    QVERIFY(!index.card(cardPath(QStringLiteral("77--card.md"))));
}

void VaultIndexTest::savingAnInboxCardUnderANewName()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    const UnplacedCard saved = inboxCard(QStringLiteral("20250101000000--renamed.md"), QStringLiteral("Renamed"), {},
        QStringLiteral("I-1"));
    const VaultIndex edited = index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));
    // The old file name has to leave the set along with the card, or the set would go on naming a
    // file that was renamed away.
    QVERIFY(!edited.cardDocumentURLs().contains(cardPath(QStringLiteral("20250101000000--a.md"))));
    QVERIFY(edited.cardDocumentURLs().contains(saved.fileURL));
    QCOMPARE(edited.unplacedCards().size(), 2);
    // The renamed card keeps its time stamp and so stays behind the newer one at position 1.
    QCOMPARE(edited.unplacedCards().at(1), saved);
    QCOMPARE(edited.unplacedCard(saved.id), saved);
    QCOMPARE(edited.indexEntries(), index.indexEntries());
}

void VaultIndexTest::inPlaceTitleEditFollowsIndexLinks()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    ZettelCard saved = index.cards().at(1);
    saved.title = QStringLiteral("Two renamed");
    const VaultIndex edited = index.applyPlacedCardEdit(saved);
    QCOMPARE(edited.cards().at(1), saved);
    QCOMPARE(edited.card(saved.id), saved);
    // The link is found through its address 2. Its title was stored in the entry as "Two", so the
    // edit has to rewrite the entry as well as the card.
    QCOMPARE(edited.indexEntries().first().links.first().title, QStringLiteral("Two renamed"));
    QCOMPARE(edited.indexedCardsByID().value(VaultIndexedCardID::placed(saved.id)).item(), CardFieldItem(saved));
    // The search record holds a folded title of its own, which would keep matching the old name if
    // the edit left it alone.
    QCOMPARE(edited.cardFieldSearchIndex().records(Scope::main).at(1).normalizedTitle.toString(), QStringLiteral("two renamed"));
}

namespace {

QStringList describe(const VaultIndex &index)
{
    QStringList lines;
    for (const ZettelCard &card : index.cards())
        lines.append(QStringLiteral("placed %1 %2 %3").arg(card.zettelID, card.title, card.fileURL.section(u'/', -1)));
    for (const UnplacedCard &card : index.unplacedCards())
        lines.append(QStringLiteral("inbox %1 %2").arg(card.title, card.fileURL.section(u'/', -1)));
    for (const LiteratureNote &note : index.literatureNotes())
        lines.append(QStringLiteral("lit %1 %2 %3").arg(note.citekey, note.title, note.fileURL.section(u'/', -1)));
    for (const PendingLiteratureNote &note : index.pendingLiteratureNotes())
        lines.append(QStringLiteral("pending %1 %2").arg(note.title, note.fileURL.section(u'/', -1)));
    return lines;
}

// The tables, projections and diagnostics that a full build derives from
// the edited index's own lists; `contentOnly` leaves out what a content-only
// in-place edit may leave with the card's previous value.
void compareWithBuildOfItsLists(const VaultIndex &index, bool contentOnly)
{
    // QCOMPARE leaves only the function it stands in. After a failure here the calling test is
    // marked as failed but runs on.
    const VaultIndex built = buildVaultIndex(index.sources());
    QCOMPARE(index.cards(), built.cards());
    QCOMPARE(index.cardsByID(), built.cardsByID());
    QCOMPARE(index.cardsByZettelID(), built.cardsByZettelID());
    QCOMPARE(index.cardsByUUID(), built.cardsByUUID());
    QCOMPARE(index.literatureNotesByUUID(), built.literatureNotesByUUID());
    QCOMPARE(index.pendingLiteratureNotesByUUID(), built.pendingLiteratureNotesByUUID());
    QCOMPARE(index.occupiedZettelIDs(), built.occupiedZettelIDs());
    QCOMPARE(index.diagnostics(), built.diagnostics());
    QCOMPARE(index.contextProjection().rootCardIDs, built.contextProjection().rootCardIDs);
    QCOMPARE(index.contextProjection().hubCardIDs, built.contextProjection().hubCardIDs);
    QCOMPARE(index.contextProjection().recentCardIDs, built.contextProjection().recentCardIDs);
    // These tables hold whole cards, and after an edit of the body alone they may still have the
    // card as it was before. They are compared only when the caller says that no such leftover is
    // allowed.
    if (!contentOnly) {
        QCOMPARE(index.indexedCards(), built.indexedCards());
        QCOMPARE(index.indexedCardsByID(), built.indexedCardsByID());
        QCOMPARE(index.indexedCardsByZettelID(), built.indexedCardsByZettelID());
    }
    for (const Scope scope : {Scope::main, Scope::pending, Scope::hubs, Scope::literature, Scope::pendingLiterature})
        QCOMPARE(index.cardFieldSearchIndex().records(scope), built.cardFieldSearchIndex().records(scope));
}

} // namespace

void VaultIndexTest::manyInPlaceEditsKeepEveryCard()
{
    // Enough saves in place that the kept replacements are folded into the
    // card list now and then.
    VaultIndexSources sources;
    for (int i = 1; i <= 200; ++i)
        sources.placedCards.append(placedCard(QString::number(i), QStringLiteral("Card %1").arg(i)));
    VaultIndex index = buildVaultIndex(sources);
    QList<ZettelCard> expected = index.cards();
    for (int round = 0; round < 150; ++round) {
        // 7 and 200 have no common factor, so 150 rounds touch 150 different cards: positions 0,
        // 7, 14 up to 196, then 3, 10 and so on. The saves are spread over the list and no card is
        // saved twice.
        ZettelCard saved = expected.at((round * 7) % expected.size());
        saved.body = QStringLiteral("Round %1").arg(round);
        expected[(round * 7) % expected.size()] = saved;
        index = index.applyPlacedCardEdit(saved);
    }
    QCOMPARE(index.cards().toList(), expected);
    // Position 7 was saved in round 1, long before the last edit, so this shows that an early
    // replacement outlives the later ones.
    QCOMPARE(index.card(expected.at(7).id), expected.at(7));
    compareWithBuildOfItsLists(index, true);
}

void VaultIndexTest::aLongCardsBodyEditLeavesNoEarlierValue()
{
    // The earlier value of a long card, kept in the tables beside the saved
    // one, would hold its body and references twice for nothing.
    VaultIndexSources sources;
    sources.placedCards = {placedCard(QStringLiteral("1"), QStringLiteral("Root")),
        placedCard(QStringLiteral("1a"), QStringLiteral("Long"), QString(1 << 20, u'x')),
        placedCard(QStringLiteral("1b"), QStringLiteral("Sibling"))};
    const VaultIndex index = buildVaultIndex(sources);
    ZettelCard saved = index.cards().at(1);
    saved.body = QString(1 << 20, u'y') + QStringLiteral(" [[1b]]");
    saved.references.cardLinks = {CardLinkReference{QStringLiteral("1b"), std::nullopt, QStringLiteral("[[1b]]"), 0}};

    const VaultIndex edited = index.applyPlacedCardEdit(saved);
    QCOMPARE(edited.card(saved.id), saved);
    // Title and address are unchanged, yet the strict comparison is asked for: with a card this
    // long, all the tables have to take the saved value.
    compareWithBuildOfItsLists(edited, false);
    const ZettelCard sibling = edited.cards().at(2);
    // 1a and 1b share the parent 1. The neighbour is therefore a second way to reach the saved
    // card, and it must lead to the new body.
    QCOMPARE(edited.neighborhoodProjection().neighborhood(sibling).siblings, QList<ZettelCard>{saved});
}

void VaultIndexTest::anEditReplacesExactlyOneCard_data()
{
    QTest::addColumn<VaultIndexSources>("sources");
    QTest::addColumn<VaultIndexedCard>("saved");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("removedURLs");

    // Two cards at one address, as a sync conflict leaves them.
    VaultIndexSources twins;
    // The twins share address and uuid, so only the file tells them apart.
    twins.placedCards = {placedCard(QStringLiteral("4a"), QStringLiteral("First"), {}, QStringLiteral("U-1"),
                             QStringLiteral("4a--first.md")),
        placedCard(QStringLiteral("4a"), QStringLiteral("Second"), {}, QStringLiteral("U-1"), QStringLiteral("4a--second.md")),
        placedCard(QStringLiteral("5"), QStringLiteral("Five"))};
    // The file decides before uuid and address: by either of those the first twin would match as
    // well and be overwritten.
    ZettelCard second = twins.placedCards.at(1);
    second.body = QStringLiteral("new body");
    QTest::addRow("second twin, body only (in place)")
        << twins << VaultIndexedCard(CardFieldItem(second)) << false
        << QStringList{"placed 4a First 4a--first.md", "placed 4a Second 4a--second.md", "placed 5 Five 5--card.md"}
        << QStringList{};
    second.title = QStringLiteral("Second renamed");
    // The address is kept twice, as text and in parsed form, so both are set. The new letter case
    // alone does not move this card, as 4a already sorts before 4A.
    second.zettelID = QStringLiteral("4A");
    second.folgezettel = FolgezettelID::parse(second.zettelID);
    QTest::addRow("second twin, title and letter case (in place)")
        << twins << VaultIndexedCard(CardFieldItem(second)) << false
        << QStringList{"placed 4a First 4a--first.md", "placed 4A Second renamed 4a--second.md",
               "placed 5 Five 5--card.md"}
        << QStringList{};
    ZettelCard first = twins.placedCards.at(0);
    first.zettelID = QStringLiteral("4A");
    first.folgezettel = FolgezettelID::parse(first.zettelID);
    QTest::addRow("a new letter case moves the first twin past the second")
        << twins << VaultIndexedCard(CardFieldItem(first)) << false
        << QStringList{"placed 4a Second 4a--second.md", "placed 4A First 4a--first.md", "placed 5 Five 5--card.md"}
        << QStringList{};
    // The address changes but the file stays, so the card moves to the end of the list and no file
    // leaves the set.
    ZettelCard moved = twins.placedCards.at(1);
    moved.zettelID = QStringLiteral("6");
    moved.folgezettel = FolgezettelID::parse(moved.zettelID);
    QTest::addRow("second twin moves to a new address")
        << twins << VaultIndexedCard(CardFieldItem(moved)) << false
        << QStringList{"placed 4a First 4a--first.md", "placed 5 Five 5--card.md", "placed 6 Second 4a--second.md"}
        << QStringList{};
    ZettelCard renamed = twins.placedCards.at(2);
    renamed.id = renamed.fileURL = cardPath(QStringLiteral("5--renamed.md"));
    // The file is new and the uuid, trimmed and folded, is that of both twins, so the first in box
    // order gives way. The card this one was copied from stays, because its file is a different
    // one.
    renamed.uuid = QStringLiteral(" u-1 ");
    renamed.zettelID = QStringLiteral("7");
    QTest::addRow("new file with a twin's uuid takes the first twin's place")
        << twins << VaultIndexedCard(CardFieldItem(renamed)) << false
        << QStringList{"placed 4a Second 4a--second.md", "placed 5 Five 5--card.md", "placed 7 Five 5--renamed.md"}
        << QStringList{cardPath(QStringLiteral("4a--first.md"))};
    // With neither a known file nor a uuid, the address is what is left to go by, and the card at
    // 5 is replaced.
    ZettelCard newFile = placedCard(QStringLiteral("5"), QStringLiteral("Five again"), {}, std::nullopt,
        QStringLiteral("5--again.md"));
    QTest::addRow("new file at a taken address replaces the card there")
        << twins << VaultIndexedCard(CardFieldItem(newFile)) << false
        << QStringList{"placed 4a First 4a--first.md", "placed 4a Second 4a--second.md",
               "placed 5 Five again 5--again.md"}
        << QStringList{cardPath(QStringLiteral("5--card.md"))};
    ZettelCard again = twins.placedCards.at(2);
    // The last column sends this row through insertPlacedCard, which must not add a second card
    // for a file that the index already holds.
    again.title = QStringLiteral("Five inserted again");
    QTest::addRow("inserting a card whose file is held saves it")
        << twins << VaultIndexedCard(CardFieldItem(again)) << true
        << QStringList{"placed 4a First 4a--first.md", "placed 4a Second 4a--second.md",
               "placed 5 Five inserted again 5--card.md"}
        << QStringList{};

    VaultIndexSources notes;
    notes.literatureNotes = {literatureNote(QStringLiteral("Key"), QStringLiteral("A"), {}, QStringLiteral("a.md")),
        literatureNote(QStringLiteral("key"), QStringLiteral("B"), {}, QStringLiteral("b.md"))};
    notes.pendingLiteratureNotes = {pendingNote(QStringLiteral("p1.md"), QStringLiteral("S"), {}, QStringLiteral("P1")),
        pendingNote(QStringLiteral("p2.md"), QStringLiteral("s"), {}, QStringLiteral("P2"))};
    notes.inboxCards = {inboxCard(QStringLiteral("1--x.md"), QStringLiteral("X"), {}, QStringLiteral(" ")),
        inboxCard(QStringLiteral("2--y.md"), QStringLiteral("Y"), {}, QStringLiteral("I-Y"))};
    LiteratureNote b = notes.literatureNotes.at(1);
    b.title = QStringLiteral("B saved");
    QTest::addRow("note sharing a citation key keeps the other")
        << notes << VaultIndexedCard(CardFieldItem(b)) << false
        << QStringList{"inbox Y 2--y.md", "inbox X 1--x.md", "lit Key A a.md", "lit key B saved b.md",
               "pending P1 p1.md", "pending P2 p2.md"}
        << QStringList{};
    LiteratureNote c = literatureNote(QStringLiteral("KEY"), QStringLiteral("C"), {}, QStringLiteral("c.md"));
    // The uuid outranks the citation key: by key alone the note A would match first, but the one
    // replaced is B.
    c.uuid = b.uuid;
    QTest::addRow("note renamed with its uuid replaces that note, not the first with its key")
        << notes << VaultIndexedCard(CardFieldItem(c)) << false
        << QStringList{"inbox Y 2--y.md", "inbox X 1--x.md", "lit Key A a.md", "lit KEY C c.md", "pending P1 p1.md",
               "pending P2 p2.md"}
        << QStringList{cardPath(QStringLiteral("b.md"))};
    PendingLiteratureNote p2 = notes.pendingLiteratureNotes.at(1);
    p2.title = QStringLiteral("P2 saved");
    QTest::addRow("pending notes sharing a source id")
        << notes << VaultIndexedCard(CardFieldItem(p2)) << false
        << QStringList{"inbox Y 2--y.md", "inbox X 1--x.md", "lit Key A a.md", "lit key B b.md", "pending P1 p1.md",
               "pending P2 saved p2.md"}
        << QStringList{};
    // X has a blank uuid too, yet it is not replaced. The saved card matches nothing, so the lists
    // stay as they are and only its file joins the set.
    UnplacedCard blank = inboxCard(QStringLiteral("3--z.md"), QStringLiteral("Z"), {}, QStringLiteral(" "));
    QTest::addRow("blank inbox uuids are no identity")
        << notes << VaultIndexedCard(CardFieldItem(blank)) << false
        << QStringList{"inbox Y 2--y.md", "inbox X 1--x.md", "lit Key A a.md", "lit key B b.md", "pending P1 p1.md",
               "pending P2 p2.md"}
        << QStringList{};
    UnplacedCard y = inboxCard(QStringLiteral("4--y-renamed.md"), QStringLiteral("Y renamed"), {}, QStringLiteral("i-y"));
    QTest::addRow("inbox card renamed with its uuid")
        << notes << VaultIndexedCard(CardFieldItem(y)) << false
        << QStringList{"inbox Y renamed 4--y-renamed.md", "inbox X 1--x.md", "lit Key A a.md", "lit key B b.md",
               "pending P1 p1.md", "pending P2 p2.md"}
        << QStringList{cardPath(QStringLiteral("2--y.md"))};
}

void VaultIndexTest::anEditReplacesExactlyOneCard()
{
    QFETCH(VaultIndexSources, sources);
    QFETCH(VaultIndexedCard, saved);
    QFETCH(bool, insert);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, removedURLs);

    const VaultIndex index = buildVaultIndex(sources);
    const ZettelCard *placed = saved.item().placedCard();
    // Inserting is for placed cards only, so a row that asks for it must carry one; otherwise
    // placed is null here. Inbox cards and notes go through applyCardEdit.
    const VaultIndex edited = insert ? index.insertPlacedCard(*placed)
        : placed                     ? index.applyPlacedCardEdit(*placed)
                                     : index.applyCardEdit(saved);
    QCOMPARE(describe(edited), expected);

    QSet<QString> urls = index.cardDocumentURLs();
    for (const QString &url : removedURLs)
        urls.remove(url);
    // The saved card's file is expected in every case, also when the edit found no card to
    // replace. If the set has it already, nothing changes.
    urls.insert(saved.fileURL());
    QCOMPARE(edited.cardDocumentURLs(), urls);

    // The lookup has to use the index from before the edit, since the edited one would mostly
    // equal the saved card. A new file, title or address text makes this false, and the comparison
    // then covers every table.
    const bool contentOnly = placed && index.card(placed->id)
        && index.card(placed->id)->title == placed->title && index.card(placed->id)->zettelID == placed->zettelID;
    compareWithBuildOfItsLists(edited, contentOnly);
}

QTEST_GUILESS_MAIN(VaultIndexTest)
#include "tst_vault_index.moc"
