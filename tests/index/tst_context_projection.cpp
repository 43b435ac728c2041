/*
 * Checks the lists of root cards, recent cards and hubs, and the table of hubs that link to each
 * target. Sample cards are built into a projection whose text is compared with a written-out
 * expectation. One card is then edited, and the patched projection must read the same as a fresh
 * build from the edited list. The patch also receives the edited cards, both by id and in box
 * order, so these must already contain the edit.
 */
#include "model/CardOrders.h"
#include "index/VaultContextProjection.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

Q_DECLARE_METATYPE(sarvinel::ZettelCard)

namespace {

// Ids are shown as the file name without "/vault/cards/" and ".md".
QString shortID(const QString &id)
{
    // Expects an id made of the card folder, a name and ".md"; the prefix is cut by its length and
    // the extension by its three characters.
    QString name = id.mid(cardPath(QString()).size());
    name.chop(3);
    return name;
}

QString joined(const QList<QString> &ids)
{
    QStringList names;
    for (const QString &id : ids)
        names.append(shortID(id));
    return names.join(u' ');
}

// Backlink lists are shown sorted: a patch appends the edited hub at the end
// where a build lists hubs in box order.
QString dump(const VaultContextProjection &projection, bool sortBacklinks = false)
{
    QStringList lines{QStringLiteral("roots: ") + joined(projection.rootCardIDs),
        QStringLiteral("recent: ") + joined(projection.recentCardIDs),
        QStringLiteral("hubs: ") + joined(projection.hubCardIDs)};
    // Sorting the keys keeps the text independent of the order in which the table returns them.
    QStringList keys = projection.hubBacklinkCardIDsByTargetZettelID.keys();
    keys.sort();
    for (const QString &key : keys) {
        QList<QString> ids = projection.hubBacklinkCardIDsByTargetZettelID.value(key);
        // Sorting makes the order irrelevant but keeps duplicates, so a hub filed twice still has
        // to appear twice.
        if (sortBacklinks)
            std::sort(ids.begin(), ids.end());
        lines.append(key + QStringLiteral(" <- ") + joined(ids));
    }
    return lines.join(u'\n');
}

ZettelCard card(const QString &address, const QString &fileName, const QString &updated = QString(),
    const QString &created = QString())
{
    ZettelCard result = placedCard(address, address, {}, std::nullopt, fileName + QStringLiteral(".md"));
    // Null means no entry, while an empty string is stored as a blank one. The sample uses both:
    // {} leaves "updated" out, and "" puts it in blank.
    if (!updated.isNull())
        result.metadata.insert(QStringLiteral("updated"), updated);
    if (!created.isNull())
        result.metadata.insert(QStringLiteral("created"), created);
    return result;
}

ZettelCard linking(ZettelCard card, const QStringList &targets)
{
    // The last field is the link's position, taken from the list size before the append: 0 for the
    // first link, 1 for the second. Links the card already has are kept.
    for (const QString &target : targets)
        card.references.cardLinks.append(CardLinkReference{target, std::nullopt, QStringLiteral("[[%1]]").arg(target),
            int(card.references.cardLinks.size())});
    return card;
}

ZettelCard withMetadata(ZettelCard card, const QString &key, const QString &value)
{
    card.metadata.insert(key, value);
    return card;
}

ZettelCard withoutMetadata(ZettelCard card, const QString &key)
{
    card.metadata.remove(key);
    return card;
}

// Takes the name without ".md". The id changes along with the path because the two are the same
// text.
ZettelCard renamed(ZettelCard card, const QString &fileName)
{
    card.fileURL = cardPath(fileName + QStringLiteral(".md"));
    card.id = card.fileURL;
    return card;
}

// Stamps of every kind: "updated" older than another card's "created",
// "updated" present but blank (no fallback to "created"), no stamp at all,
// and equal stamps that fall back to box order.
QList<ZettelCard> sampleCards()
{
    // The values "YES" on 0 and "on" or "y" on 6 and 6a test what counts as a hub: the first does,
    // the other two do not. 6a links to 3 so that a backlink from a card that is no hub would show
    // up.
    return {
        card(QStringLiteral("12"), QStringLiteral("twelve"), QStringLiteral("2026-03-01")),
        card(QStringLiteral("12a"), QStringLiteral("twelve-a"), QStringLiteral("2026-01-01"), QStringLiteral("2026-05-01")),
        card(QStringLiteral("3"), QStringLiteral("three"), {}, QStringLiteral("2026-02-01")),
        card(QStringLiteral("3b"), QStringLiteral("three-b"), QStringLiteral(""), QStringLiteral("2026-09-09")),
        linking(withMetadata(withMetadata(card(QStringLiteral("0"), QStringLiteral("zero"), QStringLiteral("2026-03-01")),
                                 QStringLiteral("type"), QStringLiteral("Zettel ")),
                    QStringLiteral("hub"), QStringLiteral("YES")),
            {QStringLiteral("4A"), QStringLiteral("4a"), QStringLiteral("3")}),
        linking(hub(card(QStringLiteral("5"), QStringLiteral("five"))), {QStringLiteral("3"), QStringLiteral("Ωμέγα")}),
        hub(card(QStringLiteral("6"), QStringLiteral("six"), QStringLiteral("2026-04-01")), QStringLiteral("on")),
        linking(hub(card(QStringLiteral("6a"), QStringLiteral("six-a")), QStringLiteral("y")), {QStringLiteral("3")}),
        card(QStringLiteral("bad address"), QStringLiteral("invalid"), QStringLiteral("2026-06-01")),
    };
}

QHash<QString, ZettelCard> byID(const QList<ZettelCard> &cards)
{
    QHash<QString, ZettelCard> table;
    for (const ZettelCard &card : cards)
        table.insert(card.id, card);
    return table;
}

// A card with this name must be in the list. The reference is valid only while the list lives
// unchanged.
const ZettelCard &named(const QList<ZettelCard> &cards, const QString &fileName)
{
    return *std::find_if(cards.cbegin(), cards.cend(),
        [&](const ZettelCard &c) { return shortID(c.id) == fileName; });
}

} // namespace

class ContextProjectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void build();
    void patchMatchesFreshBuild_data();
    void patchMatchesFreshBuild();
    void mostRecentCardThatGrewKeepsTheList();
};

void ContextProjectionTest::build()
{
    // With no cards the three labels remain and no backlink lines follow.
    QCOMPARE(dump(makeContextProjection({})), QStringLiteral("roots: \nrecent: \nhubs: "));

    // The legacy root 0 counts as a root; an invalid address never does.
    // The hub at 0 links to 4A and 4a, so it is filed twice under 4a.
    QCOMPARE(dump(makeContextProjection(sampleCards())),
        QStringLiteral("roots: zero three five six twelve\n"
                       "recent: invalid six zero twelve three twelve-a three-b five six-a\n"
                       "hubs: zero five\n"
                       "3 <- zero five\n"
                       "4a <- zero zero\n"
                       "ωμέγα <- five"));
}

void ContextProjectionTest::patchMatchesFreshBuild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ZettelCard>("edited");

    const QList<ZettelCard> cards = sampleCards();
    const ZettelCard &three = named(cards, "three");
    const ZettelCard &six = named(cards, "six");
    const ZettelCard &five = named(cards, "five");
    // The stamp moves from February to December, so the card must jump ahead of "invalid", the
    // most recent until then.
    QTest::newRow("stamp grows to the top") << "three" << withMetadata(three, "updated", "2026-12-31");
    // The top card falls to 2026-02-15, which puts it between twelve (03-01) and three (02-01).
    QTest::newRow("most recent becomes older") << "invalid" << withMetadata(named(cards, "invalid"), "updated", "2026-02-15");
    // Now 0, 12 and 12a share the stamp 2026-03-01 and must be listed in that order.
    QTest::newRow("stamp ties, box order decides") << "twelve-a" << withMetadata(named(cards, "twelve-a"), "updated", "2026-03-01");
    // Blank counts as no stamp, so 12 joins 3b, 5 and 6a at the end and comes last among them by
    // address.
    QTest::newRow("blank updated drops to the end") << "twelve" << withMetadata(named(cards, "twelve"), "updated", "");
    QTest::newRow("becomes a hub with links") << "six" << linking(hub(six), {"12", "3"});
    // The links stay in the card, but they no longer count. Five was the only hub linking to
    // Ωμέγα, so that whole entry has to go.
    QTest::newRow("stops being a hub") << "five" << withoutMetadata(five, "hub");
    // The new link is added to the two that five already has, and the target 12A is filed under
    // 12a.
    QTest::newRow("hub changes its links") << "five" << linking(five, {"12A"});
    // The lambda is called on the spot, because two fields, the address text and its parsed form,
    // must change together before the card goes into the row.
    QTest::newRow("address case only") << "twelve-a" << [&] {
        ZettelCard edited = named(cards, "twelve-a");
        edited.zettelID = "12A";
        edited.folgezettel = FolgezettelID::parse(edited.zettelID);
        return edited;
    }();
    // The id of this card stands in all three lists and in the entries for 3 and 4a, twice in the
    // latter. Each of these has to take the new id.
    QTest::newRow("renamed hub") << "zero" << renamed(named(cards, "zero"), "zero-renamed");
}

void ContextProjectionTest::patchMatchesFreshBuild()
{
    QFETCH(QString, name);
    QFETCH(ZettelCard, edited);

    const QList<ZettelCard> cards = sampleCards();
    const ZettelCard &old = named(cards, name);
    QList<ZettelCard> editedCards = cards;
    // `old` refers into `cards`, which keeps its own data when the copy is changed, so the value
    // searched for stays intact.
    std::replace(editedCards.begin(), editedCards.end(), old, edited);
    // The index hands the patch its card list in box order.
    const VaultContextProjection fresh = makeContextProjection(editedCards);
    sortCardsInBoxOrder(editedCards);

    const VaultContextProjection patched =
        makeContextProjection(cards).replacingCard(old, edited, byID(editedCards), editedCards);
    // Backlinks are sorted on both sides, as the patch may list an edited hub in another place
    // than the build does.
    QCOMPARE(dump(patched, true), dump(fresh, true));
    // A target that has lost its last hub must leave the table rather than stay with an empty
    // list.
    for (const QList<QString> &ids : patched.hubBacklinkCardIDsByTargetZettelID)
        QVERIFY(!ids.isEmpty());
}

void ContextProjectionTest::mostRecentCardThatGrewKeepsTheList()
{
    const QList<ZettelCard> cards = sampleCards();
    const ZettelCard &top = named(cards, "invalid");
    // The card already leads with 2026-06-01, so a later stamp cannot change its place.
    const ZettelCard grown = withMetadata(top, "updated", "2026-07-01");
    QList<ZettelCard> editedCards = cards;
    std::replace(editedCards.begin(), editedCards.end(), top, grown);

    const VaultContextProjection projection = makeContextProjection(cards);
    // The projection lists ids and not stamps, so with the order unchanged the patched one must
    // equal the one before the edit.
    QCOMPARE(projection.replacingCard(top, grown, byID(editedCards), editedCards), projection);
}

// No test here needs a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ContextProjectionTest)
#include "tst_context_projection.moc"
