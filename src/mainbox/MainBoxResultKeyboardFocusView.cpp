#include "mainbox/MainBoxResultKeyboardFocusView.h"

#include "workbench/FocusTarget.h"
#include "ui/Identifiers.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace sarvinel {

MainBoxResultKeyboardFocusView::MainBoxResultKeyboardFocusView(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.resultKeyboardSink"));
    // Takes the focus when asked, never by Tab; draws nothing.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(1, 1);
}

void MainBoxResultKeyboardFocusView::update(MainBoxResultKeyboardFocusInputs inputs)
{
    FocusTarget::resultKeyboard().registerStep(this, [this](int generation) {
        tryFocus(generation, 0);
        return false; // the attempt clears the pending request once it succeeds
    });
    m_inputs = std::move(inputs);
}

void MainBoxResultKeyboardFocusView::tryFocus(int generation, int attempt)
{
    FocusTarget &target = FocusTarget::resultKeyboard();
    if (!target.isCurrent(generation))
        return;
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason);
        if (window()->focusWidget() == this) {
            target.clearPending(generation);
            return;
        }
    }
    // Not shown yet: try again shortly. After
    // the last try the request stays pending for the next registration.
    if (attempt >= lastFocusAttempt)
        return;
    QTimer::singleShot(focusRetryDelayMs, this, [self = QPointer<MainBoxResultKeyboardFocusView>(this), generation,
                                                 attempt] {
        if (self)
            self->tryFocus(generation, attempt + 1);
    });
}

bool MainBoxResultKeyboardFocusView::respondToVerticalMove(VerticalMove move)
{
    if (!m_inputs.isActive || move == VerticalMove::none)
        return false;
    move == VerticalMove::up ? m_inputs.onMoveUp() : m_inputs.onMoveDown();
    return true;
}

bool MainBoxResultKeyboardFocusView::handleKey(const QKeyEvent &event)
{
    if (!m_inputs.isActive)
        return false;
    const ShortcutInput input = shortcutInputOf(event);
    if (passOnMoveOrWorkbenchShortcut(input))
        return true;
    const bool isL = isLKey(input);
    if (input.modifiers == Qt::MetaModifier || input.modifiers == Qt::ControlModifier) {
        if (!isL)
            return false;
        input.modifiers == Qt::MetaModifier ? m_inputs.onCenter() : m_inputs.onFocusSearch();
        return true;
    }
    if ((input.modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    switch (input.keyCode) {
    case ShortcutKeyCode::returnKey:
    case ShortcutKeyCode::tab:
    case ShortcutKeyCode::keypadEnter: m_inputs.onEnterBody(); return true;
    case ShortcutKeyCode::escape: m_inputs.onClear(); return true;
    case ShortcutKeyCode::downArrow: m_inputs.onMoveDown(); return true;
    case ShortcutKeyCode::upArrow: m_inputs.onMoveUp(); return true;
    default: return false;
    }
}

bool MainBoxResultKeyboardFocusView::event(QEvent *event)
{
    // Before the inherited handling, which would move the focus on Tab.
    if (event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

} // namespace sarvinel
