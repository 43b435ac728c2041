#pragma once

#include "platform/TextRange.h"
#include "workbench/KeyFirstResponder.h"

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;

namespace sarvinel {

// The text view inside the card body editor. Beyond a plain-text editor it
// has the editor's own keys (Ctrl+Shift+X, Tab, Ctrl+Return: the last one
// it is asked for first, before the workbench's "Under This"), adds "Use “…” as
// Index Term" to its context menu and takes drops of files (never of text).
// What the keys, the menu item and the drops do is up to the closures that
// the editor sets.
class CardMarkdownTextEdit final : public QPlainTextEdit, public KeyFirstResponder {
    Q_OBJECT

public:
    explicit CardMarkdownTextEdit(QWidget *parent = nullptr);

    // Files dropped on the view, in the order the drag listed them.
    std::function<void(const QList<QUrl> &)> onImageFilesDropped;
    // Ctrl+Return and Ctrl+keypad Enter; true when handled.
    std::function<bool()> onCommandReturn;
    // Tab; true when handled. Tab is consumed even without a closure.
    std::function<bool()> onTabIndent;
    // The context-menu item; shown only while set.
    std::function<void(const QString &)> onAddSelectionToIndex;
    // Ctrl+Shift+X; true when handled.
    std::function<bool()> onToggleStrikethrough;

    // The selection in UTF-16 units of the body.
    TextRange selectionRange() const;
    // The selection as an Index term, or none.
    std::optional<QString> selectedIndexTerm() const;

    // The standard context menu plus the Index-term item; the caller owns it.
    QMenu *createContextMenu(const QPoint &position);

    // The local files a drag carries, each as a clean absolute file URL.
    static QList<QUrl> droppedFileURLs(const QMimeData *mimeData);

    // The character whose glyph lies under a viewport point, allowing 3
    // pixels to either side and 4 above and below; none elsewhere.
    std::optional<qint64> characterIndexAt(const QPoint &viewportPoint) const;

    // The last undo step is the editor's own follow-up of the step before it
    // (the attachment block put in order after a keystroke): undo and redo
    // take the two together, so that an undo never just lets the follow-up
    // be made again. The texts are those before and after the follow-up.
    // `undoStepsBefore` is the document's count of undo steps before it.
    void pairLastStepWithPrevious(int undoStepsBefore, const QString &textBefore, const QString &textAfter);
    // Ctrl+Return (and Ctrl+keypad Enter) when the editor takes it.
    bool respondToKeyFirst(const QKeyEvent &event) override;

    // True while an undo or redo changes the text.
    bool isUndoingOrRedoing() const { return m_isUndoingOrRedoing; }

public slots:
    // In place of the plain editor's undo and redo, for the keys, the
    // context menu and callers that hold this view.
    void undo();
    void redo();

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool handleEditorKey(const QKeyEvent &event);
    void addSelectionToIndex(const QString &term);

    struct PairedStep {
        int undoStepsBefore = 0;
        int undoStepsAfter = 0;
        QString textBefore;
        QString textAfter;
    };
    std::optional<PairedStep> m_pairedStep;
    bool m_isUndoingOrRedoing = false;
};

} // namespace sarvinel
