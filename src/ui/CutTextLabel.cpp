/*
 * Keeps the whole text beside the cut on display, so the tool tip, the accessible texts and the
 * clipboard can draw on the whole one.
 */
#include "ui/CutTextLabel.h"

#include "ui/PlainToolTip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace sarvinel {

CutTextLabel::CutTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_wholeText(text)
    , m_shown(CutText::kept(text))
{
    setAccessibleName(text);
}

void CutTextLabel::setWholeText(const QString &text)
{
    m_wholeText = text;
    m_shown = CutText::kept(text);
    setText(text);
    setToolTip(QString());
    setAccessibleDescription(QString());
    setAccessibleName(text);
}

void CutTextLabel::showCut(const CutText &shown)
{
    // Stored before the early return: the same shown text can be split into other stretches, and
    // copying goes by these.
    m_shown = shown;
    if (shown.shown() == text())
        return;
    setText(shown.shown());
    const QString tip = shown.shown() == m_wholeText ? QString() : plainToolTip(m_wholeText);
    setToolTip(tip);
    // A tool tip written as HTML would be read out as markup.
    setAccessibleDescription(tip.isEmpty() || tip == m_wholeText ? QString() : m_wholeText);
}

void CutTextLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        // The selection's start and length count characters of the shown text, which is what
        // wholeOf maps from.
        QGuiApplication::clipboard()->setText(m_shown.wholeOf(selectionStart(), selectedText().size()));
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace sarvinel
