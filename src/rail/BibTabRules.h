#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "index/VaultIndexDiagnostic.h"
#include "model/CardKinds.h"

#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// The texts and choices of the Bib tab that depend only on values: what a
// row, a badge or the detail shows of a source, which source the detail
// shows, and which problems the tab's bar counts.

// Which selection-dependent actions the result rows offer.
struct BibResultCapabilities {
    // Any item is selected in the Main Box.
    bool canInsert = false;
    // The selection is an inbox note.
    bool canBindInbox = false;
    // The selection is a pending literature note.
    bool canReconcilePending = false;

    bool operator==(const BibResultCapabilities &) const = default;
};

// The first letter of each blank-separated word in upper case, the rest in
// lower case ("inproceedings" gives "Inproceedings").
QString capitalizedBibTeXType(const QString &type);

// The detail header's year: a non-empty "year", else (only when there is no
// "year" field at all) a non-empty "date", else "n.d."; shown as stored.
QString bibEntryYearText(const BibTeXEntry &entry);

// The row's second line: creator, year (or date) and capitalised type,
// each trimmed, the empty ones dropped, joined with " · ".
QString bibResultSubtitle(const BibTeXEntry &entry);

// The symbol of an attachment's open item, by the extension of its name.
QString attachmentSystemImage(const BibTeXAttachment &attachment);

// "1 reference issue", else "n reference issues".
QString referenceIssueCountText(qsizetype count);

// The symbol of a diagnostic row in the tab's bar.
QString bibDiagnosticSystemImage(VaultIndexDiagnostic::Kind kind);

// "File" for exactly one attachment, else "Files".
QString bibAttachmentsLabel(qsizetype count);
// The names of the first four attachments, one per line.
QString bibAttachmentNamesText(const QList<BibTeXAttachment> &attachments);

// The first note whose citation key equals the entry's key ignoring case.
std::optional<LiteratureNote> literatureNoteForBibEntry(const BibTeXEntry &entry, const QList<LiteratureNote> &notes);

// The most sources the list shows.
constexpr qsizetype bibResultLimit = 50;

// The sources the list shows for a query: the search's results, at most
// `bibResultLimit`.
QList<BibTeXEntry> bibSearchResults(const BibTeXBibliography &bibliography, const QString &query);

// The source whose detail the tab shows. A query that is exactly a key
// (trimmed, any case) shows that source unless the user closed it
// (`suppressedExactEntryKey`), whatever row is selected; any other query
// shows the selected row's source while the uncapped search still finds it.
std::optional<BibTeXEntry> exactBibEntryForQuery(const BibTeXBibliography &bibliography, const QString &query,
    const std::optional<QString> &selectedEntryID, const std::optional<QString> &suppressedExactEntryKey);

// The file of the selected card, inbox note or pending note, in that order;
// none for a literature note or no selection.
std::optional<QString> bibDiagnosticsFile(const std::optional<ZettelCard> &card,
    const std::optional<UnplacedCard> &inboxCard, const std::optional<PendingLiteratureNote> &pendingNote);

// The reference problems of one file, in their given order: missing
// artifact paths and citation keys only; none without a file.
QList<VaultIndexDiagnostic> selectedCardBibDiagnostics(const QList<VaultIndexDiagnostic> &diagnostics,
    const std::optional<QString> &file);

} // namespace sarvinel
