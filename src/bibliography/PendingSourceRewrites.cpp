/*
 * Rewrites a vault's pending-source hand-off when a source leaves it or its note is renamed. Each
 * rewrite reads the manifest, picks the affected sources with SourceMatcher and changes the list
 * in memory. writeHandOff then builds both files from that one list, so the BibTeX text follows
 * from the manifest and is not read back here. When a removal leaves no source, both files are
 * deleted instead. No state is kept between calls.
 */
#include "bibliography/PendingSourceRewrites.h"

#include "model/FileNameSlug.h"
#include "platform/CodePoints.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/UnicodeNormalization.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace sarvinel {

namespace {

// Text compared as the platform compares strings: canonically equivalent
// spellings are equal, letter case is not ignored.
bool sameText(const QString &a, const QString &b)
{
    // The plain comparison comes first so that identical strings skip the normalising. An "é"
    // stored as one code point equals "e" plus a combining accent, while "A.md" and "a.md" stay
    // different.
    return a == b || composedNormalForm(a) == composedNormalForm(b);
}

struct SourceMatcher {
    QString id;
    QString noteFileName;

    bool matches(const PendingBibliographySource &source) const
    {
        // Without the test for an empty id, a call that has no id would match every source whose
        // own id is empty. Either half is enough, so one call can affect several sources.
        return (!id.isEmpty() && sameText(id, source.id)) || sameText(noteFileName, source.noteFileName);
    }
};

std::optional<PendingBibliographyImportManifest> readManifest(const QString &vaultFolder)
{
    const std::optional<QByteArray> bytes = readFileBytes(pendingBibliographyManifestURL(vaultFolder));
    if (!bytes)
        return std::nullopt;
    return decodePendingBibliographyManifest(*bytes);
}

void removeIfPresent(const QString &path)
{
    // A file that is already gone counts as removed; only one that exists and cannot be deleted
    // throws.
    if (!QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.remove()) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate(
                "PendingSourceRewrites", "The file \u201C%1\u201D couldn\u2019t be removed. (%2)")
                .arg(oneLineText(lastPathComponent(path)), file.errorString()),
            path);
    }
}

// The caller supplies the time, so the manifest can carry the same stamp as the sources changed in
// the same rewrite.
void writeHandOff(const QString &vaultFolder, qint64 version, const QString &now,
                  QList<PendingBibliographySource> sources)
{
    const QString folder = pendingBibliographyImportFolder(vaultFolder);
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("PendingSourceRewrites", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(lastPathComponent(folder))),
            folder);
    }
    // The entries are rendered before the list is moved into the manifest below; afterwards there
    // would be nothing left to render.
    QStringList entries;
    entries.reserve(sources.size());
    for (const PendingBibliographySource &source : std::as_const(sources))
        entries.append(renderPendingSourceBibTeX(source));

    const PendingBibliographyImportManifest manifest{version, now, std::move(sources)};
    replaceFileWith(pendingBibliographyManifestURL(vaultFolder), encodePendingBibliographyManifest(manifest),
                    LinkAtDestination::refuse);
    // Entries carry no final line break, so two breaks leave one blank line between them and the
    // last one ends the file: A and B become "A\n\nB\n".
    replaceFileWith(pendingSourcesBibTeXURL(vaultFolder),
                    (entries.join(QStringLiteral("\n\n")) + QLatin1Char('\n')).toUtf8(), LinkAtDestination::refuse);
}

QString now()
{
    return internetDateTime(QDateTime::currentDateTimeUtc());
}

// Splits at whitespace and line ends, drops the empty pieces and joins the
// rest with single blanks.
QString collapsedWhitespace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    qsizetype index = 0;
    while (index < text.size()) {
        const qsizetype start = index;
        const char32_t c = nextCodePoint(text, index);
        if (QChar::isSpace(c)) {
            // A blank is only noted here and written once a further visible character follows, so
            // leading and trailing whitespace vanish: "  a \n b " gives "a b".
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result.append(QLatin1Char(' '));
        pendingBlank = false;
        // Copies the whole code point, which is two UTF-16 units for a surrogate pair.
        result.append(QStringView(text).mid(start, index - start));
    }
    return result;
}

QString escapedBibTeXValue(QString value)
{
    // Backslashes must be doubled first. "a{b" becomes "a\{b"; with the braces escaped first, the
    // backslash added for the brace would itself be doubled.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('{'), QStringLiteral("\\{"));
    value.replace(QLatin1Char('}'), QStringLiteral("\\}"));
    return value;
}

} // namespace

QString renderPendingSourceBibTeX(const PendingBibliographySource &source)
{
    // Letter case is ignored but the kind must otherwise match exactly: "Article" gives an
    // article, "chapter" an incollection, and anything else, an empty kind included, a book.
    const QString kind = source.sourceKind.toLower();
    QString type = QStringLiteral("book");
    if (kind == QLatin1String("article"))
        type = QStringLiteral("article");
    else if (kind == QLatin1String("chapter"))
        type = QStringLiteral("incollection");

    // The order of this list is the order of the fields in the entry. Empty values may be added
    // freely, since the loop below leaves them out.
    QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("title"), source.title},
        {QStringLiteral("author"), source.author},
        {QStringLiteral("year"), source.year},
    };
    if (type == QLatin1String("article")) {
        pairs += {{QStringLiteral("journal"), source.journalTitle},
                  {QStringLiteral("volume"), source.volume},
                  {QStringLiteral("number"), source.issue},
                  {QStringLiteral("pages"), source.pages}};
    } else if (type == QLatin1String("incollection")) {
        pairs += {{QStringLiteral("booktitle"), source.containerTitle},
                  {QStringLiteral("publisher"), source.publisher},
                  {QStringLiteral("address"), source.place},
                  {QStringLiteral("edition"), source.edition},
                  {QStringLiteral("volume"), source.volume},
                  {QStringLiteral("number"), source.issue},
                  {QStringLiteral("pages"), source.pages}};
    } else {
        pairs += {{QStringLiteral("publisher"), source.publisher},
                  {QStringLiteral("address"), source.place},
                  {QStringLiteral("edition"), source.edition}};
    }
    pairs += {{QStringLiteral("isbn"), source.isbn},
              {QStringLiteral("doi"), source.doi},
              {QStringLiteral("pmid"), source.pmid},
              {QStringLiteral("pmcid"), source.pmcid},
              {QStringLiteral("url"), source.url},
              {QStringLiteral("duduradiduzaPendingId"), source.id},
              {QStringLiteral("duduradiduzaPendingNote"), source.noteFileName}};
    // "archivePrefix" has a fixed value that the loop would never drop, so the pair is added only
    // when there is an identifier for it to describe.
    if (!collapsedWhitespace(source.arxivID).isEmpty()) {
        pairs += {{QStringLiteral("eprint"), source.arxivID}, {QStringLiteral("archivePrefix"), QStringLiteral("arXiv")}};
    }

    QStringList lines;
    for (const auto &[name, value] : std::as_const(pairs)) {
        const QString collapsed = collapsedWhitespace(value);
        // Whitespace is collapsed before the test, so a value of blanks alone writes no field.
        // Escaping comes last and applies to the text as it will stand in the file.
        if (!collapsed.isEmpty())
            lines.append(QStringLiteral("  %1 = {%2}").arg(name, escapedBibTeXValue(collapsed)));
    }
    return QLatin1Char('@') + type + QLatin1Char('{') + source.temporaryBibKey + QStringLiteral(",\n") +
           lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

void removePendingSource(const QString &sourceID, const QString &noteFileName, const QString &vaultFolder)
{
    std::optional<PendingBibliographyImportManifest> manifest = readManifest(vaultFolder);
    if (!manifest)
        return;
    // Only the given id is trimmed, not the stored one. An id of blanks becomes empty, which
    // leaves the note file name as the sole way to match.
    const SourceMatcher matcher{sourceID.trimmed(), noteFileName};
    QList<PendingBibliographySource> remaining;
    for (PendingBibliographySource &source : manifest->sources) {
        if (!matcher.matches(source))
            remaining.append(std::move(source));
    }
    // This also holds for a manifest that listed no sources to begin with. Otherwise the files are
    // written again below with a new stamp, even if nothing matched.
    if (remaining.isEmpty()) {
        // The manifest goes first: if that fails, the BibTeX file is untouched.
        removeIfPresent(pendingBibliographyManifestURL(vaultFolder));
        removeIfPresent(pendingSourcesBibTeXURL(vaultFolder));
        return;
    }
    writeHandOff(vaultFolder, manifest->version, now(), std::move(remaining));
}

void updatePendingSourceNoteFileName(const QString &sourceID, const QString &oldNoteFileName,
                                     const QString &newNoteFileName, const QString &vaultFolder)
{
    // Names that differ only in normalisation count as the same and leave the manifest alone; a
    // change of letter case goes through.
    if (sameText(oldNoteFileName, newNoteFileName))
        return;
    std::optional<PendingBibliographyImportManifest> manifest = readManifest(vaultFolder);
    if (!manifest)
        return;
    const SourceMatcher matcher{sourceID.trimmed(), oldNoteFileName};
    // Taken once, so that every source changed here and the manifest itself bear the same time.
    const QString stamp = now();
    bool changed = false;
    for (PendingBibliographySource &source : manifest->sources) {
        if (matcher.matches(source)) {
            source.noteFileName = newNoteFileName;
            source.updated = stamp;
            changed = true;
        }
    }
    // Without a match both files stay untouched, and the manifest keeps its old stamp.
    if (!changed)
        return;
    writeHandOff(vaultFolder, manifest->version, stamp, std::move(manifest->sources));
}

} // namespace sarvinel
