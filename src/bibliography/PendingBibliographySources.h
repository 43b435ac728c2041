#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// One bibliography source waiting to enter the vault's BibTeX file, as the
// hand-off manifest lists it. Every field is text; pmid, pmcid, arxivID and
// url may be missing from the JSON and then read as empty.
struct PendingBibliographySource {
    QString id;
    QString status;
    QString temporaryBibKey;
    QString sourceKind;
    QString title;
    QString author;
    QString year;
    QString publisher;
    QString place;
    QString edition;
    QString containerTitle;
    QString journalTitle;
    QString volume;
    QString issue;
    QString pages;
    QString isbn;
    QString doi;
    QString pmid;
    QString pmcid;
    QString arxivID;
    QString url;
    QString capturedText;
    QString noteFileName; // last path component of the pending note's file
    QString created;
    QString updated;

    bool operator==(const PendingBibliographySource &) const = default;
};

size_t qHash(const PendingBibliographySource &source, size_t seed = 0);

// The whole "manifest.json" of the hand-off.
struct PendingBibliographyImportManifest {
    qint64 version = 0; // the producer's; written back unchanged
    QString updated;
    QList<PendingBibliographySource> sources;

    bool operator==(const PendingBibliographyImportManifest &) const = default;
};

size_t qHash(const PendingBibliographyImportManifest &manifest, size_t seed = 0);

// The pending sources in file order, and a lookup by note file name that
// holds the first source of a name. Names are matched as the file names
// they are: exactly, with case, but without regard to Unicode normalisation.
struct PendingBibliographySources {
    QList<PendingBibliographySource> sources;
    QHash<QString, PendingBibliographySource> byNoteFileName; // keys in NFC

    std::optional<PendingBibliographySource> sourceForNoteFileName(const QString &noteFileName) const;

    bool operator==(const PendingBibliographySources &) const = default;
};

// Where the hand-off lives in a vault.
QString pendingBibliographyImportFolder(const QString &vaultFolder);
QString pendingBibliographyManifestURL(const QString &vaultFolder);
QString pendingSourcesBibTeXURL(const QString &vaultFolder);

// Reads the vault's hand-off manifest. Never throws: a missing, unreadable
// or malformed manifest gives no sources. Takes no coordination of its own;
// callers run it inside a coordinated read of the vault folder.
PendingBibliographySources loadPendingBibliographySources(const QString &vaultFolder);

// Strict decoding: the whole manifest is rejected when a required key is
// missing or a value has the wrong JSON type. Unknown keys are ignored.
std::optional<PendingBibliographyImportManifest> decodePendingBibliographyManifest(const QByteArray &json);
// Pretty-printed JSON with sorted keys; every source field is written.
QByteArray encodePendingBibliographyManifest(const PendingBibliographyImportManifest &manifest);

} // namespace sarvinel
