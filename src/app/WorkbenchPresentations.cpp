/*
 * Shows two confirmation questions and the health-check sheet from values held in WorkbenchState.
 * update() gets the field that changed and picks a present method, which reads the state anew and
 * opens, refreshes or closes its dialog. Answers go the other way: a closing dialog clears its
 * state value, and a question calls its action only when confirmed. The questions share
 * presentConfirmation and get a new box for each candidate, while the health sheet is kept and
 * refilled.
 */
#include "app/WorkbenchPresentations.h"

#include "ui/Identifiers.h"
#include "ui/LiteralWindowTitle.h"
#include "ui/OneLineText.h"
#include "vault/views/VaultHealthCheckSheet.h"
#include "workbench/PlainMessageBoxText.h"

#include <QMessageBox>
#include <QPushButton>

namespace sarvinel {

QString inboxDeletionTitle(const std::optional<UnplacedCard> &note)
{
    // Also reached when the candidate has just been cleared: the general title is built, and
    // presentConfirmation returns before using it.
    if (!note)
        return WorkbenchPresentations::tr("Delete Inbox Note?");
    return WorkbenchPresentations::tr("Delete \"%1\"?").arg(oneLineText(note->title));
}

QString pendingDiscardTitle(const std::optional<PendingLiteratureNote> &note)
{
    if (!note)
        return WorkbenchPresentations::tr("Discard Pending Source?");
    return WorkbenchPresentations::tr("Discard \"%1\"?").arg(oneLineText(note->title));
}

// The window owns this object as its QObject child. The state is held by reference and read again
// at each update, so it must outlive the dialogs' callbacks.
WorkbenchPresentations::WorkbenchPresentations(QWidget *window, WorkbenchState &state, Actions actions)
    : QObject(window)
    , m_window(window)
    , m_state(state)
    , m_actions(std::move(actions))
{
}

void WorkbenchPresentations::update(WorkbenchState::Field field)
{
    switch (field) {
    case WorkbenchState::Field::inboxDeletionCandidate: presentInboxDeletion(); break;
    case WorkbenchState::Field::pendingLiteratureDeletionCandidate: presentPendingDiscard(); break;
    // Four fields lead to one method because it reads all of them each time; the order in which
    // they change does not matter.
    case WorkbenchState::Field::isVaultHealthCheckPresented:
    case WorkbenchState::Field::isCheckingVaultHealth:
    case WorkbenchState::Field::vaultHealthReport:
    case WorkbenchState::Field::vaultHealthCheckFailure: presentHealthCheck(); break;
    default: break;
    }
}

void WorkbenchPresentations::presentConfirmation(QPointer<QMessageBox> &dialog, bool hasCandidate,
    const ConfirmationTexts &texts, std::function<void()> confirm, std::function<void()> clearCandidate)
{
    // A dialog that is closing has cleared the candidate itself.
    if (dialog && dialog->isVisible())
        dialog->close();
    if (!hasCandidate)
        return;
    auto *box = new QMessageBox(m_window);
    setIdentifier(box, texts.identifier);
    // The box deletes itself once closed, which empties the QPointer that the caller keeps for it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(literalWindowTitle(texts.title));
    setPlainText(*box, texts.title);
    box->setInformativeText(texts.message);
    QPushButton *destructive = box->addButton(texts.destructiveTitle, QMessageBox::DestructiveRole);
    setIdentifier(destructive, texts.identifier + QStringLiteral(".confirm"));
    QPushButton *cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    setIdentifier(cancel, texts.identifier + QStringLiteral(".cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box is still alive while it emits finished, so the raw pointers hold here. Escape or
    // closing the window does not make the destructive button the clicked one, so only a click on
    // it confirms.
    connect(box, &QMessageBox::finished, this,
        [box, destructive, confirm = std::move(confirm), clearCandidate = std::move(clearCandidate)] {
            // The candidate is cleared however the dialog closes, before the
            // confirmed action runs on the note it stored.
            const bool confirmed = box->clickedButton() == destructive;
            clearCandidate();
            if (confirmed)
                confirm();
        });
    box->open();
    dialog = box;
}

void WorkbenchPresentations::presentInboxDeletion()
{
    // A copy, since the candidate in the state is already cleared when the confirmed action runs.
    // Dereferencing it there is valid because a box is made only when the note has a value.
    const std::optional<UnplacedCard> note = m_state.inboxDeletionCandidate();
    presentConfirmation(m_inboxDialog, note.has_value(),
        {QStringLiteral("workbench.deleteInboxNote"), inboxDeletionTitle(note),
            tr("This removes the inbox note from active card views by moving its Markdown file to the vault trash "
               "folder. Restore is manual: move the file from trash back to cards, then reload the vault."),
            tr("Delete")},
        [this, note] {
            if (m_actions.deleteInboxNote)
                m_actions.deleteInboxNote(*note);
        },
        [this] { m_state.setInboxDeletionCandidate(std::nullopt); });
}

void WorkbenchPresentations::presentPendingDiscard()
{
    const std::optional<PendingLiteratureNote> note = m_state.pendingLiteratureDeletionCandidate();
    presentConfirmation(m_pendingDialog, note.has_value(),
        {QStringLiteral("workbench.discardPendingSource"), pendingDiscardTitle(note),
            tr("This removes the pending literature note from active views by moving its Markdown file to the vault "
               "trash folder and removes its bibliography-import handoff entry. Restore is manual."),
            tr("Discard Pending Source")},
        [this, note] {
            if (m_actions.discardPendingLiteratureNote)
                m_actions.discardPendingLiteratureNote(*note);
        },
        [this] { m_state.setPendingLiteratureDeletionCandidate(std::nullopt); });
}

void WorkbenchPresentations::presentHealthCheck()
{
    if (!m_state.isVaultHealthCheckPresented()) {
        if (m_healthSheet && m_healthSheet->isVisible())
            m_healthSheet->close();
        return;
    }
    // The sheet is built on first need and its callbacks are set just once; a later check uses the
    // same sheet as long as it exists.
    if (!m_healthSheet) {
        m_healthSheet = new VaultHealthCheckSheet(m_window);
        setIdentifier(m_healthSheet, QStringLiteral("vaultHealth.sheet"));
        m_healthSheet->setWindowModality(Qt::WindowModal);
        m_healthSheet->setCheckAgainAction([this] {
            if (m_actions.checkVaultHealth)
                m_actions.checkVaultHealth();
        });
        // Closing the sheet cancels nothing: a running check still stores
        // its report.
        m_healthSheet->setDismissAction([this] { m_state.setVaultHealthCheckPresented(false); });
        // Tested while building, not at the click: m_actions is set only by the constructor, so
        // the answer cannot change later.
        if (m_actions.revealFile)
            m_healthSheet->setRevealAction(m_actions.revealFile);
    }
    // Filled before it opens, so a reopened sheet does not first show the previous check. A
    // visible sheet is refilled in place, as when a running check ends.
    m_healthSheet->setSnapshot(
        m_state.vaultHealthReport(), m_state.isCheckingVaultHealth(), m_state.vaultHealthCheckFailure());
    if (!m_healthSheet->isVisible())
        m_healthSheet->open();
}

} // namespace sarvinel
