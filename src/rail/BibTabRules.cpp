/*
 * Turns bibliography entries, attachments, notes and diagnostics into the texts, symbol names and
 * choices that the Bib tab shows. The functions hold no state and depend only on their arguments,
 * so they can be called in any order. Two searches exist side by side: the list's is capped, while
 * the one that finds the detail's source is not. For the problem count, the file picked by
 * bibDiagnosticsFile is the kind of value selectedCardBibDiagnostics filters by, and no file gives
 * an empty list.
 */
#include "rail/BibTabRules.h"

#include "bibliography/BibTeXLimitedSearch.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace sarvinel {

namespace {

constexpr qsizetype listedAttachmentNames = 4;

// A stored file URL as a plain path: diagnostics and cards may name one
// file in either form.
QString plainPath(const QString &fileURL)
{
    // Only text that starts with the scheme is parsed as a URL. Parsing decodes escapes, so %20
    // becomes a space, while a plain path holding a literal % or # must stay untouched.
    if (fileURL.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(fileURL);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return fileURL;
}

} // namespace

QString capitalizedBibTeXType(const QString &type)
{
    QString result;
    // Only a first guess at the length: upper-casing can lengthen a text, as "ß" becomes "SS".
    result.reserve(type.size());
    bool atWordStart = true;
    for (qsizetype i = 0; i < type.size();) {
        // Whole code points, so a letter outside the basic plane changes case too.
        const qsizetype length = type.at(i).isHighSurrogate() && i + 1 < type.size() ? 2 : 1;
        const QString character = type.mid(i, length);
        const bool blank = isBlankOrLineEnd(character.toUcs4().value(0));
        // Blanks are copied unchanged and arm the next character for upper case; everything else
        // disarms it. "PHD thesis" gives "Phd Thesis".
        result += blank ? character : atWordStart ? character.toUpper() : character.toLower();
        atWordStart = blank;
        i += length;
    }
    return result;
}

QString bibEntryYearText(const BibTeXEntry &entry)
{
    const QString notDated = QCoreApplication::translate("BibContextRail", "n.d.");
    // A "year" field decides even when empty: no fall back to "date".
    for (const QString &name : {QStringLiteral("year"), QStringLiteral("date")}) {
        // The iterator tells a missing field from an empty one, which decides between going on to
        // "date" and answering at once.
        const auto value = entry.fields.constFind(name);
        if (value != entry.fields.constEnd())
            return value->isEmpty() ? notDated : *value;
    }
    return notDated;
}

QString bibResultSubtitle(const BibTeXEntry &entry)
{
    QStringList parts;
    // Trimming comes before the emptiness test, so a part of blanks alone leaves no stray
    // separator.
    const auto add = [&parts](const std::optional<QString> &part) {
        if (!part)
            return;
        const QString trimmed = trimBlanksAndLineEnds(*part);
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    };
    add(entry.creator());
    // The choice rests on the field being there, not on its text: a blank "year" drops the year
    // part even when "date" is filled. With creator "Knuth", no date and type "book" the line is
    // "Knuth · Book".
    if (entry.fields.contains(QStringLiteral("year")))
        add(entry.field(QStringLiteral("year")));
    else
        add(entry.field(QStringLiteral("date")));
    add(capitalizedBibTeXType(entry.type));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString attachmentSystemImage(const BibTeXAttachment &attachment)
{
    // Lower-cased first, so "Paper.PDF" gets the same symbol as "paper.pdf".
    const QString extension = pathExtension(attachment.displayName()).toLower();
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("doc.richtext");
    if (extension == QLatin1String("epub"))
        return QStringLiteral("book.closed");
    if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        return QStringLiteral("safari");
    return QStringLiteral("doc");
}

QString referenceIssueCountText(qsizetype count)
{
    // Only exactly one takes the singular; zero reads "0 reference issues".
    return (count == 1 ? QCoreApplication::translate("BibContextRail", "%1 reference issue")
                       : QCoreApplication::translate("BibContextRail", "%1 reference issues"))
        .arg(QString::number(count));
}

QString bibDiagnosticSystemImage(VaultIndexDiagnostic::Kind kind)
{
    switch (kind) {
    // These two kinds are the ones selectedCardBibDiagnostics lets through; other kinds share the
    // general warning symbol.
    case VaultIndexDiagnostic::Kind::missingArtifactPath:
        return QStringLiteral("doc.badge.questionmark");
    case VaultIndexDiagnostic::Kind::missingCitationKey:
        return QStringLiteral("text.quote");
    default:
        return QStringLiteral("exclamationmark.triangle");
    }
}

QString bibAttachmentsLabel(qsizetype count)
{
    return count == 1 ? QCoreApplication::translate("BibContextRail", "File")
                      : QCoreApplication::translate("BibContextRail", "Files");
}

QString bibAttachmentNamesText(const QList<BibTeXAttachment> &attachments)
{
    QStringList names;
    // first() must not be asked for more items than the list has, so the limit is lowered to the
    // size: two attachments give two names, six give four.
    for (const BibTeXAttachment &attachment : attachments.first(std::min(attachments.size(), listedAttachmentNames)))
        names.append(attachment.displayName());
    return names.join(u'\n');
}

std::optional<LiteratureNote> literatureNoteForBibEntry(const BibTeXEntry &entry, const QList<LiteratureNote> &notes)
{
    for (const LiteratureNote &note : notes) {
        if (note.citekey.compare(entry.key, Qt::CaseInsensitive) == 0)
            return note;
    }
    return std::nullopt;
}

QList<BibTeXEntry> bibSearchResults(const BibTeXBibliography &bibliography, const QString &query)
{
    return searchBibliography(bibliography, query, bibResultLimit);
}

std::optional<BibTeXEntry> exactBibEntryForQuery(const BibTeXBibliography &bibliography, const QString &query,
    const std::optional<QString> &selectedEntryID, const std::optional<QString> &suppressedExactEntryKey)
{
    // The map is asked with a lower-cased key, so its own keys have to be lower case for a match.
    const auto exact = bibliography.entriesByKey.constFind(trimBlanksAndLineEnds(query).toLower());
    if (exact != bibliography.entriesByKey.constEnd()) {
        // A closed source ends the search here. Falling through could show the selected row's
        // source instead.
        if (suppressedExactEntryKey && suppressedExactEntryKey->compare(exact->key, Qt::CaseInsensitive) == 0)
            return std::nullopt;
        return *exact;
    }
    if (!selectedEntryID)
        return std::nullopt;
    // The selected row may lie beyond the list's cap.
    for (const BibTeXEntry &entry : searchBibliography(bibliography, query)) {
        // Only the entry's key is lower-cased here; the selected ID must already be in lower case
        // or it never matches.
        if (entry.key.toLower() == *selectedEntryID)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> bibDiagnosticsFile(const std::optional<ZettelCard> &card,
    const std::optional<UnplacedCard> &inboxCard, const std::optional<PendingLiteratureNote> &pendingNote)
{
    // The first selection present decides, even if a later argument is set too.
    if (card)
        return card->fileURL;
    if (inboxCard)
        return inboxCard->fileURL;
    if (pendingNote)
        return pendingNote->fileURL;
    return std::nullopt;
}

QList<VaultIndexDiagnostic> selectedCardBibDiagnostics(const QList<VaultIndexDiagnostic> &diagnostics,
    const std::optional<QString> &file)
{
    QList<VaultIndexDiagnostic> shown;
    if (!file)
        return shown;
    // Both sides go through plainPath, so a URL on one side and a path on the other still compare
    // equal.
    const QString path = plainPath(*file);
    for (const VaultIndexDiagnostic &diagnostic : diagnostics) {
        const bool referenceProblem = diagnostic.kind == VaultIndexDiagnostic::Kind::missingArtifactPath
            || diagnostic.kind == VaultIndexDiagnostic::Kind::missingCitationKey;
        if (referenceProblem && plainPath(diagnostic.fileURL) == path)
            shown.append(diagnostic);
    }
    return shown;
}

} // namespace sarvinel
