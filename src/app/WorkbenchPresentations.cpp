#include "app/WorkbenchPresentations.h"

#include "ui/Identifiers.h"
#include "vault/views/VaultHealthCheckSheet.h"

#include <QMessageBox>
#include <QPushButton>

namespace sarvinel {

QString inboxDeletionTitle(const std::optional<UnplacedCard> &note)
{
    if (!note)
        return WorkbenchPresentations::tr("Delete Inbox Note?");
    return QStringLiteral("Delete \"") + note->title + QStringLiteral("\"?");
}

QString pendingDiscardTitle(const std::optional<PendingLiteratureNote> &note)
{
    if (!note)
        return WorkbenchPresentations::tr("Discard Pending Source?");
    return QStringLiteral("Discard \"") + note->title + QStringLiteral("\"?");
}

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
    case WorkbenchState::Field::isVaultHealthCheckPresented:
    case WorkbenchState::Field::isCheckingVaultHealth:
    case WorkbenchState::Field::vaultHealthReport: presentHealthCheck(); break;
    default: break;
    }
}

QMessageBox *WorkbenchPresentations::makeConfirmation(const QString &identifier, const QString &title,
    const QString &message, const QString &destructiveTitle, std::function<void()> confirm, std::function<void()> closed)
{
    auto *dialog = new QMessageBox(m_window);
    setIdentifier(dialog, identifier);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(title);
    dialog->setText(title);
    dialog->setInformativeText(message);
    QPushButton *destructive = dialog->addButton(destructiveTitle, QMessageBox::DestructiveRole);
    setIdentifier(destructive, identifier + QStringLiteral(".confirm"));
    QPushButton *cancel = dialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    setIdentifier(cancel, identifier + QStringLiteral(".cancel"));
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    connect(dialog, &QMessageBox::finished, this, [dialog, destructive, confirm = std::move(confirm),
                                                      closed = std::move(closed)] {
        // The candidate is cleared however the dialog closes, before the
        // confirmed action runs on the note it stored.
        const bool confirmed = dialog->clickedButton() == destructive;
        closed();
        if (confirmed)
            confirm();
    });
    dialog->open();
    return dialog;
}

void WorkbenchPresentations::presentInboxDeletion()
{
    const std::optional<UnplacedCard> note = m_state.inboxDeletionCandidate();
    // A dialog that is closing cleared the candidate itself.
    if (m_inboxDialog && m_inboxDialog->isVisible())
        m_inboxDialog->close();
    if (!note)
        return;
    m_inboxDialog = makeConfirmation(QStringLiteral("workbench.deleteInboxNote"), inboxDeletionTitle(note),
        tr("This removes the inbox note from active card views by moving its Markdown file to the vault trash folder. "
           "Restore is manual: move the file from trash back to cards, then reload the vault."),
        tr("Delete"),
        [this, note = *note] {
            if (m_actions.deleteInboxNote)
                m_actions.deleteInboxNote(note);
        },
        [this] { m_state.setInboxDeletionCandidate(std::nullopt); });
}

void WorkbenchPresentations::presentPendingDiscard()
{
    const std::optional<PendingLiteratureNote> note = m_state.pendingLiteratureDeletionCandidate();
    // A dialog that is closing cleared the candidate itself.
    if (m_pendingDialog && m_pendingDialog->isVisible())
        m_pendingDialog->close();
    if (!note)
        return;
    m_pendingDialog = makeConfirmation(QStringLiteral("workbench.discardPendingSource"), pendingDiscardTitle(note),
        tr("This removes the pending literature note from active views by moving its Markdown file to the vault trash "
           "folder and removes its bibliography-import handoff entry. Restore is manual."),
        tr("Discard Pending Source"),
        [this, note = *note] {
            if (m_actions.discardPendingLiteratureNote)
                m_actions.discardPendingLiteratureNote(note);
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
        if (m_actions.revealFile)
            m_healthSheet->setRevealAction(m_actions.revealFile);
    }
    m_healthSheet->setSnapshot(m_state.vaultHealthReport(), m_state.isCheckingVaultHealth());
    if (!m_healthSheet->isVisible())
        m_healthSheet->open();
}

} // namespace sarvinel
