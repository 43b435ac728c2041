#include "app/WorkbenchKeyEventBridge.h"

#include "app/ApplicationCommandRouting.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "workbench/FocusTarget.h"
#include "workbench/VerticalMoveRouting.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QApplication>
#include <QKeyEvent>

namespace sarvinel {

namespace {

bool isCommandReturn(const ShortcutInput &input)
{
    return input.modifiers == Qt::ControlModifier
           && (input.keyCode == ShortcutKeyCode::returnKey || input.keyCode == ShortcutKeyCode::keypadEnter);
}

} // namespace

WorkbenchKeyEventBridge &WorkbenchKeyEventBridge::shared()
{
    static WorkbenchKeyEventBridge *bridge = new WorkbenchKeyEventBridge;
    return *bridge;
}

void WorkbenchKeyEventBridge::installKeyEventMonitor()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

bool WorkbenchKeyEventBridge::acceptsEvent(QObject *receiver)
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    QWidget *registered = WorkbenchCommandTarget::shared().window();
    if (!registered)
        return false;
    QWidget *window = receiver && receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->window()
                                                            : QApplication::activeWindow();
    return window && window == registered;
}

bool WorkbenchKeyEventBridge::focusIsBodyEditor()
{
    QWidget *editor = CardBodyEditorCommandTarget::shared().currentTextView();
    return editor && editor->window() && editor->window()->focusWidget() == editor;
}

bool WorkbenchKeyEventBridge::wouldTake(const QKeyEvent &event) const
{
    const ShortcutInput input = shortcutInputOf(event);
    if (verticalMoveShortcut(input) != VerticalMove::none)
        return true;
    if (!workbenchCommandForShortcut(input))
        return false;
    // The body editor runs its own Ctrl+Return first and hands the key on
    // to the workbench when it has no use for it.
    return !(isCommandReturn(input) && focusIsBodyEditor());
}

bool WorkbenchKeyEventBridge::handleWorkbenchKeyDown(QKeyEvent &event)
{
    const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands();
    if (!commands)
        return false;
    const ShortcutInput input = shortcutInputOf(event);
    if (isPlainVerticalArrowKey(event.modifiers(), input.keyCode) && focusIsBodyEditor())
        return false;
    if (isCommandReturn(input) && focusIsBodyEditor())
        return false;
    const VerticalMove move = verticalMoveShortcut(input);
    if (move != VerticalMove::none && sendVerticalMoveToFocus(move))
        return true;
    const ApplicationCommand *command = workbenchCommandForShortcut(input);
    if (command && performWorkbenchCommand(*command, *commands))
        return true;
    // Return and Tab in a field of the context rail (the Bib search) belong
    // to that field, not to the Main Box's search and result list.
    if (focusIsInContextRail())
        return false;
    return commands->handleKeyDown(&event);
}

bool WorkbenchKeyEventBridge::focusIsInContextRail()
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->objectName() == QLatin1String("mainBox.contextRail"))
            return true;
    }
    return false;
}

bool WorkbenchKeyEventBridge::eventFilter(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // A key ignored by its first receiver travels on to the parents and
    // comes through here again; only its first delivery counts.
    if (!receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    QWidget *focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != widget->window())
        return false;
    if (!acceptsEvent(receiver))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claiming the key keeps the menu's shortcut from firing; the
        // command itself runs on the key press that follows.
        if (WorkbenchCommandTarget::shared().commands() && wouldTake(*keyEvent)) {
            keyEvent->accept();
            return true;
        }
        return false;
    }
    if (QWidget *refocused = runPendingSearchFocusFirst(*keyEvent, widget)) {
        QKeyEvent resent(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->nativeScanCode(),
                         keyEvent->nativeVirtualKey(), keyEvent->nativeModifiers(), keyEvent->text(),
                         keyEvent->isAutoRepeat(), keyEvent->count());
        QCoreApplication::sendEvent(refocused, &resent);
        return true;
    }
    return handleWorkbenchKeyDown(*keyEvent);
}

QWidget *WorkbenchKeyEventBridge::runPendingSearchFocusFirst(const QKeyEvent &event, QWidget *receiver)
{
    // Ctrl+L asks for the filter field on the next turn; on a busy window
    // the keys typed after it can arrive before that turn. Run the request
    // first, so that "zz" typed over a selected "z" gives "zz", not a
    // text with the first letter selected and typed over.
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return nullptr;
    default:
        break;
    }
    if (!FocusTarget::search().runPendingStepNow())
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != receiver ? focus : nullptr;
}

} // namespace sarvinel
