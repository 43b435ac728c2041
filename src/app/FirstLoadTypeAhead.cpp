#include "app/FirstLoadTypeAhead.h"

#include "ui/Identifiers.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace sarvinel {

namespace {

// How long kept keys wait, after the load, for the field to take the
// keyboard; the field's focus step runs within a turn or two.
constexpr int handOverLimitMilliseconds = 2000;

bool isTyping(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event.key() == Qt::Key_Backspace)
        return true;
    const QString text = event.text();
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

bool isTextInput(const QWidget *widget)
{
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

FirstLoadTypeAhead::FirstLoadTypeAhead(QWidget *window, QString fieldIdentifier, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_fieldIdentifier(std::move(fieldIdentifier))
{
    m_handOverLimit.setSingleShot(true);
    m_handOverLimit.setInterval(handOverLimitMilliseconds);
    connect(&m_handOverLimit, &QTimer::timeout, this, &FirstLoadTypeAhead::finish);
    // Installed after the workbench's key monitor, so it sees each key first.
    qApp->installEventFilter(this);
}

FirstLoadTypeAhead::~FirstLoadTypeAhead()
{
    finish();
}

void FirstLoadTypeAhead::setLoading(bool loading)
{
    if (m_finished || loading == m_loading)
        return;
    m_loading = loading;
    if (loading)
        return;
    m_field = m_window ? findByIdentifier(m_window.data(), m_fieldIdentifier) : nullptr;
    if (m_kept.isEmpty() || !m_field) {
        finish();
        return;
    }
    m_handOverLimit.start();
    if (QApplication::focusWidget() == m_field) {
        QTimer::singleShot(0, this, &FirstLoadTypeAhead::typeIntoField);
        return;
    }
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { handleFocusChange(now); });
}

QString FirstLoadTypeAhead::keptText() const
{
    QString text;
    for (const KeptKey &kept : m_kept) {
        if (kept.key == Qt::Key_Backspace)
            text.chop(1);
        else
            text += kept.text;
    }
    return text;
}

bool FirstLoadTypeAhead::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_finished || m_typing)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (!takes(receiver, key))
        return false;
    m_kept.append({key.key(), key.modifiers(), key.text()});
    return true;
}

bool FirstLoadTypeAhead::takes(QObject *receiver, const QKeyEvent &event) const
{
    if (!m_window || !receiver->isWidgetType() || !isTyping(event))
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    if (widget->window() != m_window)
        return false;
    // Only the key's first delivery: one its receiver ignores travels on to
    // the parents.
    QWidget *focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != m_window)
        return false;
    if (m_loading)
        return !isTextInput(focus); // a field of the rail types as usual
    // After the load, kept keys go first; what follows them waits its turn.
    return !m_kept.isEmpty();
}

void FirstLoadTypeAhead::handleFocusChange(QWidget *now)
{
    if (!now || now->window() != m_window)
        return;
    if (now == m_field) {
        disconnect(m_focusConnection);
        // After the field's focus step, which selects the field's text.
        QTimer::singleShot(0, this, &FirstLoadTypeAhead::typeIntoField);
    } else if (isTextInput(now)) {
        finish(); // the user chose another field
    }
}

void FirstLoadTypeAhead::typeIntoField()
{
    if (m_finished)
        return;
    const QList<KeptKey> kept = std::exchange(m_kept, {});
    m_typing = true;
    for (const KeptKey &key : kept) {
        if (!m_field)
            break;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(m_field.data(), &press);
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(m_field.data(), &release);
    }
    m_typing = false;
    finish();
}

void FirstLoadTypeAhead::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_kept.clear();
    disconnect(m_focusConnection);
    m_handOverLimit.stop();
    if (qApp)
        qApp->removeEventFilter(this);
}

} // namespace sarvinel
