#pragma once

#include "BenchSize.h"
#include "VaultGenerator.h"

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "model/ParsedCardDocument.h"

#include <algorithm>
#include <cstdlib>

// The sources of a vault index over a generated vault, parsed in memory
// without touching the disk.
namespace sarvinel::bench {

// How many cards a benchmark generates: SARVINEL_BENCH_CARDS when set, else
// the real size (the smoke size in a smoke run).
inline int generatedCardCount(int realSize, int smokeSize)
{
    if (const char *cards = std::getenv("SARVINEL_BENCH_CARDS"); cards && *cards)
        return std::max(1, std::atoi(cards));
    return benchSize(realSize, smokeSize);
}

// Index entries straight from the generated text: "# term" and one
// "- [[address | title]]" line per link.
inline IndexEntry indexEntryFrom(const GeneratedFile &file)
{
    IndexEntry entry;
    entry.fileURL = QStringLiteral("/bench/vault/") + file.relativePath;
    entry.id = file.relativePath;
    for (const QString &line : file.text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("# ")))
            entry.title = line.mid(2);
        if (line.startsWith(QStringLiteral("- [["))) {
            const QString inner = line.mid(4, line.size() - 6);
            const qsizetype bar = inner.indexOf(QStringLiteral(" | "));
            entry.links.append(IndexEntryLink{inner.left(bar), inner.mid(bar + 3)});
        }
    }
    return entry;
}

inline VaultIndexSources generatedVaultSources(int cardCount)
{
    const GeneratedVault vault = generateVault(cardCount);
    VaultIndexSources sources;
    for (const GeneratedFile &file : vault.cardFiles) {
        const ParsedCardDocument document =
            ParsedCardDocument::fromText(file.text, QStringLiteral("/bench/vault/") + file.relativePath);
        switch (document.noteType) {
        case ZettelNoteType::zettel:
            if (std::optional<ZettelCard> card = ZettelCard::fromDocument(document))
                sources.placedCards.append(std::move(*card));
            break;
        case ZettelNoteType::inbox:
            sources.inboxCards.append(UnplacedCard::fromDocument(document));
            break;
        case ZettelNoteType::lit:
            if (std::optional<LiteratureNote> note = LiteratureNote::fromDocument(document))
                sources.literatureNotes.append(std::move(*note));
            break;
        case ZettelNoteType::litPending:
            if (std::optional<PendingLiteratureNote> note = PendingLiteratureNote::fromDocument(document, std::nullopt))
                sources.pendingLiteratureNotes.append(std::move(*note));
            break;
        case ZettelNoteType::invalid:
            break;
        }
    }
    for (const GeneratedFile &file : vault.indexFiles)
        sources.indexEntries.append(indexEntryFrom(file));
    sources.sourceVaultURL = QStringLiteral("/bench/vault");
    return sources;
}

} // namespace sarvinel::bench
