/*
 * Takes the active board from the session, asks for a destination, and has one of four writers put
 * it there in a background task. run() drives the sequence: the checks, the panel, a second
 * look-up of the board, then writeExport() on copies, with one callback for its result and one for
 * an escaped error. Failures end in fail(), which keeps a single error, and the flag changed by
 * setExporting() turns away another run until a callback clears it. The list of forms gives run()
 * the panel's texts and is indexed by the enum.
 */
#include "workbench/WritingAssemblyExportCommands.h"

#include "assembly/WritingAssemblySession.h"
#include "platform/OneLineText.h"
#include "workbench/WritingAssemblyPanels.h"
#include "export/WritingAssemblyDocx.h"
#include "export/WritingAssemblyMarkdownBundle.h"
#include "export/WritingAssemblyTextExports.h"
#include "model/FileNameSlug.h"
#include "platform/BackgroundWork.h"
#include "platform/PathNames.h"
#include "workbench/ExportFolder.h"
#include "workbench/SystemOpener.h"

#include <QDateTime>

namespace sarvinel {

namespace {

using Form = WritingAssemblyExportForm;

// The message of a failed export, or none. Any other error reaches the
// background task's failure.
std::optional<QString> writeExport(Form form, const WritingAssemblyBoard &board, const VaultIndex &index,
                                   const QString &destination, const QString &vaultURL)
{
    try {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // No default case, so a compiler that warns about unhandled enumerators points here when a
        // form is added.
        switch (form) {
        case Form::markdownBundle:
            exportWritingAssemblyMarkdownBundle(board, vaultURL, index, destination, now);
            break;
        case Form::docxOutline:
            exportWritingAssemblyDocx(board, index, destination, now);
            break;
        case Form::orgOutline:
            exportWritingAssemblyOrg(board, index, destination, now);
            break;
        case Form::opmlOutline:
            exportWritingAssemblyOPML(board, index, destination, now);
            break;
        }
        // An empty result means success; run() treats a value as the failure's message.
        return std::nullopt;
    } catch (const WritingAssemblyExportError &error) {
        return error.description();
    }
}

// Returns a copy instead of a pointer into the state, so the result survives later changes to the
// list of boards. If two boards shared an id, the first would be returned.
std::optional<WritingAssemblyBoard> boardWithID(const WritingAssemblyState &state, const QString &id)
{
    for (const WritingAssemblyBoard &board : state.boards) {
        if (board.id == id)
            return board;
    }
    return std::nullopt;
}

} // namespace

WrittenFilesMessage writingAssemblyExportFinishedMessage(WritingAssemblyExportForm form, const QString &destination)
{
    const QString name = lastPathComponent(destination);
    const QString folder = deletingLastPathComponent(destination);
    const QString text = form == Form::markdownBundle
        ? WritingAssemblyExportCommands::tr("Wrote the draft bundle \u201C%1\u201D to the folder \u201C%2\u201D.")
        : WritingAssemblyExportCommands::tr("Wrote \u201C%1\u201D to the folder \u201C%2\u201D.");
    // Both values go into one arg() call. With two chained calls, a file named "a%2.org" would
    // have the folder inserted into its own name.
    return {WritingAssemblyExportCommands::tr("Export Finished"), text.arg(oneLineText(name), oneLineText(folder)),
            destination};
}

// The entries must stand in the enum's order, because run() uses the enum's value as the index:
// docxOutline is 1 and gets the second entry. A form added to the enum needs its entry at the same
// position, or at() picks the wrong one or runs past the end. The texts keep the language of the
// first call.
const QList<WritingAssemblyExportFormInfo> &writingAssemblyExportForms()
{
    // Built once, after the application's translator is in place.
    static const QList<WritingAssemblyExportFormInfo> forms{
        {Form::markdownBundle, WritingAssemblyExportCommands::tr("Markdown Bundle"), QStringLiteral("doc.plaintext"),
         WritingAssemblyExportCommands::tr("Export Draft Bundle"),
         WritingAssemblyExportCommands::tr("Choose a folder name for the exported Markdown draft bundle."),
         QStringLiteral("-draft"), QString(), QString()},
        {Form::docxOutline, WritingAssemblyExportCommands::tr("Word Outline (.docx)"), QStringLiteral("doc.richtext"),
         WritingAssemblyExportCommands::tr("Export DOCX Outline"),
         WritingAssemblyExportCommands::tr("Choose a file name for the exported Word/LibreOffice outline."),
         QStringLiteral("-outline.docx"), QStringLiteral("docx"), WritingAssemblyExportCommands::tr("Word document")},
        {Form::orgOutline, WritingAssemblyExportCommands::tr("Org Outline"), QStringLiteral("list.bullet.indent"),
         WritingAssemblyExportCommands::tr("Export Org Outline"),
         WritingAssemblyExportCommands::tr("Choose a file name for the exported Org outline."),
         QStringLiteral("-outline.org"), QStringLiteral("org"), WritingAssemblyExportCommands::tr("Org outline")},
        {Form::opmlOutline, WritingAssemblyExportCommands::tr("OPML Outline"), QStringLiteral("list.bullet.rectangle"),
         WritingAssemblyExportCommands::tr("Export OPML Outline"),
         WritingAssemblyExportCommands::tr("Choose a file name for the exported OPML outline."),
         QStringLiteral("-outline.opml"), QStringLiteral("opml"), WritingAssemblyExportCommands::tr("OPML outline")},
    };
    return forms;
}

// The session and the panels are held by reference and must outlive this object. The dialog parent
// may be null, and becomes null by itself when that window is destroyed.
WritingAssemblyExportCommands::WritingAssemblyExportCommands(WritingAssemblySession &session,
                                                             WritingAssemblyPanels &panels, QWidget *dialogParent,
                                                             QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_panels(panels)
    , m_dialogParent(dialogParent)
{
}

// Worked out from the session's state at each call; isExportingChanged announces only the part
// that depends on a running export.
bool WritingAssemblyExportCommands::canExport() const
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    return board && !board->items.isEmpty() && !m_isExporting;
}

// Returns silently when an export is running or the panel is cancelled. A bundle without a vault,
// no active board, and a board that vanished behind the panel each set the error instead.
void WritingAssemblyExportCommands::run(Form form)
{
    if (m_isExporting)
        return;
    const WritingAssemblyExportFormInfo &info = writingAssemblyExportForms().at(static_cast<int>(form));
    // Checked before the panel opens, so nobody picks a folder for a bundle that cannot be
    // written.
    if (form == Form::markdownBundle && !m_session.vaultURL()) {
        // The error object is built only for its text and is not thrown.
        fail(WritingAssemblyExportError(WritingAssemblyExportError::Case::missingVault).description());
        return;
    }
    // This copy supplies the id and the title after the panel closes, even if the board has left
    // the session by then.
    const std::optional<WritingAssemblyBoard> chosenBoard = m_session.state().activeBoard();
    if (!chosenBoard) {
        fail(tr("No active board is available."));
        return;
    }
    // A title with the slug "my-essay" is proposed as "my-essay-outline.docx" for Word and as
    // "my-essay-draft" for the bundle.
    const WritingAssemblySavePanelRequest request{info.panelTitle, info.panelMessage, tr("Export"),
                                                  fileNameSlug(chosenBoard->title) + info.nameSuffix,
                                                  info.allowedExtension, info.fileKind, exportStartFolder()};
    const std::optional<QString> destination = m_panels.chooseExportDestination(request, m_dialogParent.data());
    if (!destination)
        return;
    // The board may have been read again or edited while the panel was
    // open: the file holds the board as it is now, never the earlier copy.
    const std::optional<WritingAssemblyBoard> board = boardWithID(m_session.state(), chosenBoard->id);
    // The search went by id and not by the active board, so switching boards behind the panel does
    // not redirect the export.
    if (!board) {
        fail(tr("The board \u201C%1\u201D is no longer available.").arg(oneLineText(chosenBoard->title)));
        return;
    }
    const std::optional<QString> vaultURL = m_session.vaultURL();
    const VaultIndex index = m_session.vaultIndex();
    // Raised before the task starts, since a callback that finished first would otherwise leave
    // the flag set.
    setExporting(true);
    // The work lambda captures values and no `this`, so it reads neither the session nor this
    // object. Only the two callbacks use `this`.
    runInBackground<std::optional<QString>>(
        this,
        [form, board = *board, index, destination = *destination, vault = vaultURL.value_or(QString())] {
            return writeExport(form, board, index, destination, vault);
        },
        [this, form, destination = *destination](const std::optional<QString> &failure) {
            // Stored before the flag drops, so a slot on isExportingChanged already finds the
            // error.
            if (failure)
                fail(*failure);
            // Dropped before the announcement, so a message that blocks does not hold up the next
            // export.
            setExporting(false);
            if (failure)
                return;
            rememberExportDestination(destination);
            // The reveal function carries its own copy of the path, as it may be called after this
            // callback has returned.
            m_panels.announceWrittenFiles(writingAssemblyExportFinishedMessage(form, destination),
                [destination] { DesktopSystemOpener().revealInFileManager(destination); }, m_dialogParent.data());
        },
        [this](const QString &failure) {
            fail(failure);
            setExporting(false);
        });
}

// The error is reset before the signal, so a slot that calls this again returns at once and does
// not loop.
void WritingAssemblyExportCommands::clearExportError()
{
    if (!m_exportError)
        return;
    m_exportError.reset();
    emit exportErrorChanged();
}

// Replaces an earlier error; only the latest is kept.
void WritingAssemblyExportCommands::fail(const QString &message)
{
    m_exportError = WritingAssemblyExportUIError{QUuid::createUuid(), message};
    emit exportErrorChanged();
}

// The member changes before the signal, so slots that ask isExporting() or canExport() get the new
// answer.
void WritingAssemblyExportCommands::setExporting(bool exporting)
{
    m_isExporting = exporting;
    emit isExportingChanged(exporting);
}

} // namespace sarvinel
