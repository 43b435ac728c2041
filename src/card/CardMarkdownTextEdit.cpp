#include "card/CardMarkdownTextEdit.h"

#include "card/IndexTermSelection.h"
#include "card/PlainTextEditing.h"
#include "card/WrappedPlainTextLayout.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace sarvinel {

namespace {

enum class EditorKey { none, toggleStrikethrough, tabIndent, commandReturn, focusNext, focusPrevious };

// The modifiers that make a key another key; the keypad flag does not
// (arrow and Enter keys carry it), and Caps Lock is never reported.
Qt::KeyboardModifiers significantModifiers(const QKeyEvent &event)
{
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

EditorKey editorKeyOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = significantModifiers(event);
    if (event.key() == Qt::Key_X && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return EditorKey::toggleStrikethrough;
    // Shift+Tab arrives as Backtab and goes on like any other key.
    if (event.key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return EditorKey::tabIndent;
    // Since Tab types here, Ctrl+Tab and Ctrl+Shift+Tab go on along the
    // window's focus chain, as in other Qt text editors.
    if (event.key() == Qt::Key_Tab && modifiers == Qt::ControlModifier)
        return EditorKey::focusNext;
    if (event.key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier)
        return EditorKey::focusPrevious;
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier)
        return EditorKey::commandReturn;
    return EditorKey::none;
}

} // namespace

CardMarkdownTextEdit::CardMarkdownTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // A document of its own, laid out without the widest-line walk (the
    // editor always wraps, at its viewport's width as the plain-text editor
    // sets it); the editor owns it as its parent.
    auto *document = new QTextDocument(this);
    document->setDocumentLayout(new WrappedPlainTextLayout(document, [this] { return qreal(viewport()->width()); }));
    setDocument(document);
    setAcceptDrops(true);
}

TextRange CardMarkdownTextEdit::selectionRange() const
{
    const QTextCursor cursor = textCursor();
    return TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

std::optional<QString> CardMarkdownTextEdit::selectedIndexTerm() const
{
    if (selectionRange().length < 1)
        return std::nullopt;
    return indexTermFromSelection(textCursor().selectedText());
}

bool CardMarkdownTextEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The editor's own keys come before any menu shortcut of the window.
        if (editorKeyOf(*static_cast<QKeyEvent *>(event)) != EditorKey::none) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        if (handleEditorKey(key)) {
            event->accept();
            return true;
        }
        if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo)) {
            key.matches(QKeySequence::Undo) ? undo() : redo();
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool CardMarkdownTextEdit::handleEditorKey(const QKeyEvent &event)
{
    switch (editorKeyOf(event)) {
    case EditorKey::toggleStrikethrough: return onToggleStrikethrough && onToggleStrikethrough();
    // Tab never moves the focus out of the body.
    case EditorKey::tabIndent: return !onTabIndent || onTabIndent();
    case EditorKey::commandReturn: return onCommandReturn && onCommandReturn();
    // The text edit itself refuses to move the focus while Tab types.
    case EditorKey::focusNext: return QWidget::focusNextPrevChild(true);
    case EditorKey::focusPrevious: return QWidget::focusNextPrevChild(false);
    case EditorKey::none: return false;
    }
    return false;
}

bool CardMarkdownTextEdit::respondToKeyFirst(const QKeyEvent &event)
{
    return editorKeyOf(event) == EditorKey::commandReturn && handleEditorKey(event);
}

void CardMarkdownTextEdit::pairLastStepWithPrevious(int undoStepsBefore, const QString &textBefore,
                                                    const QString &textAfter)
{
    m_pairedStep = PairedStep{undoStepsBefore, document()->availableUndoSteps(), textBefore, textAfter};
}

void CardMarkdownTextEdit::undo()
{
    // The texts make sure that the step on top is still the follow-up.
    const bool paired = m_pairedStep && document()->availableUndoSteps() == m_pairedStep->undoStepsAfter
                        && documentText(*document()) == m_pairedStep->textAfter;
    m_isUndoingOrRedoing = true;
    QPlainTextEdit::undo();
    if (paired)
        QPlainTextEdit::undo();
    m_isUndoingOrRedoing = false;
}

void CardMarkdownTextEdit::redo()
{
    m_isUndoingOrRedoing = true;
    QPlainTextEdit::redo();
    if (m_pairedStep && document()->availableUndoSteps() == m_pairedStep->undoStepsBefore
        && documentText(*document()) == m_pairedStep->textBefore)
        QPlainTextEdit::redo();
    m_isUndoingOrRedoing = false;
}

QMenu *CardMarkdownTextEdit::createContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    if (!menu)
        menu = new QMenu(this);
    // The menu's Undo and Redo go through this view's own.
    for (QAction *action : menu->actions()) {
        const bool isUndo = action->objectName() == QStringLiteral("edit-undo");
        if (isUndo || action->objectName() == QStringLiteral("edit-redo")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, isUndo ? &CardMarkdownTextEdit::undo : &CardMarkdownTextEdit::redo);
        }
    }
    if (!onAddSelectionToIndex)
        return menu;
    const std::optional<QString> term = selectedIndexTerm();
    if (!term)
        return menu;
    const QList<QAction *> actions = menu->actions();
    if (actions.isEmpty() || !actions.last()->isSeparator())
        menu->addSeparator();
    QString shown = shortenedIndexTerm(*term);
    shown.replace(u'&', QStringLiteral("&&"));
    QAction *action = menu->addAction(tr("Use “%1” as Index Term").arg(shown));
    action->setData(*term);
    connect(action, &QAction::triggered, this, [this, action] {
        if (action->data().typeId() == QMetaType::QString)
            addSelectionToIndex(action->data().toString());
    });
    return menu;
}

void CardMarkdownTextEdit::addSelectionToIndex(const QString &term)
{
    if (onAddSelectionToIndex)
        onAddSelectionToIndex(term);
}

void CardMarkdownTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QList<QUrl> CardMarkdownTextEdit::droppedFileURLs(const QMimeData *mimeData)
{
    QList<QUrl> files;
    if (!mimeData || !mimeData->hasUrls())
        return files;
    for (const QUrl &url : mimeData->urls()) {
        if (url.isLocalFile())
            files.append(QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath())));
    }
    return files;
}

// The text view's own drop handling is never used: dragged text, also a
// selection dragged within the body, is refused.
void CardMarkdownTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void CardMarkdownTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFileURLs(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CardMarkdownTextEdit::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = droppedFileURLs(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onImageFilesDropped)
        onImageFilesDropped(files);
}

std::optional<qint64> CardMarkdownTextEdit::characterIndexAt(const QPoint &viewportPoint) const
{
    if (!viewport()->rect().contains(viewportPoint) || document()->isEmpty())
        return std::nullopt;
    const QTextBlock block = cursorForPosition(viewportPoint).block();
    QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    const QPointF blockOrigin = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    const QPointF point = QPointF(viewportPoint) - blockOrigin - layout->position();

    // The line nearest to the point: the slack below reaches past the last
    // line, the slack above before the first.
    QTextLine line = layout->lineAt(0);
    for (int i = 1; i < layout->lineCount() && point.y() >= layout->lineAt(i).y(); ++i)
        line = layout->lineAt(i);
    if (line.textLength() == 0)
        return std::nullopt;
    const int lineEnd = line.textStart() + line.textLength();
    const int index = std::min(line.xToCursor(point.x(), QTextLine::CursorOnCharacter), lineEnd - 1);
    const qreal left = std::min(line.cursorToX(index), line.cursorToX(index + 1));
    const qreal right = std::max(line.cursorToX(index), line.cursorToX(index + 1));
    const QRectF glyph(left - 3, line.y() - 4, right - left + 6, line.height() + 8);
    if (!glyph.contains(point))
        return std::nullopt;
    return block.position() + index;
}

} // namespace sarvinel
