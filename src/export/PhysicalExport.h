#pragma once

#include "bibliography/BibTeXEntry.h"
#include "model/CardKinds.h"
#include "store/IndexEntry.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <utility>

namespace sarvinel {

class VaultIndex;

struct PhysicalDuduradiduzaExportOptions {
    bool includeMetadata = false;
    bool operator==(const PhysicalDuduradiduzaExportOptions &) const = default;
};

struct PhysicalDuduradiduzaExportResult {
    QString directoryURL;
    QString manifestURL;
    // The documents in writing order, then the manifest.
    QStringList files;

    bool operator==(const PhysicalDuduradiduzaExportResult &) const = default;
};

class PhysicalDuduradiduzaExportError final : public std::runtime_error {
public:
    enum class Case { missingVault, emptyVault, invalidChunkSize };

    explicit PhysicalDuduradiduzaExportError(Case errorCase);

    Case errorCase() const { return m_case; }
    QString description() const;

private:
    Case m_case;
};

// Told after each document: how many are written and how many there are
// in all (the manifest not counted). It runs on the export's own thread, so
// a window that shows it queues the numbers to its thread.
using PhysicalExportProgress = std::function<void(int written, int total)>;
// Asked before each document, on the export's thread: true stops it.
using PhysicalExportCancellation = std::function<bool()>;

// Thrown when the export was cancelled. The export folder is as it was
// before the run by then (a folder the run made is gone again).
class PhysicalExportCancelled final : public std::runtime_error {
public:
    PhysicalExportCancelled();
};

// The whole box as Word documents in the export folder: the placed cards in
// box order, `chunkSize` to a document, the inbox, the literature notes,
// the cited sources, one Index document per initial letter in "index", and
// "manifest.md". Only one document's cards are held rendered at a time.
// The documents are written aside and take their places, with the
// manifest, only once all are written. Throws PhysicalDuduradiduzaExportError
// before anything is written, or the FileError of what failed; a failed or
// cancelled run (looked at between documents: PhysicalExportCancelled)
// leaves an earlier export in the folder whole, and removes the folder it
// made when nobody else put anything in it.
PhysicalDuduradiduzaExportResult exportPhysicalDuduradiduza(const QString &vaultURL, const VaultIndex &index,
                                                            const QString &exportFolder,
                                                            const PhysicalDuduradiduzaExportOptions &options,
                                                            int chunkSize, const QDateTime &exportTime,
                                                            const PhysicalExportProgress &progress = {},
                                                            const PhysicalExportCancellation &isCancelled = {});

// Consecutive runs of `chunkSize` cards from the front; the last holds the rest.
QList<QList<ZettelCard>> chunkedCards(const QList<ZettelCard> &cards, int chunkSize);
// Every cited key and every literature note's key, lower-cased, once each,
// in code-point order.
QStringList referencedCitationKeys(const VaultIndex &index);
QString bibliographyEntryBody(const BibTeXEntry &entry);
// Entries by the upper-cased, folded first letter of the trimmed title;
// "0" for every entry that does not start with a letter from A to Z.
QMap<QString, QList<IndexEntry>> indexEntriesByLetter(const QList<IndexEntry> &entries);
// The groups "A" to "Z", then "0", each sorted by title.
QList<std::pair<QString, QList<IndexEntry>>> physicalIndexGroups(const QList<IndexEntry> &entries);
void writePhysicalIndexDocument(const QString &title, const QString &subtitle, const QList<IndexEntry> &entries,
                                const QString &destination);
QString physicalExportManifestText(const QString &vaultURL, const VaultIndex &index, const QStringList &documents,
                                   const QList<BibTeXEntry> &referencedEntries,
                                   const PhysicalDuduradiduzaExportOptions &options, const QDateTime &exportTime,
                                   int chunkSize);

} // namespace sarvinel
