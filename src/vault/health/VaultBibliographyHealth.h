#pragma once

#include "index/VaultIndex.h"
#include "vault/health/VaultHealthFileAccess.h"
#include "vault/health/VaultHealthReport.h"

#include <QStringList>

namespace sarvinel {

// The vault's bibliography configuration file as the check finds it.
struct BibliographyConfiguration {
    // <vault>/.duduradiduza/bibliography-path.txt
    QString fileURL;
    // The file could be read as UTF-8 text.
    bool readable = false;
    // The first non-empty line, trimmed; absent when unreadable or without lines.
    std::optional<QString> path;
    // The configured path names an existing item; true when the file is
    // unreadable, since there is then nothing to resolve.
    bool resolves = true;

    bool operator==(const BibliographyConfiguration &) const = default;
};

BibliographyConfiguration inspectBibliographyConfiguration(
    const QString &vaultURL, const VaultHealthFileAccess &files = VaultHealthFileAccess::standard());

// The key of every citation of every card: placed cards, inbox cards,
// literature notes and pending literature notes in turn, each card's
// citations in order, a key cited twice counted twice.
QStringList collectCitationKeys(const VaultIndex &index);

// The configuration, the bibliography's presence, missing citation keys,
// missing attachments, and last the pending hand-off, all read from the
// working index built for this check.
VaultHealthSection checkBibliographyHealth(const VaultIndex &index, const QString &vaultURL,
                                           const VaultHealthFileAccess &files = VaultHealthFileAccess::standard());

// Zero or one item on the "bibliography-import" hand-off.
QList<VaultHealthCheckItem> checkPendingBibliographyHandoff(const VaultIndex &index, const QString &vaultURL,
    const VaultHealthFileAccess &files = VaultHealthFileAccess::standard());

// A BibTeX attachment path as a local path: a "file:" URL, "~" for a home
// folder, an absolute path, or a path relative to the BibTeX file's folder.
QString resolveBibliographyAttachmentPath(const QString &trimmedRawPath, const QString &bibliographyFileURL);

} // namespace sarvinel
