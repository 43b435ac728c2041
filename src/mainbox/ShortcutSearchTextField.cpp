#include "mainbox/ShortcutSearchTextField.h"

#include "ui/FocusRing.h"
#include "workbench/FocusTarget.h"
#include "ui/Identifiers.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace sarvinel {

namespace {

constexpr int fieldFocusRepeatDelayMs = 50;

} // namespace

ShortcutSearchTextField::ShortcutSearchTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.globalFilterField"), tr("Filter cards"));
    setPlaceholderText(tr("Filter cards. Open with Return. New inbox card if no match."));
    setFixedHeight(fieldHeight);
    setProperty("drawsOwnFocusRing", true);
    // Typing is the only way text reaches the workbench; text set from
    // outside is not echoed back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        ++m_editCount;
        m_inputs.text.setValue(text);
    });
}

void ShortcutSearchTextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // Over the style's edge, which a dark palette makes all but invisible.
    QPainter painter(this);
    FocusRing::paintFieldFrame(painter, QRectF(rect()), palette(), hasFocus(), 3);
}

void ShortcutSearchTextField::update(MainBoxSearchFieldInputs inputs)
{
    m_inputs = std::move(inputs);
    FocusTarget::search().registerStep(this, [this](int generation) { return runFocusStep(generation); });
    const QString bound = m_inputs.text.value();
    // Equal text is left alone, so typing never moves the caret.
    if (text() != bound)
        setText(bound);
}

bool ShortcutSearchTextField::runFocusStep(int generation)
{
    FocusTarget &target = FocusTarget::search();
    if (!target.isCurrent(generation))
        return false;
    target.clearPending(generation);
    // The user put the keyboard into the card after the request was made
    // (a click while the window was busy loading): typing must go where
    // the user put it, so the request is done without moving anything.
    if (isKeyboardInCard())
        return true;
    if (QWidget *win = window()) {
        win->raise();
        win->activateWindow();
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    const int editsAtRequest = m_editCount;
    QTimer::singleShot(fieldFocusRepeatDelayMs, this,
                       [self = QPointer<ShortcutSearchTextField>(this), generation, editsAtRequest] {
                           if (self)
                               self->repeatFocusStep(generation, editsAtRequest);
                       });
    return true;
}

void ShortcutSearchTextField::repeatFocusStep(int generation, int editsAtRequest)
{
    if (!FocusTarget::search().isCurrent(generation))
        return;
    // The repeat only wins back a focus the window's activation took away;
    // whatever the user typed in between stays as typed.
    if (!hasFocus() && !isKeyboardInCard())
        setFocus(Qt::OtherFocusReason);
    // Counted, not compared: typing that happens to give the text the
    // field held before (a letter over the selected same letter) is typing
    // all the same, and selecting it would let the next key replace it.
    if (m_editCount == editsAtRequest)
        selectAll();
}

bool ShortcutSearchTextField::isKeyboardInCard() const
{
    return m_inputs.keyboardIsInCard && m_inputs.keyboardIsInCard();
}

bool ShortcutSearchTextField::respondToVerticalMove(VerticalMove move)
{
    if (move == VerticalMove::none)
        return false;
    if (m_inputs.resultListOwnsKeyboard.value()) {
        move == VerticalMove::up ? m_inputs.onMoveUp() : m_inputs.onMoveDown();
        return true;
    }
    setCursorPosition(move == VerticalMove::up ? 0 : static_cast<int>(text().size()));
    return true;
}

void ShortcutSearchTextField::keyPressEvent(QKeyEvent *event)
{
    // Plain Up and Down, as in any one-line text field; the keypad flag
    // does not count.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        respondToVerticalMove(key == Qt::Key_Up ? VerticalMove::up : VerticalMove::down);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace sarvinel
