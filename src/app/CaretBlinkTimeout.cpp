#include "app/CaretBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace sarvinel {

namespace {

// A flash time under 2 ms means no blinking: text fields then draw the
// caret steadily.
constexpr int steadyFlashTime = 0;

bool blinks(int flashTime)
{
    return flashTime >= 2;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    // A key that a shortcut takes reaches no widget as a key press, but
    // every key press is first offered as a shortcut override.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    // Focus coming into a field, by Tab, by a command or with its window.
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

} // namespace

CaretBlinkTimeout::CaretBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    if (!blinks(m_flashTime))
        return;
    m_idle.setSingleShot(true);
    m_idle.setInterval(timeout);
    connect(&m_idle, &QTimer::timeout, this, &CaretBlinkTimeout::stopBlinking);
    QCoreApplication::instance()->installEventFilter(this);
    m_idle.start();
}

CaretBlinkTimeout::~CaretBlinkTimeout()
{
    resumeBlinking();
}

bool CaretBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type())) {
        resumeBlinking();
        m_idle.start();
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::stopBlinking()
{
    m_isBlinking = false;
    QGuiApplication::styleHints()->setCursorFlashTime(steadyFlashTime);
}

void CaretBlinkTimeout::resumeBlinking()
{
    if (m_isBlinking)
        return;
    m_isBlinking = true;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

} // namespace sarvinel
