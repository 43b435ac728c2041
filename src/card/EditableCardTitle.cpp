#include "card/EditableCardTitle.h"

#include "ui/Identifiers.h"
#include "ui/OneLineText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace sarvinel {

namespace {

// Return, keypad Enter and Tab count with no modifier or with Alt alone (Alt
// stands for the "ignoring the field editor" variants of the same keys).
bool isPlainOrAlt(Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier || modifiers == Qt::AltModifier;
}

void callLater(QObject *context, const std::function<void()> &action)
{
    if (action)
        QTimer::singleShot(0, context, action);
}

} // namespace

EditableCardTitle::EditableCardTitle(const Inputs &inputs, QWidget *parent)
    : QLineEdit(parent)
    , m_inputs(inputs)
    , m_draft(inputs.title)
    , m_lastSavedTitle(inputs.title)
{
    setFrame(false);
    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF((titleFont.pointSizeF() > 0 ? titleFont.pointSizeF() : 10.0) + 4);
    titleFont.setWeight(QFont::DemiBold);
    setFont(titleFont);
    setMinimumWidth(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Card title"));
    // A clear background: the field reads as the pane's heading.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setText(m_draft);
    setCursorPosition(0);

    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_isProgrammaticUpdate)
            m_draft = text;
    });
    update(inputs);
}

void EditableCardTitle::update(const Inputs &inputs)
{
    const QString previousTitle = m_inputs.title;
    m_inputs = inputs;
    setObjectName(m_inputs.accessibilityIdentifier);
    // A title other than the one last saved or seen came from elsewhere;
    // the field's own save coming back changes nothing.
    if (m_inputs.title != previousTitle && m_inputs.title != m_lastSavedTitle) {
        if (m_isEditing && !m_titleReplacedWhileEditing)
            m_titleReplacedWhileEditing = m_lastSavedTitle;
        m_draft = m_inputs.title;
        m_lastSavedTitle = m_inputs.title;
    }
    syncShownText();
    if (m_observedFocusToken != m_inputs.focusToken) {
        m_observedFocusToken = m_inputs.focusToken;
        scheduleFocusAttempt();
    }
    if (!m_inputs.autoFocus)
        m_isAutoFocusScheduled = false;
    scheduleTitleAutoFocus();
}

void EditableCardTitle::commitTitleDraft(const std::optional<QString> &typedOver)
{
    const QString trimmed = m_draft.trimmed();
    if (trimmed.isEmpty()) {
        // A title cannot be blank: the last saved one stands, and the field
        // shows it again once editing ends.
        m_draft = m_lastSavedTitle;
        return;
    }
    if (trimmed == m_lastSavedTitle)
        return;
    m_lastSavedTitle = trimmed;
    m_draft = trimmed;
    if (m_inputs.save) {
        const QScopedValueRollback saving(m_titleBeforeOutsideChange, typedOver);
        m_inputs.save(trimmed);
    }
}

std::optional<QString> EditableCardTitle::takeShownTextAsDraft()
{
    const std::optional<QString> replaced = std::exchange(m_titleReplacedWhileEditing, std::nullopt);
    if (!replaced || text().trimmed() != *replaced) {
        m_draft = text();
        return replaced;
    }
    // The keys typed meanwhile set the draft to the shown text: the title
    // from outside stands, and the field shows it.
    m_draft = m_lastSavedTitle;
    m_isProgrammaticUpdate = true;
    setText(m_draft);
    m_isProgrammaticUpdate = false;
    return std::nullopt;
}

void EditableCardTitle::commitShownText()
{
    commitTitleDraft(takeShownTextAsDraft());
    syncShownText();
}

void EditableCardTitle::syncShownText()
{
    if (m_isEditing || text() == m_draft)
        return;
    m_isProgrammaticUpdate = true;
    setText(m_draft);
    setCursorPosition(0);
    m_isProgrammaticUpdate = false;
}

void EditableCardTitle::commitAndThen(const std::function<void()> &next)
{
    commitTitleDraft(takeShownTextAsDraft());
    callLater(this, next);
}

bool EditableCardTitle::event(QEvent *event)
{
    // Tab never reaches keyPressEvent (the focus chain takes it first), and
    // a menu shortcut on Return must not win over the field.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool isTab = key->key() == Qt::Key_Tab;
        if ((isReturn || isTab) && isPlainOrAlt(key->modifiers())) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                commitAndThen(isTab ? m_inputs.tab : m_inputs.submit);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void EditableCardTitle::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_isEditing)
        return;
    m_isEditing = true;
    if (m_inputs.onFocus)
        m_inputs.onFocus();
}

void EditableCardTitle::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A menu or a popup taking the keyboard for a moment ends no edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason || !m_isEditing)
        return;
    m_isEditing = false;
    commitTitleDraft(takeShownTextAsDraft());
    syncShownText();
    if (event->reason() == Qt::TabFocusReason)
        callLater(this, m_inputs.tab);
}

void EditableCardTitle::scheduleFocusAttempt()
{
    // The inputs of this moment: a later update may have changed them.
    m_pendingFocusAttempt = FocusAttempt{m_inputs.canFocus, m_inputs.onFocus};
    QTimer::singleShot(0, this, [this] { runFocusAttempt(); });
}

bool EditableCardTitle::runFocusAttempt()
{
    const std::optional<FocusAttempt> attempt = std::exchange(m_pendingFocusAttempt, std::nullopt);
    if (!attempt || (attempt->canFocus && !attempt->canFocus()))
        return false;
    if (attempt->onFocus)
        attempt->onFocus();
    takeFocus();
    return true;
}

void EditableCardTitle::scheduleTitleAutoFocus()
{
    if (!m_inputs.autoFocus || m_isAutoFocusScheduled)
        return;
    m_isAutoFocusScheduled = true;
    QTimer::singleShot(0, this, [this] { runTitleAutoFocus(); });
}

bool EditableCardTitle::runTitleAutoFocus()
{
    if (!std::exchange(m_isAutoFocusScheduled, false))
        return false;
    // The inputs of this moment: a later update may have changed them.
    const Inputs inputs = m_inputs;
    if (inputs.canFocus && !inputs.canFocus())
        return false;
    if (inputs.onFocus)
        inputs.onFocus();
    takeFocus();
    if (inputs.consumeAutoFocus)
        inputs.consumeAutoFocus();
    return true;
}

bool EditableCardTitle::runPendingFocus()
{
    const bool attempted = runFocusAttempt();
    const bool autoFocused = runTitleAutoFocus();
    return attempted || autoFocused;
}

void EditableCardTitle::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

namespace {

// QLineEdit's own margins around its text.
constexpr int textHorizontalMargin = 2;
constexpr int textVerticalMargin = 1;

} // namespace

QString EditableCardTitle::shownText() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int width = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width()
        - 2 * textHorizontalMargin;
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(text()) <= width)
        return text();
    // Drawn as one line, where a tab is a blank: measured as one.
    return elidedOneLine(metrics, text(), width);
}

void EditableCardTitle::paintEvent(QPaintEvent *event)
{
    // While editing, the field scrolls its text as usual.
    const QString shown = shownText();
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .adjusted(textHorizontalMargin, textVerticalMargin, -textHorizontalMargin,
                               -textVerticalMargin);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace sarvinel
