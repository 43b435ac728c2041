/*
 * Keeps one body editor and its handlers for the whole process, so that commands elsewhere can
 * reach them. Registering replaces the view and handlers together, and unregistering clears them
 * and announces a new selection revision. Opening a reference tries the mouse position first and
 * then the caret.
 */
#include "card/CardBodyEditorCommandTarget.h"

#include "card/IndexTermSelection.h"

#include <QCursor>
#include <QTimer>

namespace sarvinel {

CardBodyEditorCommandTarget &CardBodyEditorCommandTarget::shared()
{
    // Never released: it lives as long as the process.
    static auto *target = new CardBodyEditorCommandTarget();
    // The object belongs to the thread of the first call, whose event loop must run for the
    // revision updates to arrive.
    return *target;
}

void CardBodyEditorCommandTarget::registerTextView(CardMarkdownTextEdit *textView, OpenReferenceHandler openReference,
                                                   AddSelectionToIndexHandler addSelectionToIndex,
                                                   ToggleStrikethroughHandler toggleStrikethrough)
{
    m_currentTextView = textView;
    m_openReferenceHandler = std::move(openReference);
    m_addSelectionToIndexHandler = std::move(addSelectionToIndex);
    m_toggleStrikethroughHandler = std::move(toggleStrikethrough);
}

void CardBodyEditorCommandTarget::unregisterTextView(CardMarkdownTextEdit *textView)
{
    // When editor B registers before editor A unregisters, A's late call must not clear B. Call
    // this while the view still exists: once it is destroyed the QPointer reads null, and the
    // handlers would stay.
    if (m_currentTextView != textView || !textView)
        return;
    m_currentTextView = nullptr;
    m_openReferenceHandler = nullptr;
    m_addSelectionToIndexHandler = nullptr;
    m_toggleStrikethroughHandler = nullptr;
    scheduleSelectionRevisionUpdate();
}

void CardBodyEditorCommandTarget::scheduleSelectionRevisionUpdate()
{
    if (m_selectionRevisionUpdateScheduled)
        return;
    m_selectionRevisionUpdateScheduled = true;
    // Published on the next turn, never inside the view update that caused it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a slot that asks for another update gets one on a later
        // turn instead of being ignored.
        m_selectionRevisionUpdateScheduled = false;
        ++m_selectionRevision;
        emit selectionRevisionChanged(m_selectionRevision);
    });
}

std::optional<QString> CardBodyEditorCommandTarget::selectedTextAsIndexTerm() const
{
    if (!m_currentTextView)
        return std::nullopt;
    return m_currentTextView->selectedIndexTerm();
}

bool CardBodyEditorCommandTarget::openReferenceAtPointerOrCaret()
{
    CardMarkdownTextEdit *textView = m_currentTextView;
    if (!textView)
        return false;
    // A reference under the pointer wins, also in an editor without focus.
    if (const std::optional<qint64> index = characterIndexUnderMouse(textView); index && m_openReferenceHandler) {
        // A false result, with no reference opened there, falls through to the caret.
        if (m_openReferenceHandler(textView, index))
            return true;
    }
    // The window's own focus widget is asked, which stays the editor while an open menu holds the
    // keyboard.
    if (textView->window()->focusWidget() == textView && m_openReferenceHandler)
        return m_openReferenceHandler(textView, std::nullopt);
    return false;
}

std::optional<qint64> CardBodyEditorCommandTarget::characterIndexUnderMouse(CardMarkdownTextEdit *textView)
{
    if (!textView || !textView->window() || !textView->isVisible())
        return std::nullopt;
    // The position is mapped to the viewport, whose origin can differ from the widget's by frame
    // and margins.
    return textView->characterIndexAt(textView->viewport()->mapFromGlobal(QCursor::pos()));
}

} // namespace sarvinel
