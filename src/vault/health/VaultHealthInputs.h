#pragma once

#include "vault/health/VaultDiagnosticHealth.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sarvinel {

// A BibTeX entry as the bibliography check reads it.
struct VaultHealthBibliographyEntry {
    QString key;
    // The BibTeX file the entry was read from.
    QString fileURL;
    // The raw paths of the entry's local attachments, in order.
    QStringList attachmentRawPaths;

    bool operator==(const VaultHealthBibliographyEntry &) const = default;
};

// A placed card as the derived-state check reads it.
struct VaultHealthPlacedCard {
    QString zettelID;
    QString title;
    QString fileURL;

    bool operator==(const VaultHealthPlacedCard &) const = default;
};

// What the health sections read of the working index built for one run.
struct VaultHealthIndexFacts {
    QList<VaultHealthDiagnostic> diagnostics;
    // Absent when no BibTeX file was found or it could not be read.
    std::optional<QString> bibliographyFileURL;
    // The number of distinct (lower-cased) citation keys of the bibliography.
    qsizetype bibliographyKeyCount = 0;
    QList<VaultHealthBibliographyEntry> sortedEntries;
    // Every citation key of every card: placed, inbox, literature and
    // pending cards in turn, each card's citations in order, repeats kept.
    QStringList citationKeys;
    QStringList pendingNoteFileURLs;
    // Placed cards by lower-cased UUID and by lower-cased address; the
    // first card in box order holds a repeated key.
    QHash<QString, VaultHealthPlacedCard> placedCardsByUUID;
    QHash<QString, VaultHealthPlacedCard> placedCardsByZettelID;

    bool operator==(const VaultHealthIndexFacts &) const = default;
};

// The file reads of the checks that go through file coordination.
struct VaultHealthFileAccess {
    // The bytes of a file; nothing when it cannot be read.
    std::function<std::optional<QByteArray>(const QString &path)> readBytes;
    // Whether anything exists at a path; false when that cannot be asked.
    std::function<bool(const QString &path)> exists;

    static VaultHealthFileAccess standard();
};

// The note file names of the pending-source manifest's sources, in order;
// nothing when the bytes are not a manifest.
using PendingManifestDecoder = std::function<std::optional<QStringList>(const QByteArray &bytes)>;

} // namespace sarvinel
