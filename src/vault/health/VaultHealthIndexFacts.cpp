/*
 * Flattens a working index and its bibliography into plain values that the health sections can
 * read without either of them. Cards shrink to address, title and file, entries to key, file and
 * raw attachment paths, and citation keys are gathered into one list. A separate helper reduces
 * the bytes of a pending-source manifest to its note file names.
 */
#include "vault/health/VaultHealthIndexFacts.h"

#include "bibliography/BibTeXBibliography.h"
#include "bibliography/PendingBibliographySources.h"
#include "index/VaultIndex.h"

namespace sarvinel {

namespace {

// Takes whatever can be iterated and whose elements offer references.citationReferences, so one
// loop serves cards and literature notes alike.
template <typename Cards>
void appendCitationKeys(const Cards &cards, QStringList &keys)
{
    for (const auto &card : cards) {
        for (const auto &citation : card.references.citationReferences)
            keys.append(citation.key);
    }
}

VaultHealthPlacedCard placedCard(const ZettelCard &card)
{
    return VaultHealthPlacedCard{card.zettelID, card.title, card.fileURL};
}

} // namespace

QStringList collectCitationKeys(const VaultIndex &index)
{
    QStringList keys;
    appendCitationKeys(index.cards(), keys);
    appendCitationKeys(index.unplacedCards(), keys);
    appendCitationKeys(index.literatureNotes(), keys);
    appendCitationKeys(index.pendingLiteratureNotes(), keys);
    return keys;
}

VaultHealthIndexFacts makeVaultHealthIndexFacts(const VaultIndex &index, const BibTeXBibliography &bibliography)
{
    VaultHealthIndexFacts facts;
    facts.bibliographyFileURL = bibliography.fileURL;
    facts.bibliographyKeyCount = bibliography.entriesByKey.size();
    for (const auto &entry : bibliography.sortedEntries) {
        VaultHealthBibliographyEntry healthEntry{entry.key, entry.fileURL, {}};
        for (const auto &attachment : entry.attachments())
            healthEntry.attachmentRawPaths.append(attachment.rawPath);
        facts.sortedEntries.append(healthEntry);
    }
    facts.citationKeys = collectCitationKeys(index);
    for (const auto &note : index.pendingLiteratureNotes())
        facts.pendingNoteFileURLs.append(note.fileURL);
    // The index's own keys are taken over unchanged, so a lookup here must spell a key as the
    // index does.
    for (auto it = index.cardsByUUID().cbegin(); it != index.cardsByUUID().cend(); ++it)
        facts.placedCardsByUUID.insert(it.key(), placedCard(it.value()));
    for (auto it = index.cardsByZettelID().cbegin(); it != index.cardsByZettelID().cend(); ++it)
        facts.placedCardsByZettelID.insert(it.key(), placedCard(it.value()));
    return facts;
}

std::optional<QStringList> decodePendingManifestNoteFileNames(const QByteArray &bytes)
{
    // Bytes that do not decode give nothing, while a manifest without sources gives an empty list,
    // so a caller can tell the two apart.
    const auto manifest = decodePendingBibliographyManifest(bytes);
    if (!manifest)
        return std::nullopt;
    QStringList names;
    for (const auto &source : manifest->sources)
        names.append(source.noteFileName);
    return names;
}

} // namespace sarvinel
