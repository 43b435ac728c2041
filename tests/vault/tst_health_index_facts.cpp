/*
 * Checks how a vault index and a bibliography are condensed into the plain lists and lookup tables
 * that the health checks use, and how note file names are read back from a hand-off manifest.
 * Everything is built in memory: the paths are only strings, and no file is opened.
 */
#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXParser.h"
#include "bibliography/PendingBibliographySources.h"
#include "index/VaultIndex.h"
#include "support/TestCards.h"
#include "vault/health/VaultHealthIndexFacts.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Returns a changed copy of the card with one reference per key, keeping repeats. Being a
// template, it serves all four card types.
template <typename Card>
Card citing(Card card, const QStringList &keys)
{
    for (const auto &key : keys)
        card.references.citationReferences.append(CitationReference{key, std::nullopt, "[@" + key + "]"});
    return card;
}

} // namespace

class HealthIndexFactsTest : public QObject {
    Q_OBJECT

private slots:
    void factsFromIndexAndBibliography();
    void manifestNoteFileNames();
};

void HealthIndexFactsTest::factsFromIndexAndBibliography()
{
    VaultIndexSources sources;
    // Passed in reverse box order so that the expected key list proves the sorting. Only card "2"
    // has a UUID.
    sources.placedCards = {citing(placedCard("2", "Two", {}, QString("UUID-2")), {"b"}),
                           citing(placedCard("1", "One"), {"a", "a"})};
    sources.inboxCards = {citing(inboxCard("20240101--in.md"), {"c"})};
    sources.literatureNotes = {citing(literatureNote("lit"), {"d"})};
    sources.pendingLiteratureNotes = {citing(pendingNote("p.md", "src-1"), {"e"})};
    const VaultIndex index = buildVaultIndex(sources);

    const QString bibURL = QStringLiteral("/vault/bibliography/bibliography.bib");
    // The semicolon separates two attachments in one file field.
    const auto entries = parseBibTeX(u"@book{Alpha, title={A}, file={a.pdf;/x/b.pdf}}\n@book{beta, title={B}}", bibURL);
    // Keyed by the lower-cased key, while the entry keeps its own spelling; that is why "Alpha" is
    // searched for in its original case below.
    QHash<QString, BibTeXEntry> byKey;
    for (const auto &entry : entries)
        byKey.insert(entry.key.toLower(), entry);
    const BibTeXBibliography bibliography(bibURL, byKey);

    const auto facts = makeVaultHealthIndexFacts(index, bibliography);
    // Placed cards in box order first, then inbox, literature and pending notes.
    QCOMPARE(collectCitationKeys(index), (QStringList{"a", "a", "b", "c", "d", "e"}));
    QCOMPARE(facts.citationKeys, collectCitationKeys(index));
    QCOMPARE(facts.pendingNoteFileURLs, QStringList{"/vault/cards/p.md"});
    // The UUID given as "UUID-2" is found under "uuid-2": the table stores lower-cased UUIDs, so a
    // caller has to lower-case before looking one up.
    QCOMPARE(facts.placedCardsByUUID.value("uuid-2"), (VaultHealthPlacedCard{"2", "Two", "/vault/cards/2--card.md"}));
    // Card "1" has no UUID but is still reachable by its address, so this table holds both cards.
    QCOMPARE(facts.placedCardsByZettelID.size(), 2);
    QCOMPARE(facts.bibliographyFileURL, std::optional(bibURL));
    QCOMPARE(facts.bibliographyKeyCount, 2);
    QCOMPARE(facts.sortedEntries.size(), 2);
    // Searches by key so that the test does not depend on the entry's position.
    const auto alpha = std::find_if(facts.sortedEntries.cbegin(), facts.sortedEntries.cend(),
                                    [](const auto &entry) { return entry.key == QLatin1String("Alpha"); });
    QVERIFY(alpha != facts.sortedEntries.cend());
    // The paths stay as written. Resolving them against the .bib folder is left to a later step.
    QCOMPARE(alpha->attachmentRawPaths, (QStringList{"a.pdf", "/x/b.pdf"}));
    QCOMPARE(alpha->fileURL, bibURL);

    // Without a bibliography the file is an absent optional, not an empty string, so "none" can be
    // told apart.
    const auto empty = makeVaultHealthIndexFacts(VaultIndex::empty(), BibTeXBibliography());
    QVERIFY(!empty.bibliographyFileURL);
    QVERIFY(empty.citationKeys.isEmpty() && empty.sortedEntries.isEmpty());
}

void HealthIndexFactsTest::manifestNoteFileNames()
{
    PendingBibliographyImportManifest manifest;
    manifest.version = 1;
    manifest.sources.resize(2);
    manifest.sources[0].noteFileName = QStringLiteral("a.md");
    manifest.sources[1].noteFileName = QStringLiteral("b.md");
    // Encoding and decoding must agree on the format and keep the order of the sources.
    QCOMPARE(decodePendingManifestNoteFileNames(encodePendingBibliographyManifest(manifest)),
             std::optional(QStringList{"a.md", "b.md"}));
    // Valid JSON is not enough: here the version is a string and there are no sources, so the
    // result is empty, just as for text that is not JSON.
    QVERIFY(!decodePendingManifestNoteFileNames("{\"version\":\"1\"}"));
    QVERIFY(!decodePendingManifestNoteFileNames("not json"));
}

QTEST_GUILESS_MAIN(HealthIndexFactsTest)
#include "tst_health_index_facts.moc"
