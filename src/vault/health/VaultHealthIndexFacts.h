#pragma once

#include "vault/health/VaultHealthInputs.h"

namespace sarvinel {

class VaultIndex;
struct BibTeXBibliography;

// The key of every citation of every card: placed cards, inbox cards,
// literature notes and pending literature notes in turn, each card's
// citations in order, a key cited twice counted twice.
QStringList collectCitationKeys(const VaultIndex &index);

// What the health sections read of a working index and its bibliography.
// The index's diagnostics are added by the caller.
VaultHealthIndexFacts makeVaultHealthIndexFacts(const VaultIndex &index, const BibTeXBibliography &bibliography);

// The note file names of a pending-source manifest, through the hand-off's
// own strict decoding.
std::optional<QStringList> decodePendingManifestNoteFileNames(const QByteArray &bytes);

} // namespace sarvinel
