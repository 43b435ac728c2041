#pragma once

#include "model/CardKinds.h"
#include "vault/views/VaultHealthCheckSheet.h"
#include "workbench/WorkbenchState.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace sarvinel {

// The confirmation dialogs and the health-check sheet of a workbench
// window. Each shows exactly while its state value is set, and however it
// closes it clears that value; a dialog acts on the note stored when its
// candidate was set, which loads and refreshes leave in place.
class WorkbenchPresentations final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const UnplacedCard &)> deleteInboxNote;
        std::function<void(const PendingLiteratureNote &)> discardPendingLiteratureNote;
        std::function<void()> checkVaultHealth;
        std::function<void(const QString &path)> revealFile;
    };

    WorkbenchPresentations(QWidget *window, WorkbenchState &state, Actions actions);

    // Follows a change of the workbench's state.
    void update(WorkbenchState::Field field);

    QMessageBox *inboxDeletionDialog() const { return m_inboxDialog; }
    QMessageBox *pendingDiscardDialog() const { return m_pendingDialog; }
    VaultHealthCheckSheet *healthCheckSheet() const { return m_healthSheet; }

private:
    void presentInboxDeletion();
    void presentPendingDiscard();
    void presentHealthCheck();
    struct ConfirmationTexts {
        QString identifier;
        QString title;
        QString message;
        QString destructiveTitle;
    };
    // Closes the dialog shown for an earlier candidate and, with a
    // candidate, shows a window-modal question with a destructive button
    // and "Cancel", the latter being the default: Return never deletes by
    // accident.
    void presentConfirmation(QPointer<QMessageBox> &dialog, bool hasCandidate, const ConfirmationTexts &texts,
        std::function<void()> confirm, std::function<void()> clearCandidate);

    QPointer<QWidget> m_window;
    WorkbenchState &m_state;
    Actions m_actions;
    QPointer<QMessageBox> m_inboxDialog;
    QPointer<QMessageBox> m_pendingDialog;
    QPointer<VaultHealthCheckSheet> m_healthSheet;
};

// "Delete Inbox Note?", or with a note: Delete "title"?
QString inboxDeletionTitle(const std::optional<UnplacedCard> &note);
// "Discard Pending Source?", or with a note: Discard "title"?
QString pendingDiscardTitle(const std::optional<PendingLiteratureNote> &note);

} // namespace sarvinel
