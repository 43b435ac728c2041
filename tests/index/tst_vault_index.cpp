#include "index/VaultIndex.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

#include <functional>

using namespace sarvinel;
using namespace sarvinel::testing;
using Scope = CardFieldSearch::Scope;

namespace {

IndexEntry entryFiling(const QString &title, const QString &address, const QString &linkTitle)
{
    return IndexEntry{title, title, {}, {IndexEntryLink{address, linkTitle}}, QStringLiteral("/vault/index/t.md")};
}

VaultIndexSources sampleSources()
{
    VaultIndexSources sources;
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
    sources.literatureNotes[0].uuid = QStringLiteral(" ");
    sources.literatureNotes[1].uuid = QString();
    sources.pendingLiteratureNotes = {pendingNote(QStringLiteral("p.md"), QStringLiteral("S-1"), {}, QStringLiteral("Pending"))};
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
    void savingAnInboxCardUnderANewName();
    void inPlaceTitleEditFollowsIndexLinks();
};

void VaultIndexTest::buildSortsAndKeepsFirstKeys()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    QStringList placedTitles;
    for (const ZettelCard &card : index.cards())
        placedTitles.append(card.title);
    // 4A and 4a sort by their raw texts: "4a" before "4A".
    QCOMPARE(placedTitles, (QStringList{"One", "Two", "Hub three", "First at 4a", "Second at 4a"}));
    QCOMPARE(index.unplacedCards().first().title, QStringLiteral("Newer"));

    QCOMPARE(index.cardsByZettelID().value(QStringLiteral("4a")).title, QStringLiteral("First at 4a"));
    QCOMPARE(index.indexedCardsByZettelID().value(QStringLiteral("4a")).item().title(), QStringLiteral("First at 4a"));
    QCOMPARE(index.occupiedZettelIDs(), (QSet<QString>{"1", "2", "3", "4a"}));
    // The uuids " UUID-1 " and "uuid-1" share a key: the first in box order wins;
    // the blank uuid gives no entry.
    QCOMPARE(index.cardsByUUID().keys(), QList<QString>{"uuid-1"});
    QCOMPARE(index.cardsByUUID().value(QStringLiteral("uuid-1")).title, QStringLiteral("Two"));
    QCOMPARE(index.literatureNotesByUUID().keys(), QList<QString>{QString()});
    QCOMPARE(index.literatureNotesByUUID().value(QString()).title, QStringLiteral("Lit"));

    QCOMPARE(index.cardDocumentURLs().size(), 10);
    QCOMPARE(index.indexedCards().size(), 10);
    QCOMPARE(index.cardFieldSearchIndex(), CardFieldSearchIndex::build(index.cards(), index.unplacedCards(),
                                              index.literatureNotes(), index.pendingLiteratureNotes()));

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
    QVERIFY(buildVaultIndex(sources) != VaultIndex::empty());
}

void VaultIndexTest::singleCardEditsSearchLikeAFullBuild()
{
    using Edit = std::function<VaultIndex(const VaultIndex &)>;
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
                ZettelCard saved = index.cards().at(2);
                saved.metadata.remove(QStringLiteral("hub"));
                return index.applyPlacedCardEdit(saved);
            }},
        {"placed card moves to a new address",
            [](const VaultIndex &index) {
                ZettelCard saved = placedCard(QStringLiteral("5"), QStringLiteral("Moved"), {}, std::nullopt,
                    QStringLiteral("5--moved.md"));
                saved.uuid = index.cards().at(1).uuid;
                return index.applyPlacedCardEdit(saved);
            }},
        {"new placed card between others",
            [](const VaultIndex &index) {
                return index.insertPlacedCard(placedCard(QStringLiteral("2a"), QStringLiteral("Inserted")));
            }},
        {"inbox card saved under a new name",
            [](const VaultIndex &index) {
                return index.applyCardEdit(VaultIndexedCard(CardFieldItem(inboxCard(
                    QStringLiteral("20250101000000--renamed.md"), QStringLiteral("Renamed"), {}, QStringLiteral("i-1")))));
            }},
        {"literature note whose citekey two notes share",
            [](const VaultIndex &index) {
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
        const qint64 signatureBefore = index.cardFieldSearchIndex().mainRecordsSignature();
        index = edit(index);
        VaultIndexSources fresh;
        fresh.placedCards = index.cards();
        fresh.inboxCards = index.unplacedCards();
        fresh.literatureNotes = index.literatureNotes();
        fresh.pendingLiteratureNotes = index.pendingLiteratureNotes();
        const VaultIndex rebuilt = buildVaultIndex(fresh);
        for (const Scope scope : {Scope::main, Scope::pending, Scope::hubs, Scope::literature, Scope::pendingLiterature}) {
            QVERIFY2(index.cardFieldSearchIndex().records(scope) == rebuilt.cardFieldSearchIndex().records(scope),
                qPrintable(QStringLiteral("%1, scope %2: %3 instead of %4")
                               .arg(QLatin1String(name))
                               .arg(int(scope))
                               .arg(titles(index.cardFieldSearchIndex().records(scope)).join(u','),
                                   titles(rebuilt.cardFieldSearchIndex().records(scope)).join(u','))));
        }
        QCOMPARE(index.cardFieldSearchIndex().mainRecordsSignature(), nextRecordListSignature(signatureBefore));
    }
    QCOMPARE(index.literatureNotes().size(), 2);
    QCOMPARE(index.literatureNotes().at(0).title, QStringLiteral("Saved lit"));
    QCOMPARE(index.literatureNotes().at(1).title, QStringLiteral("Saved lit"));
    // The move took the places of both cards whose uuid was "uuid-1".
    QCOMPARE(index.cards().at(1).title, QStringLiteral("Inserted"));
    QCOMPARE(index.cards().size(), 6);
    QVERIFY(index.cardDocumentURLs().contains(cardPath(QStringLiteral("77--card.md"))));
    QVERIFY(!index.card(cardPath(QStringLiteral("77--card.md"))));
}

void VaultIndexTest::savingAnInboxCardUnderANewName()
{
    const VaultIndex index = buildVaultIndex(sampleSources());
    const UnplacedCard saved = inboxCard(QStringLiteral("20250101000000--renamed.md"), QStringLiteral("Renamed"), {},
        QStringLiteral("I-1"));
    const VaultIndex edited = index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));
    QVERIFY(!edited.cardDocumentURLs().contains(cardPath(QStringLiteral("20250101000000--a.md"))));
    QVERIFY(edited.cardDocumentURLs().contains(saved.fileURL));
    QCOMPARE(edited.unplacedCards().size(), 2);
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
    QCOMPARE(edited.indexEntries().first().links.first().title, QStringLiteral("Two renamed"));
    QCOMPARE(edited.indexedCardsByID().value(VaultIndexedCardID::placed(saved.id)).item(), CardFieldItem(saved));
    QCOMPARE(edited.cardFieldSearchIndex().records(Scope::main).at(1).normalizedTitle, QStringLiteral("two renamed"));
}

QTEST_GUILESS_MAIN(VaultIndexTest)
#include "tst_vault_index.moc"
