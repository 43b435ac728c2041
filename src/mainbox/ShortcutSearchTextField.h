#pragma once

#include "ui/Binding.h"
#include "ui/SnapshotView.h"
#include "workbench/VerticalMoveRouting.h"

#include <QLineEdit>

#include <functional>

namespace sarvinel {

// What the Main Box hands its filter field: the filter text and whether the
// result list owns the keyboard (both owned by the workbench), and what a
// vertical move does while the list owns it.
struct MainBoxSearchFieldInputs {
    Binding<QString> text;
    Binding<bool> resultListOwnsKeyboard;
    Action<> onMoveUp;
    Action<> onMoveDown;
    // Whether the card's title or text holds the keyboard now; none means
    // it never does.
    std::function<bool()> keyboardIsInCard;
};

// The Main Box filter field. Its text mirrors the workbench's filter text
// both ways without moving the caret while the user types. Up and Down
// (and the vertical moves) put the caret at the start or the end, or move
// the result list's selection while the list owns the keyboard; the
// workbench's key monitor decodes every other key of the Main Box before
// the field sees it. It is the receiver of the process-wide search focus
// target.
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
