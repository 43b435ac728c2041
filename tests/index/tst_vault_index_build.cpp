/*
 * Loads one generated vault from disk into an index and checks its parts against the same parts
 * recomputed by calling the step functions directly on the index's own lists. initTestCase fills
 * the shared folder and index; Qt Test runs it first and skips the other slots if it fails, so
 * they can rely on both. Neither test changes them, so the order of the two does not matter.
 */
#include "../../bench/VaultGenerator.h"

#include "index/VaultIndexLoading.h"
#include "index/VaultValidation.h"
#include "model/CardOrders.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

// A vault large enough that every step of the build runs on several
// threads, and the steps at the same time: each part of the index must be
// what the step alone makes of the sorted lists.
class VaultIndexBuildTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void concurrentBuildMatchesEachStepAlone();
    void loadingTwiceGivesEqualIndexes();

private:
    // Has to live as long as the tests: its files are deleted with it, and the second load reads
    // them again.
    QTemporaryDir m_folder;
    VaultIndex m_index;
};

void VaultIndexBuildTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_folder.isValid());
    QVERIFY(bench::generateVault(1500, 7).writeTo(m_folder.path()));
    m_index = loadVaultIndex(m_folder.path(), m_folder.path());
    // With an empty vault or no diagnostics, the later comparisons could pass without testing
    // anything.
    QVERIFY(m_index.cards().size() > 1000);
    QVERIFY(!m_index.diagnostics().isEmpty());
}

void VaultIndexBuildTest::concurrentBuildMatchesEachStepAlone()
{
    const VaultIndex &index = m_index;
    const QList<ZettelCard> &cards = index.cards();
    QList<ZettelCard> resorted = cards;
    // Starting from the reverse shows that the box order does not lean on the input order: cards
    // that tie could come out swapped and fail the comparison. The list is a copy, so the index
    // keeps its own order.
    std::reverse(resorted.begin(), resorted.end());
    sortCardsInBoxOrder(resorted);
    QCOMPARE(resorted, cards);

    QCOMPARE(index.anchorProjection(), makeAnchorRecords(cards));
    QCOMPARE(index.contextProjection(), makeContextProjection(cards));
    QCOMPARE(index.neighborhoodProjection(), makeNeighborhoodProjection(cards));
    QCOMPARE(index.vaultMapProjection(), makeVaultMapProjection(cards, index.literatureNotes()));
    QCOMPARE(index.indexEntryProjection(), makeIndexEntryProjection(index.indexEntries(), index.cardsByZettelID()));
    QVERIFY(index.cardFieldSearchIndex()
        == CardFieldSearchIndex::build(cards, index.unplacedCards(), index.literatureNotes(),
            index.pendingLiteratureNotes()));

    // The diagnostics, put together one card after another.
    QList<VaultIndexDiagnostic> diagnostics = index.parseDiagnostics();
    diagnostics.append(duplicateUUIDDiagnostics(cards, index.unplacedCards(), index.literatureNotes(),
        index.pendingLiteratureNotes()));
    diagnostics.append(duplicateZettelIDDiagnostics(cards));
    const QSet<QString> addresses = placedAddressSet(cards);
    for (const ZettelCard &card : cards)
        diagnostics.append(validatePlacedCard(card, addresses, index.bibliography()));
    for (const UnplacedCard &card : index.unplacedCards())
        diagnostics.append(validateInboxCard(card, addresses, index.bibliography()));
    for (const LiteratureNote &note : index.literatureNotes())
        diagnostics.append(validateLiteratureNote(note, addresses, index.bibliography()));
    for (const PendingLiteratureNote &note : index.pendingLiteratureNotes())
        diagnostics.append(validatePendingLiteratureNote(note, addresses, index.bibliography()));
    // Lists compare element by element, so the groups appended above must be brought into the
    // order the index holds.
    sortDiagnostics(diagnostics);
    QCOMPARE(index.diagnostics(), diagnostics);
}

void VaultIndexBuildTest::loadingTwiceGivesEqualIndexes()
{
    const VaultIndex again = loadVaultIndex(m_folder.path(), m_folder.path());
    QVERIFY(again == m_index);
}

QTEST_GUILESS_MAIN(VaultIndexBuildTest)
#include "tst_vault_index_build.moc"
