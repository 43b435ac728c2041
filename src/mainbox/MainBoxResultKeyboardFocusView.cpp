#include "mainbox/MainBoxResultKeyboardFocusView.h"

#include "workbench/FocusTarget.h"
#include "ui/Identifiers.h"

#include <QPointer>
#include <QTimer>

namespace sarvinel {

MainBoxResultKeyboardFocusView::MainBoxResultKeyboardFocusView(QWidget *parent)
    : QWidget(parent)
{
    // Stands for the result list while it has the keyboard; a tool reads
    // it out by the list's name.
    setIdentifier(this, QStringLiteral("mainBox.resultKeyboardSink"), tr("Main Box cards"));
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

} // namespace sarvinel
