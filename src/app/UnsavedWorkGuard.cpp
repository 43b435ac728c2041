#include "app/UnsavedWorkGuard.h"

#include "app/WorkbenchWindow.h"
#include "assembly/WritingAssemblySession.h"
#include "ui/Identifiers.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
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
}

void UnsavedWorkGuard::quit()
{
    const QStringList unsaved = unsavedWork(nullptr, true);
    if (!unsaved.isEmpty() && !confirmDiscarding(QApplication::activeWindow(), unsaved, true))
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
    if (unsaved.isEmpty() || confirmDiscarding(window, unsaved, endsProgram))
        return false;
    event->ignore();
    return true;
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
    if (endsProgram) {
        WritingAssemblySession &boards = WritingAssemblySession::shared();
        boards.finishSaving();
        if (boards.saveFailure())
            unsaved.append(*boards.saveFailure());
    }
    return unsaved;
}

bool UnsavedWorkGuard::confirmDiscarding(QWidget *parent, const QStringList &unsaved, bool endsProgram)
{
    const QString text = tr("Some changes could not be saved.");
    const QString details = unsaved.join(u'\n') + QStringLiteral("\n\n")
        + (endsProgram ? tr("If you quit now, these changes are lost.")
                       : tr("If you close the window now, these changes are lost."));
    if (m_answer)
        return m_answer(text + u'\n' + details);
    QMessageBox box(QMessageBox::Warning, tr("Unsaved Changes"), text, QMessageBox::NoButton, parent);
    setIdentifier(&box, QStringLiteral("unsavedWork.question"));
    box.setInformativeText(details);
    QPushButton *discard
        = box.addButton(endsProgram ? tr("Quit Anyway") : tr("Close Anyway"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == discard;
}

} // namespace sarvinel
