/*
 * Checks what a vault's citations rest on and reports the result as one section of health items.
 * The steps run in a fixed order, which is also the order of the items: the configured path, the
 * BibTeX file, the cited keys, the attachments and last the pending handoff. A warning in one step
 * does not end the later ones, but missing keys or attachments hold back the passed item that sums
 * them up. The parsed bibliography, the cards and the diagnostics come from the index, while the
 * existence and the bytes of files are asked through VaultHealthFileAccess.
 */
#include "vault/health/VaultBibliographyHealth.h"

#include "bibliography/BibliographyLocation.h"
#include "bibliography/PendingBibliographySources.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"
#include "vault/health/VaultDiagnosticHealth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <pwd.h>

namespace sarvinel {
namespace {

using Status = VaultHealthCheckItem::Status;

// "~" and "~/…" are the user's home; "~name/…" is that user's home.
QString expandingTilde(const QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // The caller has tested for the leading "~", which is skipped here without another look. In
    // "~name/x.pdf" the slash is at 5, so the 4 characters from 1 give "name" and the rest is
    // "/x.pdf". Without a slash, the length -1 takes everything after the "~".
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    const QByteArray name = QFile::encodeName(user);
    // The entry lies in storage that a later call may overwrite, so the home folder is copied out
    // at once.
    if (const passwd *entry = getpwnam(name.constData()))
        return QFile::decodeName(entry->pw_dir) + rest;
    // An unknown user leaves the path as it was written, "~" included.
    return path;
}

// A template, so that lists of different card types can share it; a card only needs
// `references.citationReferences` whose elements have a `key`.
template <typename Cards>
void appendCitationKeys(const Cards &cards, QStringList &keys)
{
    for (const auto &card : cards) {
        for (const auto &citation : card.references.citationReferences)
            keys.append(citation.key);
    }
}

// The note file names of the manifest's sources, in order; nothing when the
// bytes are not a manifest.
std::optional<QStringList> manifestNoteFileNames(const QByteArray &bytes)
{
    const auto manifest = decodePendingBibliographyManifest(bytes);
    if (!manifest)
        return std::nullopt;
    // An empty list stands for a manifest without sources, which the caller must be able to tell
    // from bytes that are no manifest.
    QStringList names;
    for (const auto &source : manifest->sources)
        names.append(source.noteFileName);
    return names;
}

} // namespace

QStringList collectCitationKeys(const VaultIndex &index)
{
    // Keys are neither merged nor sorted: one key cited on three cards is listed three times,
    // which makes the size of the list a count of citation references.
    QStringList keys;
    appendCitationKeys(index.cards(), keys);
    appendCitationKeys(index.unplacedCards(), keys);
    appendCitationKeys(index.literatureNotes(), keys);
    appendCitationKeys(index.pendingLiteratureNotes(), keys);
    return keys;
}

BibliographyConfiguration inspectBibliographyConfiguration(const QString &vaultURL, const VaultHealthFileAccess &files)
{
    BibliographyConfiguration configuration;
    configuration.fileURL = appendingPathComponent(vaultURL, bibliographyPathFileName);
    const auto bytes = files.readBytes(configuration.fileURL);
    const auto text = bytes ? decodeStrictUTF8(*bytes) : std::nullopt;
    // A missing file, one that cannot be read and one that is not UTF-8 all leave here with only
    // the file URL filled in.
    if (!text)
        return configuration;
    // The file counts as readable but unresolved from here on. The early returns below keep that
    // pair, which checkBibliographyHealth() turns into a warning.
    configuration.readable = true;
    configuration.resolves = false;

    QString firstLine;
    bool found = false;
    for (const auto &line : splitLines(*text)) {
        // Only lines without any character are skipped. A line of blanks is taken as the first
        // line and trims to an empty path, and the lines after it are not looked at.
        if (!line.isEmpty()) {
            firstLine = line;
            found = true;
            break;
        }
    }
    // The path stays absent here, while a blank line leaves it present but empty.
    if (!found)
        return configuration;
    const QString path = trimBlanksAndLineEnds(firstLine);
    configuration.path = path;
    if (path.isEmpty())
        return configuration;
    // No "~" expansion: such a path is relative to the vault.
    const QString resolved = path.startsWith(QLatin1Char('/')) ? path
                                                               : standardizedPath(appendingPathComponent(vaultURL, path));
    // Only existence is asked; whether the file can be read as a bibliography is a separate step
    // of the health check.
    configuration.resolves = files.exists(resolved);
    return configuration;
}

// Relative paths start from the folder of the BibTeX file, not from the vault: beside
// "/v/lib/refs.bib", "pdf/a.pdf" becomes "/v/lib/pdf/a.pdf". The path must come trimmed, because
// the tests below look at its first character.
QString resolveBibliographyAttachmentPath(const QString &trimmedRawPath, const QString &bibliographyFileURL)
{
    // Strict parsing keeps text that is no well-formed URL from being repaired into one; it goes
    // on to the path tests instead.
    const QUrl url(trimmedRawPath, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return url.toLocalFile();
    if (trimmedRawPath.startsWith(QLatin1Char('~')))
        return expandingTilde(trimmedRawPath);
    if (trimmedRawPath.startsWith(QLatin1Char('/')))
        return trimmedRawPath;
    // Anything else, a web address included, is relative to the BibTeX file.
    return standardizedPath(appendingPathComponent(deletingLastPathComponent(bibliographyFileURL), trimmedRawPath));
}

VaultHealthSection checkBibliographyHealth(const VaultIndex &index, const QString &vaultURL,
                                           const VaultHealthFileAccess &files)
{
    VaultHealthSection section{VaultHealthSection::Kind::bibliography, {}};

    const auto configuration = inspectBibliographyConfiguration(vaultURL, files);
    // A configuration that cannot be read is passed over here, since a vault can do without one.
    if (configuration.readable && !configuration.resolves) {
        // Covers both the absent and the empty path, so the other message can dereference the
        // path.
        const bool unusable = !configuration.path || configuration.path->isEmpty();
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultBibliographyHealth", "Configured bibliography cannot be found"),
            unusable
                ? QCoreApplication::translate(
                    "VaultBibliographyHealth", "The bibliography configuration file does not contain a usable path.")
                : QCoreApplication::translate("VaultBibliographyHealth", "The configured path does not resolve: %1")
                      .arg(*configuration.path),
            configuration.fileURL));
    }

    const BibTeXBibliography &bibliography = index.bibliography();
    const qsizetype citationCount = collectCitationKeys(index).size();
    // A BibTeX file that is there but cannot be read as UTF-8 gives no
    // bibliography either; it is named rather than reported as missing.
    const std::optional<QString> located = bibliography.fileURL ? std::nullopt : locateBibliographyFile(vaultURL);
    const std::optional<QByteArray> locatedBytes = located ? files.readBytes(*located) : std::nullopt;
    // The first branch needs a located file whose bytes fail, and the second takes the other cases
    // without a bibliography. The last branch can therefore rely on `bibliography.fileURL` being
    // set.
    if (located && (!locatedBytes || !decodeStrictUTF8(*locatedBytes))) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultBibliographyHealth", "Bibliography cannot be read"),
            QCoreApplication::translate("VaultBibliographyHealth",
                "The BibTeX file could not be read as UTF-8 text, so its entries are not used: %1")
                .arg(lastPathComponent(*located)),
            *located));
    } else if (!bibliography.fileURL) {
        // The message gives the number of citation references, repeats included, not of distinct
        // keys.
        if (citationCount > 0) {
            section.items.append(VaultHealthCheckItem::make(Status::warning,
                QCoreApplication::translate("VaultBibliographyHealth", "Citations could not be checked"),
                QCoreApplication::translate("VaultBibliographyHealth",
                    "No BibTeX bibliography was found, so %1 citation references could not be verified.")
                    .arg(formatHealthCount(citationCount)),
                vaultURL));
        } else if (!configuration.readable) {
            // Added only when there is no readable configuration either: a vault that has one is
            // not said to need no bibliography, and a path that does not resolve has its own
            // warning above.
            section.items.append(VaultHealthCheckItem::make(Status::passed,
                QCoreApplication::translate("VaultBibliographyHealth", "No bibliography is required by this vault"),
                QCoreApplication::translate("VaultBibliographyHealth",
                    "No bibliography was found and no citation references need verification."),
                vaultURL));
        }
    } else {
        const bool empty = bibliography.entriesByKey.isEmpty();
        section.items.append(VaultHealthCheckItem::make(empty ? Status::warning : Status::passed,
            empty ? QCoreApplication::translate("VaultBibliographyHealth", "Bibliography contains no readable entries")
                  : QCoreApplication::translate("VaultBibliographyHealth", "Bibliography is readable"),
            QCoreApplication::translate("VaultBibliographyHealth", "%1 BibTeX entries were read from %2.")
                .arg(formatHealthCount(bibliography.sortedEntries.size()), lastPathComponent(*bibliography.fileURL)),
            *bibliography.fileURL));
        // Entries the parser had to skip would otherwise vanish unnoticed.
        if (const QString unreadable = unreadableBibTeXEntriesText(bibliography); !unreadable.isEmpty()) {
            section.items.append(VaultHealthCheckItem::make(Status::warning,
                QCoreApplication::translate("VaultBibliographyHealth", "Some BibTeX entries could not be read"),
                unreadable, *bibliography.fileURL));
        }
    }

    // Missing keys are taken from the index's diagnostics and not searched for again, so each such
    // diagnostic becomes one warning.
    bool missingKeys = false;
    for (const auto &diagnostic : index.diagnostics()) {
        if (diagnostic.kind == VaultIndexDiagnostic::Kind::missingCitationKey) {
            section.items.append(makeDiagnosticItem(diagnostic, Status::warning));
            missingKeys = true;
        }
    }

    bool missingAttachments = false;
    for (const auto &entry : bibliography.sortedEntries) {
        for (const auto &attachment : entry.attachments()) {
            const QString &rawPath = attachment.rawPath;
            const QString trimmed = trimBlanksAndLineEnds(rawPath);
            // A blank path names no file, so it is neither looked up nor reported.
            if (trimmed.isEmpty())
                continue;
            // Resolved against the file the entry itself comes from.
            if (files.exists(resolveBibliographyAttachmentPath(trimmed, entry.fileURL)))
                continue;
            // One warning for each missing attachment: an entry with three, two of them missing,
            // gives two. The text shows the path as the entry has it, neither trimmed nor
            // resolved.
            section.items.append(VaultHealthCheckItem::make(Status::warning,
                QCoreApplication::translate("VaultBibliographyHealth", "Bibliography attachment is missing"),
                QCoreApplication::translate(
                    "VaultBibliographyHealth", "%1 refers to a local attachment that was not found: %2")
                    .arg(entry.key, rawPath),
                entry.fileURL));
            missingAttachments = true;
        }
    }

    // Without the test for entries, a vault with no bibliography would pass simply because there
    // was nothing to check.
    if (!bibliography.entriesByKey.isEmpty() && !missingKeys && !missingAttachments) {
        section.items.append(VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate("VaultBibliographyHealth", "Citation keys and local attachments resolve"),
            QCoreApplication::translate(
                "VaultBibliographyHealth", "All cited keys and declared local bibliography attachments were found."),
            bibliography.fileURL));
    }

    section.items.append(checkPendingBibliographyHandoff(index, vaultURL, files));
    return section;
}

// Compares the manifest with the pending notes of the index and returns one item, or none when
// there is no trace of a handoff. Each test relies on those before it: both files must exist
// before the manifest is read, and it must decode before names are compared. The ".bib" file is
// only tested for existence.
QList<VaultHealthCheckItem> checkPendingBibliographyHandoff(const VaultIndex &index, const QString &vaultURL,
                                                            const VaultHealthFileAccess &files)
{
    const QString folder = appendingPathComponent(vaultURL, u"bibliography-import");
    const QString manifestURL = appendingPathComponent(folder, u"manifest.json");
    const QString bibURL = appendingPathComponent(folder, u"pending-sources.bib");
    const bool hasManifest = files.exists(manifestURL);
    const bool hasBib = files.exists(bibURL);

    QSet<QString> noteNames;
    // Reduced to the last path component, because the manifest's records are matched by note file
    // name; the folder of a note plays no part.
    for (const auto &note : index.pendingLiteratureNotes())
        noteNames.insert(lastPathComponent(note.fileURL));

    // A single trace is enough to go on: pending notes without either file are reported as an
    // incomplete handoff.
    if (!hasManifest && !hasBib && noteNames.isEmpty())
        return {};
    if (!hasManifest || !hasBib) {
        // The item points to the one file that is there, or to the folder when both are missing.
        return {VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultBibliographyHealth", "Pending bibliography handoff is incomplete"),
            QCoreApplication::translate("VaultBibliographyHealth",
                "Pending source work requires both bibliography-import/manifest.json and pending-sources.bib. No file "
                "was created, replaced, or repaired."),
            hasManifest  ? manifestURL
                : hasBib ? bibURL
                         : folder)};
    }

    // Stays absent both when the bytes cannot be read and when they do not decode, so the two
    // share one warning.
    std::optional<QStringList> sourceNames;
    if (const std::optional<QByteArray> manifest = files.readBytes(manifestURL))
        sourceNames = manifestNoteFileNames(*manifest);
    if (!sourceNames) {
        return {VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultBibliographyHealth", "Pending bibliography manifest cannot be read"),
            QCoreApplication::translate("VaultBibliographyHealth",
                "The handoff manifest is not valid JSON in the expected format. It was left unchanged."),
            manifestURL)};
    }

    // As sets, the names compare without regard to order or repeats.
    const QSet<QString> manifestNames(sourceNames->cbegin(), sourceNames->cend());
    // Two empty sets are equal as well: both files present, no sources and no pending notes count
    // as consistent.
    if (manifestNames == noteNames) {
        return {VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate(
                "VaultBibliographyHealth", "Pending bibliography handoff is internally consistent"),
            QCoreApplication::translate(
                "VaultBibliographyHealth", "%1 pending sources have both a manifest record and a pending note.")
                .arg(formatHealthCount(sourceNames->size())),
            manifestURL)};
    }
    // With "a", "b" and "c" in the manifest and notes "b", "c", "d" and "e", 1 source has no note
    // and 2 notes have no source. The sets differ at this point, so at least one of the counts is
    // above 0.
    const qsizetype withoutNote = (manifestNames - noteNames).size();
    const qsizetype withoutSource = (noteNames - manifestNames).size();
    return {VaultHealthCheckItem::make(Status::warning,
        QCoreApplication::translate("VaultBibliographyHealth", "Pending bibliography handoff disagrees with notes"),
        QCoreApplication::translate("VaultBibliographyHealth",
            "The manifest has %1 sources without a pending note and %2 pending notes without a manifest "
            "source. Nothing was reconciled automatically.")
            .arg(formatHealthCount(withoutNote), formatHealthCount(withoutSource)),
        manifestURL)};
}

} // namespace sarvinel
