#include "app/WorkbenchKeyEventBridge.h"

#include "app/ApplicationCommandRouting.h"
#include "app/WorkbenchWindow.h"
#include "card/CardMarkdownTextEdit.h"
#include "card/CardMarkdownTextView.h"
#include "card/EditableCardTitle.h"
#include "mainbox/MainBoxResultKeyboardFocusView.h"
#include "mainbox/MainBoxResultsTableView.h"
#include "mainbox/ShortcutSearchTextField.h"
#include "workbench/FocusTarget.h"
#include "workbench/KeyFirstResponder.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>

namespace sarvinel {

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

FocusedControl WorkbenchKeyEventBridge::focusedControl()
{
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<ShortcutSearchTextField *>(focus))
        return FocusedControl::searchField;
    if (qobject_cast<MainBoxResultKeyboardFocusView *>(focus) || qobject_cast<MainBoxResultsTableView *>(focus))
        return FocusedControl::resultList;
    if (qobject_cast<CardMarkdownTextEdit *>(focus))
        return FocusedControl::bodyEditor;
    if (focusIsInContextRail())
        return FocusedControl::contextRail;
    return FocusedControl::other;
}

bool WorkbenchKeyEventBridge::wouldTake(const QKeyEvent &event) const
{
    const DecodedWorkbenchKey decoded = decodeWorkbenchKey(event, focusedControl());
    return decoded.command && decoded.use != KeyUse::control;
}

bool WorkbenchKeyEventBridge::handleWorkbenchKeyDown(QKeyEvent &event)
{
    Workbench *workbench = WorkbenchCommandTarget::shared().workbench();
    if (!workbench)
        return false;
    const DecodedWorkbenchKey decoded = decodeWorkbenchKey(event, focusedControl());
    if (!decoded.command || decoded.use == KeyUse::control)
        return false;
    if (decoded.use == KeyUse::controlFirst) {
        auto *responder = dynamic_cast<KeyFirstResponder *>(QApplication::focusWidget());
        if (responder && responder->respondToKeyFirst(event))
            return true;
    }
    return performWorkbenchCommand(*decoded.command, *workbench);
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
        if (WorkbenchCommandTarget::shared().workbench() && wouldTake(*keyEvent)) {
            keyEvent->accept();
            return true;
        }
        return false;
    }
    if (QWidget *refocused = runPendingFocusFirst(*keyEvent, widget)) {
        QKeyEvent resent(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->nativeScanCode(),
                         keyEvent->nativeVirtualKey(), keyEvent->nativeModifiers(), keyEvent->text(),
                         keyEvent->isAutoRepeat(), keyEvent->count());
        QCoreApplication::sendEvent(refocused, &resent);
        return true;
    }
    return handleWorkbenchKeyDown(*keyEvent);
}

QWidget *WorkbenchKeyEventBridge::runPendingFocusFirst(const QKeyEvent &event, QWidget *receiver)
{
    // Ctrl+L asks for the filter field on the next turn, and entering a
    // card's body or title lets that field take the focus on the next turn;
    // on a busy window the keys typed after either can arrive before that
    // turn. Run the request first, so that "zz" typed over a selected "z"
    // gives "zz", not a text with the first letter selected and typed
    // over, the first keys typed into a body do not go to the list, and End
    // typed after Rename Card moves the title's caret, not the body's.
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
    if (!FocusTarget::search().runPendingStepNow() && !runPendingCardFieldFocusNow(receiver))
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != receiver ? focus : nullptr;
}

namespace {

// Runs the first waiting focus request of a card field of `Field` in the
// window; true when one took the keyboard.
template <typename Field, typename Run>
bool runFieldsPendingFocus(QWidget *window, Run run)
{
    const QList<Field *> fields = window->findChildren<Field *>();
    return std::any_of(fields.begin(), fields.end(), run);
}

} // namespace

bool WorkbenchKeyEventBridge::runPendingCardFieldFocusNow(QWidget *receiver)
{
    // Only while the workbench's focus is the body or the title and the
    // keyboard's is not yet there: every other key skips the search through
    // the window.
    Workbench *workbench = WorkbenchCommandTarget::shared().workbench();
    if (!workbench)
        return false;
    std::function<bool()> runFieldsFocus;
    QWidget *window = receiver->window();
    switch (workbench->currentFocusMode()) {
    case MainBoxFocusMode::body:
        if (focusedControl() == FocusedControl::bodyEditor)
            return false;
        runFieldsFocus = [window] {
            return runFieldsPendingFocus<CardMarkdownTextView>(
                window, [](CardMarkdownTextView *editor) { return editor->runPendingAutoFocus(); });
        };
        break;
    case MainBoxFocusMode::title:
        if (qobject_cast<EditableCardTitle *>(QApplication::focusWidget()))
            return false;
        runFieldsFocus = [window] {
            return runFieldsPendingFocus<EditableCardTitle>(
                window, [](EditableCardTitle *title) { return title->runPendingFocus(); });
        };
        break;
    default:
        return false;
    }
    if (runFieldsFocus())
        return true;
    // Keys typed at once after the one that entered the field arrive
    // before the window has shown the pane that asks for the focus.
    auto *workbenchWindow = qobject_cast<WorkbenchWindow *>(window);
    if (!workbenchWindow)
        return false;
    workbenchWindow->renderIfRequested();
    return runFieldsFocus();
}

} // namespace sarvinel
