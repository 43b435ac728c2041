/*
 * Checks the search index as a value: it is built from placed cards, inbox cards, literature notes
 * and pending notes, and an edit, replacement or insertion returns a new index beside the old one.
 * A changed record is usually laid over the stored lists as an override, with a withdrawn id where
 * the old one no longer holds. mainRecords() and its siblings give the stored lists, while
 * records(scope) gives the merged view, so comparing the two shows where a change landed. The
 * tests also follow the five list signatures, which one change moves by one step. Each test builds
 * its own small index and shares no state with the others.
 */
#include "model/LongCardBody.h"
#include "search/CardFieldSearchIndex.h"
#include "support/TestCards.h"

#include <QtTest>

#include <limits>

using namespace sarvinel;
using namespace sarvinel::testing;
using Scope = CardFieldSearch::Scope;
using ID = CardFieldItem::ID;

namespace {

// Reads the folded id, so expected values are in lower case: the note "Key" comes out as "key",
// and the pending note with source "S" as "pending_s".
QStringList displayIDs(const CardFieldSearchIndex::RecordList &records)
{
    QStringList ids;
    for (const CardFieldSearchRecord &record : records)
        ids.append(record.normalizedID);
    return ids;
}

// Two indexes are compared position by position, so the order must stay the same for both sides.
QList<qint64> signatures(const CardFieldSearchIndex &index)
{
    return {index.mainRecordsSignature(), index.pendingRecordsSignature(), index.hubRecordsSignature(),
        index.literatureRecordsSignature(), index.pendingLiteratureRecordsSignature()};
}

// Takes the list by value, so the caller's list is untouched. Equality with an updated index's
// signatures shows that all five moved by exactly one step, even those of lists the changed card
// is not in.
QList<qint64> raised(QList<qint64> values)
{
    for (qint64 &value : values)
        value = nextRecordListSignature(value);
    return values;
}

// Gives the order of the main list as build() lays it out, placed cards before inbox cards. The
// ids must be those of the state after the change, which is why callers pass the renamed or moved
// card.
QList<ID> mainIDs(const QList<ZettelCard> &placed, const QList<UnplacedCard> &inbox = {})
{
    QList<ID> ids;
    for (const ZettelCard &card : placed)
        ids.append(ID::placed(card.id));
    for (const UnplacedCard &card : inbox)
        ids.append(ID::unplaced(card.id));
    return ids;
}

} // namespace

class SearchIndexTest : public QObject {
    Q_OBJECT

private slots:
    void emptyVault();
    // One record of each kind plus a hub, so that some records stand in two lists at once.
    void buildPlacesEveryRecord();
    void hubRule_data();
    void hubRule();
    void recordsAreFoldedOnly();
    void duplicateCardsAndCandidates();
    void quickEditShadowsTheStoredRecord();
    void longCardsEditLetsGoOfItsEarlierRecord();
    void hubStatusChangeMovesTheRecord();
    void replacingUnderANewFileName();
    void cardsSharingAnAddressAreBothSuperseded();
    void insertingAWithdrawnIDRevivesIt();
    void signaturesWrapAround();
};

void SearchIndexTest::emptyVault()
{
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({}, {}, {}, {});
    QVERIFY(index.mainRecords().isEmpty() && index.pendingRecords().isEmpty() && index.hubRecords().isEmpty());
    QVERIFY(index.literatureRecords().isEmpty() && index.pendingLiteratureRecords().isEmpty());
    QVERIFY(index.recordsByID().isEmpty() && index.recordOverridesByID().isEmpty());
    QVERIFY(index.removedRecordIDs().isEmpty());
    const QList<qint64> values = signatures(index);
    // A set of size one means that all five empty lists have the same signature.
    QCOMPARE(QSet<qint64>(values.begin(), values.end()).size(), 1);
    QCOMPARE(index, CardFieldSearchIndex());
}

void SearchIndexTest::buildPlacesEveryRecord()
{
    const QList<ZettelCard> placed{placedCard(QStringLiteral("1")), hub(placedCard(QStringLiteral("2")))};
    const QList<UnplacedCard> inbox{inboxCard(QStringLiteral("20250102000000--b.md"))};
    const QList<LiteratureNote> literature{literatureNote(QStringLiteral("Key"))};
    const QList<PendingLiteratureNote> pending{pendingNote(QStringLiteral("p.md"), QStringLiteral("S"))};
    const CardFieldSearchIndex index = CardFieldSearchIndex::build(placed, inbox, literature, pending);

    QCOMPARE(displayIDs(index.mainRecords()), (QStringList{"1", "2", "20250102000000"}));
    QCOMPARE(displayIDs(index.pendingRecords()), QStringList{"20250102000000"});
    QCOMPARE(displayIDs(index.hubRecords()), QStringList{"2"});
    QCOMPARE(displayIDs(index.literatureRecords()), QStringList{"key"});
    QCOMPARE(displayIDs(index.pendingLiteratureRecords()), QStringList{"pending_s"});
    // The lists hold 3 + 1 + 1 + 1 + 1 = 7 entries, but the table has one entry per id. Card 2
    // (main and hubs) and the inbox card (main and pending) count once, which leaves 5.
    QCOMPARE(index.recordsByID().size(), 5);
    // Asking for the Index scope gives the main records.
    QCOMPARE(index.records(Scope::index), index.mainRecords());
    QCOMPARE(index.signature(Scope::hubs), index.hubRecordsSignature());
    // Signatures have to come out the same for equal input, or a cache would take an unchanged
    // vault for a changed one.
    QCOMPARE(CardFieldSearchIndex::build(placed, inbox, literature, pending), index);
    QVERIFY(index.mainRecordsSignature() != index.pendingRecordsSignature());
}

// A hub needs both the type and a hub value. Spaces around them and letter case are ignored;
// "yes", "true" and "1" count, "on" does not. The last row's null type stands for a card without
// that key.
void SearchIndexTest::hubRule_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("hubValue");
    QTest::addColumn<bool>("isHub");

    QTest::newRow("padded Zettel and Yes") << QStringLiteral("  Zettel ") << QStringLiteral(" Yes ") << true;
    QTest::newRow("true") << QStringLiteral("zettel") << QStringLiteral("TRUE") << true;
    QTest::newRow("1") << QStringLiteral("zettel") << QStringLiteral("1") << true;
    QTest::newRow("on") << QStringLiteral("zettel") << QStringLiteral("on") << false;
    QTest::newRow("no type") << QString() << QStringLiteral("yes") << false;
}

void SearchIndexTest::hubRule()
{
    QFETCH(QString, type);
    QFETCH(QString, hubValue);
    QFETCH(bool, isHub);

    ZettelCard card = placedCard(QStringLiteral("1"));
    // Removed first, so that the row with a null type tests a card that really lacks the key,
    // whatever placedCard put there.
    card.metadata.remove(QStringLiteral("type"));
    if (!type.isNull())
        card.metadata.insert(QStringLiteral("type"), type);
    card.metadata.insert(QStringLiteral("hub"), hubValue);
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({card}, {}, {}, {});
    QCOMPARE(index.hubRecords().size(), isHub ? 1 : 0);
    // The bucket must agree with the hub list: 1 for a hub, 0 for another placed card.
    QCOMPARE(CardFieldSearchIndex::listBucket(CardFieldItem(card)), isHub ? 1 : 0);
}

// Folding lowers case, drops accents and turns "ß" into "ss", but leaves spaces, asterisks and
// line breaks alone. A folded body can thus be longer than its source: "Straße" has six letters,
// "strasse" seven.
void SearchIndexTest::recordsAreFoldedOnly()
{
    const CardFieldSearchRecord record = CardFieldSearchRecord::make(
        CardFieldItem(placedCard(QStringLiteral("4A"), QStringLiteral("Café Noir"), QStringLiteral(" **Straße**  \n"))));
    QCOMPARE(record.normalizedID, QStringLiteral("4a"));
    QCOMPARE(record.normalizedTitle.toString(), QStringLiteral("cafe noir"));
    QCOMPARE(record.normalizedBody.toString(), QStringLiteral(" **strasse**  \n"));
}

void SearchIndexTest::duplicateCardsAndCandidates()
{
    ZettelCard first = placedCard(QStringLiteral("1"), QStringLiteral("First"));
    // A copy keeps the id, so two records compete for one entry in the table.
    ZettelCard second = first;
    second.title = QStringLiteral("Second");
    const LiteratureNote note = literatureNote(QStringLiteral("k"));
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({first, second}, {}, {note}, {});

    // The list keeps both records, while the table keeps the first. A lookup by id therefore gives
    // "First", not the later "Second".
    QCOMPARE(index.mainRecords().size(), 2);
    QCOMPARE(index.recordsByID().find(ID::placed(first.id))->normalizedTitle.toString(), QStringLiteral("first"));

    // Candidates ignore the scope and skip ids without a record.
    const QList<ID> candidates{ID::literature(note.id), ID::placed(QStringLiteral("/nowhere")), ID::placed(first.id)};
    // The result follows the candidates' order, note before card, and not the order of any list.
    // Neither record is a hub.
    QCOMPARE(displayIDs(index.records(Scope::hubs, candidates)), (QStringList{"k", "1"}));

    // A withdrawn id yields nothing, even when named as a candidate.
    const CardFieldSearchIndex updated = index.replacingRecord(CardFieldItem(placedCard(QStringLiteral("1"), {}, {}, {},
                                                                   QStringLiteral("renamed.md"))),
        {ID::placed(cardPath(QStringLiteral("renamed.md")))}, {ID::literature(note.id)}, {});
    // The replacement has address 1 under a new path, which withdraws the id that both stored
    // records share.
    QVERIFY(updated.records(Scope::main, QList<ID>{ID::placed(first.id)}).isEmpty());
}

// A short card's edit leaves the stored lists and the table alone and lays the new record over
// them. Only readers that go through records() see the new body.
void SearchIndexTest::quickEditShadowsTheStoredRecord()
{
    const ZettelCard card = placedCard(QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("old body"));
    const CardFieldSearchIndex index =
        CardFieldSearchIndex::build({placedCard(QStringLiteral("0")), card}, {inboxCard(QStringLiteral("i.md"))}, {}, {});
    ZettelCard saved = card;
    saved.body = QStringLiteral("New Body");

    const CardFieldSearchIndex updated = index.applyingCardEdit(CardFieldItem(saved));
    QCOMPARE(updated.mainRecords(), index.mainRecords());
    QCOMPARE(updated.pendingRecords(), index.pendingRecords());
    QCOMPARE(updated.records(Scope::main).at(1).normalizedBody.toString(), QStringLiteral("new body"));
    // The override takes the place of the stored record and is not added to it: cards 0 and 1 and
    // the inbox card still make three.
    QCOMPARE(updated.records(Scope::main).size(), 3);
    QCOMPARE(signatures(updated), raised(signatures(index)));
    // The table still gives the record with "old body", so a lookup in it alone is out of date
    // after such an edit.
    QCOMPARE(updated.recordsByID(), index.recordsByID());
    // Lists and table are equal here, so the comparison has to take in the overrides or the
    // signatures too.
    QVERIFY(updated != index);
}

// The length of the earlier body decides, not that of the saved one, which has only five
// characters. At this length the record is replaced in the stored lists and the table instead of
// being shadowed, or the long text would stay in memory behind its override.
void SearchIndexTest::longCardsEditLetsGoOfItsEarlierRecord()
{
    // A hub, so that its record stands in two stored lists.
    const ZettelCard card =
        hub(placedCard(QStringLiteral("1"), QStringLiteral("Long"), QString(LongCardBody::everyTableReplacedLength, u'a')));
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({placedCard(QStringLiteral("0")), card}, {}, {}, {});
    ZettelCard saved = card;
    saved.body = QStringLiteral("Saved");

    const CardFieldSearchIndex updated = index.applyingCardEdit(CardFieldItem(saved));
    // No list or table of the updated index holds the earlier card.
    QCOMPARE(updated.mainRecords().at(1).item, CardFieldItem(saved));
    QCOMPARE(updated.hubRecords().at(0).item, CardFieldItem(saved));
    QCOMPARE(updated.recordsByID().find(ID::placed(card.id))->item, CardFieldItem(saved));
    // Replacing one entry of the table must leave its neighbours in place.
    QCOMPARE(updated.recordsByID().find(ID::placed(placedCard(QStringLiteral("0")).id))->normalizedID,
        QStringLiteral("0"));
    QCOMPARE(updated.records(Scope::hubs).size(), 1);
    QCOMPARE(updated.records(Scope::main).at(1).normalizedBody.toString(), QStringLiteral("saved"));
    QCOMPARE(signatures(updated), raised(signatures(index)));
    // The index it came from is as it was.
    QCOMPARE(index.mainRecords().at(1).item, CardFieldItem(card));
    // The long record lives on in the older index, so its memory can go only when that index does
    // too.
    QCOMPARE(index.recordsByID().find(ID::placed(card.id))->item, CardFieldItem(card));

    // Its next edit, now short, shadows the saved record as any card's does.
    ZettelCard again = saved;
    again.body = QStringLiteral("Again");
    const CardFieldSearchIndex twice = updated.applyingCardEdit(CardFieldItem(again));
    // The stored lists stay unchanged this time, since the record being replaced now has the short
    // body "Saved".
    QCOMPARE(twice.mainRecords(), updated.mainRecords());
    QCOMPARE(twice.records(Scope::main).at(1).normalizedBody.toString(), QStringLiteral("again"));
}

// A change of hub status alters the stored hub list itself, unlike a plain edit, because an
// override can replace a record but not add or drop a place in the list.
void SearchIndexTest::hubStatusChangeMovesTheRecord()
{
    const QList<ZettelCard> cards{hub(placedCard(QStringLiteral("1"))), placedCard(QStringLiteral("2")),
        hub(placedCard(QStringLiteral("3")))};
    const CardFieldSearchIndex index = CardFieldSearchIndex::build(cards, {}, {}, {});

    const CardFieldSearchIndex becameHub = index.applyingCardEdit(CardFieldItem(hub(cards.at(1))));
    // Card 2 goes between 1 and 3, its place in the main order, and is not appended at the end.
    QCOMPARE(displayIDs(becameHub.hubRecords()), (QStringList{"1", "2", "3"}));
    QCOMPARE(becameHub.records(Scope::hubs).at(1).item, CardFieldItem(hub(cards.at(1))));

    // Starts from the index that already carries the first change, so the way back has to undo the
    // earlier insertion. Card 2 leaves the hubs but stays in the main list.
    const CardFieldSearchIndex stoppedBeingHub = becameHub.applyingCardEdit(CardFieldItem(cards.at(1)));
    QCOMPARE(displayIDs(stoppedBeingHub.hubRecords()), (QStringList{"1", "3"}));
    QCOMPARE(displayIDs(stoppedBeingHub.records(Scope::main)), (QStringList{"1", "2", "3"}));
    QCOMPARE(stoppedBeingHub.records(Scope::main).at(1).item, CardFieldItem(cards.at(1)));
}

// The new file name gives the card a new id, so the old record has to be recognised by something
// else. The two cards share their timestamp, and their last arguments differ only in case.
void SearchIndexTest::replacingUnderANewFileName()
{
    const UnplacedCard card = inboxCard(QStringLiteral("20250101000000--old.md"), QStringLiteral("Old"), {},
        QStringLiteral("U-1"));
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({placedCard(QStringLiteral("1"))}, {card}, {}, {});
    const UnplacedCard renamed = inboxCard(QStringLiteral("20250101000000--new.md"), QStringLiteral("New"), {},
        QStringLiteral("u-1"));

    const CardFieldSearchIndex updated = index.replacingRecord(CardFieldItem(renamed),
        mainIDs({placedCard(QStringLiteral("1"))}, {renamed}), {}, {});
    QVERIFY(updated.removedRecordIDs().contains(ID::unplaced(card.id)));
    // A withdrawn id must not keep an override as well, or the old card could come back through
    // it.
    QVERIFY(!updated.recordOverridesByID().contains(ID::unplaced(card.id)));
    QVERIFY(updated.recordOverridesByID().contains(ID::unplaced(renamed.id)));
    // One record and not two: the new one stands in for the old.
    QCOMPARE(updated.records(Scope::pending).size(), 1);
    QCOMPARE(updated.records(Scope::pending).first().normalizedTitle.toString(), QStringLiteral("new"));
    QVERIFY(updated.records(Scope::pending, QList<ID>{ID::unplaced(card.id)}).isEmpty());
    QCOMPARE(signatures(updated), raised(signatures(index)));
}

// Two files claim address 5, and the card is then saved under a third file name. Both older ids
// are stale, since nothing tells which of the two the saved card stands for.
void SearchIndexTest::cardsSharingAnAddressAreBothSuperseded()
{
    const ZettelCard a = placedCard(QStringLiteral("5"), {}, {}, {}, QStringLiteral("a.md"));
    const ZettelCard b = placedCard(QStringLiteral("5"), {}, {}, {}, QStringLiteral("b.md"));
    const CardFieldSearchIndex index =
        CardFieldSearchIndex::build({placedCard(QStringLiteral("1")), a, b}, {}, {}, {});
    const ZettelCard saved = placedCard(QStringLiteral("5"), QStringLiteral("Saved"), {}, {}, QStringLiteral("c.md"));

    QCOMPARE(index.staleRecordIDs(CardFieldItem(saved)), (QSet<ID>{ID::placed(a.id), ID::placed(b.id)}));
    const CardFieldSearchIndex updated = index.applyingCardEdit(CardFieldItem(saved));
    QCOMPARE(updated.mainRecords().at(1).item, CardFieldItem(saved));
    // Both places take the saved record, so it stands twice in the stored list, after card 1.
    QCOMPARE(updated.mainRecords().at(2).item, CardFieldItem(saved));
    QCOMPARE(updated.removedRecordIDs(), (QSet<ID>{ID::placed(a.id), ID::placed(b.id)}));
}

// Withdraws an id by moving its card to another path, then inserts a card with that very id again.
void SearchIndexTest::insertingAWithdrawnIDRevivesIt()
{
    const ZettelCard card = placedCard(QStringLiteral("1"), {}, {}, QStringLiteral("U"));
    const ZettelCard moved = placedCard(QStringLiteral("1"), {}, {}, QStringLiteral("U"), QStringLiteral("moved.md"));
    const CardFieldSearchIndex index = CardFieldSearchIndex::build({card}, {}, {}, {});
    const CardFieldSearchIndex replaced = index.replacingRecord(CardFieldItem(moved), mainIDs({moved}), {}, {});
    QVERIFY(replaced.removedRecordIDs().contains(ID::placed(card.id)));

    const CardFieldSearchIndex inserted = replaced.insertingRecord(CardFieldItem(card), mainIDs({card, moved}), {}, {});
    // If the id stayed withdrawn, the inserted card would be hidden although it is in the list of
    // main ids.
    QVERIFY(!inserted.removedRecordIDs().contains(ID::placed(card.id)));
    QCOMPARE(inserted.records(Scope::main).size(), 2);
    // Two steps from the first index: one for the replacement and one for the insertion.
    QCOMPARE(signatures(inserted), raised(raised(signatures(index))));
}

// The step after the largest value must be the smallest. Plain signed addition would overflow
// there, which is undefined behaviour in C++, and the step from -1 must give 0 without skipping
// it.
void SearchIndexTest::signaturesWrapAround()
{
    QCOMPARE(nextRecordListSignature(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::min());
    QCOMPARE(nextRecordListSignature(-1), qint64(0));
}

QTEST_GUILESS_MAIN(SearchIndexTest)
#include "tst_search_index.moc"
