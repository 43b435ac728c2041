#include "app/UnsavedWorkGuard.h"

#include "app/WorkbenchWindow.h"
#include "assembly/WritingAssemblySession.h"
#include "ui/Identifiers.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"
#include "workbench/PlainMessageBoxText.h"
#include "workbench/VaultCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace sarvinel {

namespace {

// The program ends when this window closes: no other window stays open.
bool isLastOpenWindow(const QWidget *closing)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.cbegin(), windows.cend(), [closing](const QWidget *window) {
        return window != closing && window->isVisible() && window->windowType() == Qt::Window;
    });
}

// What of the boards stays unsaved after one more try to save them.
QStringList unsavedBoards(WritingAssemblySession &boards)
{
    boards.finishSaving();
    return boards.saveFailure() ? QStringList{*boards.saveFailure()} : QStringList{};
}

// Saves the drafts of the window's editors and the saves that failed before
// once more, waits for the card saves and gives their outcomes to the
// window now: the list then holds every card whose text is still not on
// disk.
QStringList failedCardSaves(WorkbenchWindow &window)
{
    CardSaveActions &saves = window.workbench().cardSaves();
    CardMutationQueue &queue = window.workbench().cardMutationQueue();
    window.finishCardEdits();
    queue.deliverFinishedOutcomes();
    if (saves.failedSaves().isEmpty())
        return {};
    saves.retryFailedSaves();
    window.finishCardEdits();
    queue.deliverFinishedOutcomes();
    return saves.failedSaves().descriptions();
}

} // namespace

UnsavedWorkGuard &UnsavedWorkGuard::shared()
{
    // Kept for the life of the process.
    static auto *const guard = new UnsavedWorkGuard;
    return *guard;
}

void UnsavedWorkGuard::watchWindow(QWidget *window)
{
    window->installEventFilter(this);
    if (auto *workbench = qobject_cast<WorkbenchWindow *>(window)) {
        workbench->workbench().vaultCommands().setConfirmLeavingVault(
            [this, workbench = QPointer<WorkbenchWindow>(workbench)] { return !workbench || mayLeaveVault(*workbench); });
    }
}

void UnsavedWorkGuard::quit()
{
    const QStringList unsaved = unsavedWork(nullptr, true);
    if (!unsaved.isEmpty() && !confirmDiscarding(QApplication::activeWindow(), unsaved, Departure::quit))
        return;
    // Closing the windows first lets each one save what is being typed.
    m_quitConfirmed = true;
    QApplication::closeAllWindows();
    m_quitConfirmed = false;
    quitWithoutAsking();
}

void UnsavedWorkGuard::quitWithoutAsking()
{
    // A quit closes the windows that are still open before it ends the
    // event loop.
    m_quitConfirmed = true;
    QCoreApplication::quit();
    m_quitConfirmed = false;
}

bool UnsavedWorkGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || m_quitConfirmed || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    const bool endsProgram = isLastOpenWindow(window);
    const QStringList unsaved = unsavedWork(window, endsProgram);
    if (unsaved.isEmpty()
        || confirmDiscarding(window, unsaved, endsProgram ? Departure::quit : Departure::closeWindow))
        return false;
    event->ignore();
    return true;
}

bool UnsavedWorkGuard::mayLeaveVault(WorkbenchWindow &window)
{
    QStringList unsaved = failedCardSaves(window);
    // The boards follow the workbench's vault and are replaced by the next
    // vault's boards.
    WritingAssemblySession &boards = WritingAssemblySession::shared();
    if (boards.vaultURL() && boards.vaultURL() == window.workbench().state().vaultStatus().url)
        unsaved += unsavedBoards(boards);
    return unsaved.isEmpty() || confirmDiscarding(&window, unsaved, Departure::switchVault);
}

QStringList UnsavedWorkGuard::unsavedWork(QWidget *window, bool endsProgram)
{
    QStringList unsaved;
    if (window) {
        if (auto *workbench = qobject_cast<WorkbenchWindow *>(window))
            unsaved += failedCardSaves(*workbench);
    } else {
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (auto *workbench = qobject_cast<WorkbenchWindow *>(topLevel))
                unsaved += failedCardSaves(*workbench);
        }
    }
    // The boards outlive every window but not the program.
    if (endsProgram)
        unsaved += unsavedBoards(WritingAssemblySession::shared());
    return unsaved;
}

bool UnsavedWorkGuard::confirmDiscarding(QWidget *parent, const QStringList &unsaved, Departure departure)
{
    const QString text = tr("Some changes could not be saved.");
    QString consequence;
    QString goOn;
    switch (departure) {
    case Departure::quit:
        consequence = tr("If you quit now, these changes are lost.");
        goOn = tr("Quit Anyway");
        break;
    case Departure::closeWindow:
        consequence = tr("If you close the window now, these changes are lost.");
        goOn = tr("Close Anyway");
        break;
    case Departure::switchVault:
        consequence = tr("If you open another vault now, these changes are lost.");
        goOn = tr("Open Anyway");
        break;
    }
    const QString details = unsaved.join(u'\n') + QStringLiteral("\n\n") + consequence;
    if (m_answer)
        return m_answer(text + u'\n' + details);
    QMessageBox box(QMessageBox::Warning, tr("Unsaved Changes"), text, QMessageBox::NoButton, parent);
    setIdentifier(&box, QStringLiteral("unsavedWork.question"));
    // The list names cards by their titles, one a line.
    setPlainInformativeText(box, details);
    QPushButton *discard = box.addButton(goOn, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == discard;
}

} // namespace sarvinel
