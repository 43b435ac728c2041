#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// The editable title at the top of every card pane. It keeps a draft of the
// title and decides when the draft becomes a saved title: on Return and Tab
// (then `submit` or `tab` follows one turn later and editing goes on) and
// whenever editing ends. A blank title is refused by going back to the last
// saved one; an unchanged title saves nothing. While the user edits, the
// shown text is never replaced from outside; a commit of a field the user
// left as it was keeps the title that came from outside meanwhile.
//
// Focus is asked for, never taken: each new `focusToken` value and an
// `autoFocus` request make one attempt on the next turn, and only when
// `canFocus` still agrees then.
class EditableCardTitle final : public QLineEdit {
    Q_OBJECT

public:
    struct Inputs {
        // The card's title as the workbench knows it.
        QString title;
        QString accessibilityIdentifier;
        // Each new value (1 or more) asks for keyboard focus once.
        int focusToken = 0;
        bool autoFocus = false;
        std::function<bool()> canFocus;
        // Called once after an automatic focus succeeded.
        std::function<void()> consumeAutoFocus;
        // Return, and Tab, after the commit.
        std::function<void()> submit;
        std::function<void()> tab;
        // The field took the keyboard.
        std::function<void()> onFocus;
        // Stores a new, trimmed title.
        std::function<void(const QString &)> save;
    };

    explicit EditableCardTitle(const Inputs &inputs, QWidget *parent = nullptr);

    // Takes the pane's newest inputs: a title that is not this field's own
    // save coming back replaces the draft.
    void update(const Inputs &inputs);

    // Commits the draft as the field shows it (the pane goes away).
    void commitShownText();

    // The title as drawn while the field is not being edited: cut with "…"
    // where the field is too narrow for it, never mid-glyph.
    QString shownText() const;

    // While `save` runs for a title typed over one that came from outside
    // during the edit: the title the field held before that one came. The
    // file holds it no more; a save that took the outside title for this
    // program's own would write over it without keeping it aside.
    const std::optional<QString> &titleBeforeOutsideChange() const { return m_titleBeforeOutsideChange; }

    // Runs the focus attempts waiting for the next turn now, as that turn
    // would; true when the field took the keyboard. Keys typed at once after
    // the one that asked for the title (a busy window) must reach the title,
    // not the control that still has the keyboard.
    bool runPendingFocus();

    const QString &draft() const { return m_draft; }
    const QString &lastSavedTitle() const { return m_lastSavedTitle; }
    bool isEditing() const { return m_isEditing; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // `typedOver`: the title this edit began from, when a title from
    // outside replaced it meanwhile and the draft is typed over that.
    void commitTitleDraft(const std::optional<QString> &typedOver);
    // At a commit: the shown text becomes the draft, unless it is only the
    // title that a title from outside replaced during this edit. Gives the
    // replaced title when the draft is typed over the outside one.
    std::optional<QString> takeShownTextAsDraft();
    // Shows the draft unless the user is editing.
    void syncShownText();
    // Return or Tab in the field: commit now, move on next turn.
    void commitAndThen(const std::function<void()> &next);
    void scheduleFocusAttempt();
    bool runFocusAttempt();
    void scheduleTitleAutoFocus();
    bool runTitleAutoFocus();
    void takeFocus();

    // A focus token's attempt, with the inputs of the update that asked.
    struct FocusAttempt {
        std::function<bool()> canFocus;
        std::function<void()> onFocus;
    };

    Inputs m_inputs;
    QString m_draft;
    QString m_lastSavedTitle;
    int m_observedFocusToken = 0;
    bool m_isEditing = false;
    // The title a title from outside replaced while the user edited: shown
    // text equal to it (left untouched, or typed and undone) is no change of
    // the user's, and writing it back would undo the other program's.
    std::optional<QString> m_titleReplacedWhileEditing;
    // Set only while `save` runs (titleBeforeOutsideChange).
    std::optional<QString> m_titleBeforeOutsideChange;
    bool m_isProgrammaticUpdate = false;
    std::optional<FocusAttempt> m_pendingFocusAttempt;
    bool m_isAutoFocusScheduled = false;
};

} // namespace sarvinel
