#pragma once

#include "index/VaultIndex.h"
#include "model/ParsedCardDocument.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sarvinel {

// The text by which the refresh compares locations: the cleaned path (a
// trailing "/" kept), with a leading "/private" dropped before "/var/" or
// "/tmp/". Compared exactly, letter case included.
QString normalizedFileURLPath(const QString &fileURL);

// Offers a card document to each card kind and appends every card that
// results; the inbox takes a document only when its drawer holds none of
// "zettel-id", "citekey" and "hub".
void appendCardsOfDocument(const ParsedCardDocument &document, VaultIndexSources &sources);

// The index after the files in `changedURLs` changed on disk: changed card
// and Index files are re-read, deleted ones dropped, pending notes re-keyed
// when the hand-off changed. Absent when the batch holds something only a
// full load of the vault can follow (the vault folder itself, a folder
// under "cards" or "index", an unknown nested path, a file outside the
// vault, a Markdown file of a vault without a "cards" folder).
std::optional<VaultIndex> refreshIndexForChangedFiles(const VaultIndex &index, const QSet<QString> &changedURLs,
                                                      const QString &vaultURL);

} // namespace sarvinel
