#pragma once

#include "ui/Binding.h"
#include "ui/SnapshotView.h"
#include "workbench/VerticalMoveRouting.h"

#include <QLineEdit>

#include <functional>

namespace sarvinel {

// What the Main Box hands its filter field: the filter text and whether the
// result list owns the keyboard (both owned by the workbench), and what
// Return, the arrows, Meta+L and Escape do.
struct MainBoxSearchFieldInputs {
    Binding<QString> text;
    Binding<bool> resultListOwnsKeyboard;
    Action<> onSubmit;
    Action<> onMoveUp;
    Action<> onMoveDown;
    Action<> onCenter;
    Action<> onClear;
    // Whether the card's title or text holds the keyboard now; none means
    // it never does.
    std::function<bool()> keyboardIsInCard;
};

// The Main Box filter field. Its text mirrors the workbench's filter text
// both ways without moving the caret while the user types; it hands the
// workbench's shortcuts to the registered workbench first, then takes
// Return (submit), Up and Down (only while the result list owns the
// keyboard), Meta+L (centre), Ctrl+L (focus the field) and Escape (clear).
// It is the receiver of the process-wide search focus target.
class ShortcutSearchTextField final : public QLineEdit, public VerticalMoveResponder {
    Q_OBJECT

public:
    static constexpr int fieldHeight = 25;

    explicit ShortcutSearchTextField(QWidget *parent = nullptr);

    // Takes the latest inputs: registers the field with the focus target
    // again and copies the bound text in when it differs from the shown
    // text (then the caret goes to the end).
    void update(MainBoxSearchFieldInputs inputs);

    bool respondToVerticalMove(VerticalMove move) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The keys the field passes on to the workbench or takes as shortcuts
    // of its own, before any editing key.
    bool handleShortcut(const QKeyEvent &event);
    bool handleFieldKey(const QKeyEvent &event);
    // Focuses the field for a search focus request and selects its text;
    // checks once more 50 ms later unless a newer request or a cancel came
    // in between. Neither takes the keyboard from the card: a request the
    // user overtook by clicking into the card is stale.
    bool runFocusStep(int generation);
    void repeatFocusStep(int generation, int editsAtRequest);
    bool isKeyboardInCard() const;

    MainBoxSearchFieldInputs m_inputs;
    // Edits the user made, so the repeat of a focus step can tell typing.
    int m_editCount = 0;
};

} // namespace sarvinel
