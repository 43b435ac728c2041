/*
 * Keeps a label's text or symbol in a colour computed from the palette around it. Construction and
 * later palette or parent changes all end in `applyTone`, which asks the tone function for a
 * colour and then either edits the label's palette or repaints its pixmap.
 */
#include "ui/ToneLabel.h"

#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QEvent>

namespace sarvinel {

ToneLabel::ToneLabel(const QString &text, Tone tone, QWidget *parent)
    : QLabel(text, parent)
    , m_tone(std::move(tone))
{
    setTextFormat(Qt::PlainText);
    applyTone();
}

ToneLabel *ToneLabel::symbol(const QString &name, int size, Tone tone, QWidget *parent)
{
    auto *label = new ToneLabel(QString(), std::move(tone), parent);
    label->m_symbol = name;
    label->m_symbolSize = size;
    label->setObjectName(QStringLiteral("symbol.") + name);
    label->setAlignment(Qt::AlignCenter);
    // The constructor applied the tone before the symbol was known, so it is applied again to make
    // the pixmap.
    label->applyTone();
    return label;
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTone();
}

void ToneLabel::applyTone()
{
    if (m_isApplying || !m_tone)
        return;
    // `setPalette` sends a palette change at once, which comes back here through `changeEvent`;
    // the flag ends that loop.
    m_isApplying = true;
    // The label's own palette holds the last tone: the palette to follow is
    // the one it would have without it.
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor color = m_tone(surrounding);
    if (m_symbol.isEmpty()) {
        QPalette colors = palette();
        if (colors.color(QPalette::WindowText) != color) {
            colors.setColor(QPalette::WindowText, color);
            colors.setColor(QPalette::Text, color);
            setPalette(colors);
        }
    } else {
        setPixmap(SymbolIcon::pixmap(m_symbol, color, m_symbolSize, devicePixelRatioF()));
    }
    m_isApplying = false;
}

} // namespace sarvinel
