/*
 * Drives a vault index through random edits and checks, after each step that reports a change,
 * that the updated index agrees with a full load of the folder. writeVault fills a temporary
 * folder, conflicts included. Session then holds the index: step() writes to the folder and
 * replaces the index with what the matching edit or refresh call returns. Disk and index must move
 * together, so the file is written first and the index is told afterwards. Session also tracks
 * whether older values may linger in the index, which the comparison has to know.
 */
#include "../../bench/VaultGenerator.h"
#include "index/VaultIndexLoading.h"
#include "index/VaultIndexRefresh.h"
#include "index/VaultIndexedCard.h"
#include "model/CardOrders.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileOperations.h"
#include "store/CardReaders.h"
#include "store/CardSaves.h"
#include "store/InboxCardWriters.h"
#include "support/VaultIndexComparison.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A generated vault with the conflicts that sync leaves behind: a second
// card at a taken address, a copy sharing a card's uuid, a second
// literature note for one citation key.
void writeVault(const QString &folder, quint32 seed)
{
    const bench::GeneratedVault generated = bench::generateVault(36, seed);
    QVERIFY(generated.writeTo(folder));
    // A failed QVERIFY in here leaves only the lambda, so later writes still run. The file is
    // flushed and closed when the lambda returns. QFile creates no folders, so the generated vault
    // has to be written first.
    const auto write = [&](const QString &relativePath, const QString &text) {
        QFile file(folder + u'/' + relativePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    const QString twinAddress = generated.placedAddresses.at(3);
    // The file name keeps the generated spelling while zettel-id is in upper case: for an address
    // such as 12a the twin would claim 12A, the same address once letter case is ignored.
    write(QStringLiteral("cards/%1--twin.md").arg(twinAddress),
        QStringLiteral(":ZETTEL:\n:type: zettel\n:zettel-id: %1\n:title: Twin\n:updated: 2030-01-01T00:00:00Z\n:END:\n\n"
                       "# Twin\n\nA twin at [[%2]].\n")
            .arg(twinAddress.toUpper(), generated.placedAddresses.at(0)));
    // This uuid and the one in the next file differ only in letter case, so normalizedUUID makes
    // them equal. The next card also links to this one and to the doubled address.
    write(QStringLiteral("cards/900--copy.md"),
        QStringLiteral(":ZETTEL:\n:id: shared-uuid\n:type: zettel\n:zettel-id: 900\n:title: Copy\n:END:\n\n# Copy\n"));
    write(QStringLiteral("cards/901--original.md"),
        QStringLiteral(":ZETTEL:\n:id: Shared-UUID\n:type: zettel\n:zettel-id: 901\n:title: Original\n:hub: yes\n:END:\n\n"
                       "# Original\n\nLinks [[900]] and [[%1]].\n")
            .arg(twinAddress));
    write(QStringLiteral("cards/literature/second-note.md"),
        QStringLiteral(":ZETTEL:\n:id: second-note\n:type: lit\n:citekey: %1\n:title: Second note\n:END:\n\n# Second note\n")
            .arg(generated.citekeys.first().toUpper()));
}

QString placedText(const ZettelCard &card)
{
    return renderCardDocument(QStringLiteral("ZETTEL"), cardMetadata(card.metadata), {}, card.title, card.body);
}

// Trimming and lower-casing make "Shared-UUID " equal to "shared-uuid". A missing uuid stays
// missing, so two cards without one compare equal, while a card that gains or loses one does not.
std::optional<QString> normalizedUUID(const std::optional<QString> &value)
{
    return value ? std::optional<QString>(value->trimmed().toLower()) : std::nullopt;
}

// Whether the save of a placed card is patched in place: the card it
// replaces keeps its address (ignoring case) and uuid.
bool staysInPlace(const VaultIndex &index, const ZettelCard &saved)
{
    // A negative position means the save replaces no card of the index, so there is nothing to
    // patch.
    const qsizetype position = replacedCardPosition(index.cards(), saved);
    if (position < 0)
        return false;
    const ZettelCard &stored = index.cards().at(position);
    const auto &cards = index.cards();
    // The saved card must still fit between its neighbours, or the patched list would no longer be
    // sorted. Ties are accepted, since only a card that strictly precedes the wrong neighbour
    // fails. The first card has no left neighbour and the last no right one, so those sides pass
    // unchecked.
    const bool keepsItsPlace = (position == 0 || !precedesInBoxOrder(saved, cards.at(position - 1)))
        && (position + 1 == cards.size() || !precedesInBoxOrder(cards.at(position + 1), saved));
    return stored.zettelID.toLower() == saved.zettelID.toLower() && normalizedUUID(stored.uuid) == normalizedUUID(saved.uuid)
        && keepsItsPlace;
}

// Whether it is also content-only, leaving the indexed-card tables and the
// neighbourhoods with the card's previous value.
bool isContentOnly(const VaultIndex &index, const ZettelCard &saved)
{
    // The lookup goes by id, so a save whose id the index does not know is not content-only. The
    // address is compared exactly here, unlike in staysInPlace: going from 700a to 700A can stay
    // in place but is not content-only.
    const std::optional<ZettelCard> stored = index.card(saved.id);
    return staysInPlace(index, saved) && stored && stored->title == saved.title && stored->zettelID == saved.zettelID
        && stored->isHub() == saved.isHub();
}

// Plays the edits of a user and of other programs on one vault folder. The seed fixes the sequence
// of random numbers, but cards are picked from the current index, so what a step does also depends
// on the steps before it.
class Session {
public:
    Session(const QString &vault, quint32 seed)
        : m_vault(vault)
        , m_random(seed)
        , m_index(loadVaultIndex(vault, vault))
    {
    }

    // One save or outside change and the index update that follows it; a
    // description of what was done, empty when nothing could be done.
    QString step()
    {
        try {
            return unguardedStep();
        } catch (const std::exception &) {
            // A writer refused (a taken file name): nothing was written.
            return {};
        }
    }

    const VaultIndex &index() const { return m_index; }
    bool mayHoldStaleValues() const { return m_stale; }

private:
    QString unguardedStep()
    {
        // The clock moves on before use, so the first step is stamped one second past midnight and
        // later steps get later times.
        const QDateTime now = QDateTime(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC).addSecs(++m_clock);
        // Out of ten draws, three save a placed card, two (8 and 9) change a file from outside,
        // and the other five kinds get one each.
        switch (m_random.bounded(10)) {
        case 0:
        case 1:
        case 2:
            return savePlacedCard();
        case 3:
            return insertPlacedCard();
        case 4: {
            if (m_index.unplacedCards().isEmpty())
                return {};
            const UnplacedCard &card = m_index.unplacedCards().at(m_random.bounded(int(m_index.unplacedCards().size())));
            // A draw of 1 keeps the title and changes the body alone; a draw of 0 picks a new
            // title, which may happen to equal the old one.
            const UnplacedCard saved = updateInboxCard(card, m_random.bounded(2) ? card.title : pickTitle(), pickBody(), now).card;
            // The reference card points into the index that edited() replaces, so only the copy in
            // saved may be used after this call.
            edited(m_index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved))), false);
            return QStringLiteral("inbox save ") + saved.fileURL;
        }
        case 5: {
            if (m_index.literatureNotes().isEmpty())
                return {};
            const LiteratureNote &note = m_index.literatureNotes().at(m_random.bounded(int(m_index.literatureNotes().size())));
            const LiteratureNote saved = updateLiteratureNote(note, m_random.bounded(2) ? note.title : pickTitle(), pickBody(), now).card;
            edited(m_index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved))), false);
            return QStringLiteral("literature save ") + saved.fileURL;
        }
        case 6: {
            const auto &notes = m_index.pendingLiteratureNotes();
            if (notes.isEmpty())
                return {};
            const PendingLiteratureNote &note = notes.at(m_random.bounded(int(notes.size())));
            const PendingLiteratureNote saved
                = updatePendingLiteratureNote(note, m_random.bounded(2) ? note.title : pickTitle(), pickBody(), now).card;
            edited(m_index.applyCardEdit(VaultIndexedCard(CardFieldItem(saved))), false);
            return QStringLiteral("pending save ") + saved.fileURL;
        }
        case 7: {
            // A new inbox card reaches the index through the refresh for changed files, not
            // through an edit call, so this step covers the path for files the index has not seen.
            const UnplacedCard card = createInboxCard(m_vault, pickTitle(), pickBody(), now);
            return refreshed({card.fileURL}, QStringLiteral("new inbox card ") + card.fileURL);
        }
        default:
            return changeOutside();
        }
    }

    QString pickTitle() { return QStringLiteral("Title %1").arg(m_random.bounded(40)); }
    QString pickBody()
    {
        const auto &cards = m_index.cards();
        // The link goes to a card in the current index, possibly the edited card itself. Without
        // literature notes the citation key is "none". There must be at least one placed card to
        // pick from.
        return QStringLiteral("Body %1 links [[%2]] and cites [@%3].")
            .arg(m_random.bounded(1000))
            .arg(cards.at(m_random.bounded(int(cards.size()))).zettelID)
            .arg(m_index.literatureNotes().isEmpty() ? QStringLiteral("none") : m_index.literatureNotes().first().citekey);
    }

    // Values left behind by a content-only edit stay until the next rebuild.
    void edited(VaultIndex next, bool inPlace, bool contentOnly = false)
    {
        // A body save that keeps title, address and hub state sets the flag. A hub flip after it
        // that is patched in place keeps the flag, as the older values are still there. An inbox
        // save passes false for both and clears it.
        m_stale = contentOnly || (m_stale && inPlace);
        m_index = std::move(next);
    }

    QString refreshed(const QSet<QString> &urls, const QString &what)
    {
        // The urls must name the files just changed, since the index learns of the change only
        // from them. An empty result is turned into a text starting with FAILED, which the test
        // looks for and reports.
        std::optional<VaultIndex> next = refreshIndexForChangedFiles(m_index, urls, m_vault);
        if (!next)
            return QStringLiteral("FAILED: no refresh for ") + what;
        // A refresh of one placed card is patched in place too and leaves
        // earlier previous values where they were.
        m_index = std::move(*next);
        return what;
    }

    // Now and then a card that shares its address or uuid with another.
    ZettelCard pickPlacedCard()
    {
        const auto &cards = m_index.cards();
        // One draw in three looks for conflicts, which a plain pick would seldom hit. If there are
        // none, the plain pick at the end is used.
        if (m_random.bounded(3) == 0) {
            QList<ZettelCard> conflicted;
            for (const ZettelCard &card : cards) {
                // The map gives one card per address. When that is a card other than this one, the
                // two share the address; the same goes for the uuid map.
                const auto byAddress = m_index.cardsByZettelID().constFind(card.zettelID.toLower());
                const auto byUUID = card.uuid ? m_index.cardsByUUID().constFind(normalizedUUID(card.uuid).value())
                                              : m_index.cardsByUUID().cend();
                const bool sharesAddress = byAddress != m_index.cardsByZettelID().cend() && byAddress->id != card.id;
                const bool sharesUUID = byUUID != m_index.cardsByUUID().cend() && byUUID->id != card.id;
                if (sharesAddress || sharesUUID) {
                    conflicted.append(card);
                    // The card the map gives is added too, so both sides of a conflict can be
                    // picked. When address and uuid are both shared, the one found by address is
                    // taken.
                    conflicted.append(sharesAddress ? *byAddress : *byUUID);
                }
            }
            if (!conflicted.isEmpty())
                return conflicted.at(m_random.bounded(int(conflicted.size())));
        }
        return cards.at(m_random.bounded(int(cards.size())));
    }

    QString savePlacedCard()
    {
        const ZettelCard stored = pickPlacedCard();
        ZettelCard card = stored;
        QString target = stored.fileURL;
        QString what;
        switch (m_random.bounded(6)) {
        case 0:
            what = QStringLiteral("body");
            break;
        case 1:
            what = QStringLiteral("title");
            card.title = pickTitle();
            card.metadata.insert(QStringLiteral("title"), card.title);
            break;
        case 2:
            what = QStringLiteral("hub flip");
            if (card.isHub())
                card.metadata.remove(QStringLiteral("hub"));
            else
                card.metadata.insert(QStringLiteral("hub"), QStringLiteral("yes"));
            break;
        case 3:
            what = QStringLiteral("address letter case");
            // Only the metadata changes here; the saved card gets its address when it is read back
            // from the file. 700a becomes 700A and the other way round, while an address of digits
            // alone, such as 900, stays as it is.
            card.metadata.insert(QStringLiteral("zettel-id"),
                card.zettelID == card.zettelID.toUpper() ? card.zettelID.toLower() : card.zettelID.toUpper());
            break;
        case 4: {
            // A new address, sometimes one that another card holds.
            const auto &cards = m_index.cards();
            // A new address lies between 700a and 749a, apart from the 800 to 899 used for
            // inserted cards. Repeated draws can still give an address that is already taken.
            const QString address = m_random.bounded(3) == 0
                ? cards.at(m_random.bounded(int(cards.size()))).zettelID
                : QStringLiteral("%1a").arg(700 + m_random.bounded(50));
            what = QStringLiteral("address ") + address;
            card.metadata.insert(QStringLiteral("zettel-id"), address);
            target = m_vault + QStringLiteral("/cards/%1--moved.md").arg(address);
            break;
        }
        default:
            what = QStringLiteral("rename");
            target = m_vault + QStringLiteral("/cards/%1--renamed-%2.md").arg(stored.zettelID).arg(m_random.bounded(1000));
            break;
        }
        card.body = pickBody();
        // A card saved under a new name is known by its uuid, else by its
        // address. When a copy shares them (or the card has no uuid and a
        // new address), nothing in the saved value tells which file it came
        // from; the refresh that the file monitor starts then sets the index
        // right. Such a card keeps its name here.
        ZettelCard prospective = card;
        prospective.id = target;
        // The card's own zettelID still holds the old address, so the new one is taken from the
        // metadata that will be written.
        prospective.zettelID = card.metadata.value(QStringLiteral("zettel-id"));
        // The lookup must lead back to the very card being saved. If it finds another card or
        // none, the file keeps its name, but a changed address in the metadata is still written.
        if (target != stored.fileURL
            && replacedCardPosition(m_index.cards(), prospective) != m_index.cards().indexOf(stored))
            target = stored.fileURL;
        try {
            writeCardFile(stored.fileURL, target, card, placedText(card));
        } catch (...) {
            // An empty text makes the test skip this round, and the index stays as it was.
            return {};
        }
        // Reading the file back gives the index the card as parsed from disk, which is also what
        // the full load will see.
        const ZettelCard saved = readPlacedCard(target);
        // Both questions compare the save with the index before the edit, so they must be answered
        // before edited() replaces it.
        const bool inPlace = staysInPlace(m_index, saved);
        const bool contentOnly = isContentOnly(m_index, saved);
        edited(m_index.applyPlacedCardEdit(saved), inPlace, contentOnly);
        return QStringLiteral("placed save (%1) %2").arg(what, saved.fileURL);
    }

    QString insertPlacedCard()
    {
        const QString address = QStringLiteral("%1").arg(800 + m_random.bounded(100));
        ZettelCard card;
        card.title = pickTitle();
        card.body = pickBody();
        card.metadata = {{QStringLiteral("type"), QStringLiteral("zettel")}, {QStringLiteral("zettel-id"), address},
            {QStringLiteral("title"), card.title}, {QStringLiteral("id"), newCardIdentifier()}};
        // The clock is raised here as well, so two inserted cards never share a file name even
        // when they draw the same address. On the first step it goes from 1 to 2 and the name ends
        // in new-2.
        const QString target = m_vault + QStringLiteral("/cards/%1--new-%2.md").arg(address).arg(++m_clock);
        try {
            writeNewMainBoxCardFile(target, placedText(card));
        } catch (...) {
            return {};
        }
        // An insertion is not counted as in place, so it clears the note of older values.
        edited(m_index.insertPlacedCard(readPlacedCard(target)), false);
        return QStringLiteral("new placed card ") + target;
    }

    // Another program rewrites, removes or adds a card file.
    QString changeOutside()
    {
        const auto &cards = m_index.indexedCards();
        const QString path = cards.at(m_random.bounded(int(cards.size()))).fileURL();
        if (m_random.bounded(3) == 0) {
            QFile::remove(path);
            return refreshed({path}, QStringLiteral("removed ") + path);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return {};
        QByteArray text = file.readAll();
        // Only files that contain this type line change here; the others just get the appended
        // text, with its link to address 1.
        text.replace(":type: inbox", ":type: memo");
        text += "\nAppended by another program [[1]].\n";
        // Reading has moved the position to the end. Cutting the file to nothing brings it back to
        // the start, so the new text replaces the old instead of following it.
        file.resize(0);
        file.write(text);
        // Closing writes out what is still buffered; the refresh must find the whole text on disk.
        file.close();
        return refreshed({path}, QStringLiteral("rewritten ") + path);
    }

    QString m_vault;
    QRandomGenerator m_random;
    VaultIndex m_index;
    // True while the index may hold values from before a content-only edit. It starts false
    // because the index comes from a full load.
    bool m_stale = false;
    int m_clock = 0;
};

} // namespace

class VaultIndexEditsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void savesAndChangesMatchAFullLoad_data();
    void savesAndChangesMatchAFullLoad();
};

void VaultIndexEditsTest::savesAndChangesMatchAFullLoad_data()
{
    QTest::addColumn<quint32>("seed");
    // The seed shapes both the generated vault and the steps taken on it, and each seed is
    // reported as a row of its own.
    for (quint32 seed : {3u, 5u, 7u, 256u})
        QTest::addRow("seed %u", seed) << seed;
}

void VaultIndexEditsTest::savesAndChangesMatchAFullLoad()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeVault(dir.path(), seed);
    // A failed check inside writeVault returns from that function only, so the test has to ask
    // before it goes on with a half-written vault. The same holds for compareWithFullLoad below.
    if (QTest::currentTestFailed())
        return;
    Session session(dir.path(), seed);
    QStringList history;
    for (int round = 0; round < 24; ++round) {
        const QString what = session.step();
        if (what.isEmpty())
            continue;
        history.append(what);
        QVERIFY2(!what.startsWith(QLatin1String("FAILED")), qPrintable(what));
        // Comparing after every change, not just at the end, ties a difference to the step that
        // brought it in. The flag is passed because a fresh load cannot contain the older values
        // an edited index may still hold.
        compareWithFullLoad(session.index(), loadVaultIndex(dir.path(), dir.path()), session.mayHoldStaleValues());
        if (QTest::currentTestFailed()) {
            // The whole history is printed, since a difference can depend on earlier steps and not
            // only on the last one.
            qWarning().noquote() << "after:" << history.join(QStringLiteral("\n  "));
            return;
        }
    }
}

// Runs without a graphical interface. The moc file included below is needed because the class with
// Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(VaultIndexEditsTest)
#include "tst_vault_index_edits.moc"
