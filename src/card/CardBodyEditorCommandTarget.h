#pragma once

#include "card/CardMarkdownTextEdit.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// Lets commands that live outside the card editor (the Card menu's "Use
// Selection as Index Term" and "Strike Out Selection", and "Under This")
// act on the body editor that registered last. One instance per process.
class CardBodyEditorCommandTarget final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionRevisionChanged)

public:
    // Opens the reference at a UTF-16 offset of the text view, or at its
    // caret when the offset is absent; true when a reference was opened.
    using OpenReferenceHandler = std::function<bool(CardMarkdownTextEdit *, std::optional<qint64>)>;
    using AddSelectionToIndexHandler = std::function<void(const QString &)>;
    // Toggles "~~" on the text view's selection; true when the text changed.
    using ToggleStrikethroughHandler = std::function<bool(CardMarkdownTextEdit *)>;

    static CardBodyEditorCommandTarget &shared();

    int selectionRevision() const { return m_selectionRevision; }
    CardMarkdownTextEdit *currentTextView() const { return m_currentTextView; }
    const OpenReferenceHandler &openReferenceHandler() const { return m_openReferenceHandler; }
    const AddSelectionToIndexHandler &addSelectionToIndexHandler() const { return m_addSelectionToIndexHandler; }
    const ToggleStrikethroughHandler &toggleStrikethroughHandler() const { return m_toggleStrikethroughHandler; }

    // Makes the text view current with its handlers, replacing the previous
    // registration whole. Schedules no revision update.
    void registerTextView(CardMarkdownTextEdit *textView, OpenReferenceHandler openReference,
                          AddSelectionToIndexHandler addSelectionToIndex,
                          ToggleStrikethroughHandler toggleStrikethrough);
    // Clears the registration when the text view is the current one;
    // any other text view changes nothing.
    void unregisterTextView(CardMarkdownTextEdit *textView);

    // Raises the selection revision by one on the next turn of the event
    // loop; further calls before then add nothing.
    void scheduleSelectionRevisionUpdate();

    // The current editor's selection as an Index term, or none.
    std::optional<QString> selectedTextAsIndexTerm() const;

    // Opens the reference under the mouse pointer (in any registered
    // editor) or else at the caret of the focused current editor.
    bool openReferenceAtPointerOrCaret();

    // The character of the text view under the mouse pointer, when the
    // pointer is over a glyph (with a few pixels of slack around it).
    static std::optional<qint64> characterIndexUnderMouse(CardMarkdownTextEdit *textView);

signals:
    void selectionRevisionChanged(int revision);

private:
    CardBodyEditorCommandTarget() = default;

    int m_selectionRevision = 0;
    bool m_selectionRevisionUpdateScheduled = false;
    QPointer<CardMarkdownTextEdit> m_currentTextView;
    OpenReferenceHandler m_openReferenceHandler;
    AddSelectionToIndexHandler m_addSelectionToIndexHandler;
    ToggleStrikethroughHandler m_toggleStrikethroughHandler;
};

} // namespace sarvinel
