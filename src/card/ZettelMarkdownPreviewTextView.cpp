/*
 * Shows highlighted card text that can be selected but not edited. The highlighter works on the
 * view's own document, and new content, card keys, fonts or palettes are handed to it first and
 * then applied by a refresh.
 */
#include "card/ZettelMarkdownPreviewTextView.h"

#include "card/CardMarkdownHighlighter.h"

#include <QEvent>

namespace sarvinel {

ZettelMarkdownPreviewTextView::ZettelMarkdownPreviewTextView(const QString &text, const QSet<QString> &cardKeys,
                                                             QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);

    // Must exist before setContent, which asks it for the current text.
    m_highlighter = new CardMarkdownHighlighter(document(), this);
    m_highlighter->setStyle(CardMarkdownPresentation::Style{font(), palette()});
    setContent(text, cardKeys);
}

void ZettelMarkdownPreviewTextView::setContent(const QString &text, const QSet<QString> &cardKeys)
{
    // Setting the same text again would lose the reader's selection and scroll position.
    if (m_highlighter->text() != text)
        setPlainText(text);
    m_highlighter->setCardKeys(cardKeys);
    // Runs even when the text stayed the same, since the card keys may differ.
    m_highlighter->refresh();
}

void ZettelMarkdownPreviewTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_highlighter->setStyle(CardMarkdownPresentation::Style{font(), palette()});
        m_highlighter->refresh();
    }
}

} // namespace sarvinel
