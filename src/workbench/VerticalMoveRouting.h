#pragma once

#include "workbench/WorkbenchShortcuts.h"

class QWidget;

namespace sarvinel {

// A control that answers the vertical move keys (Ctrl+J, Ctrl+K) itself
// instead of moving a caret or a current row the standard way: the Main
// Box search field and the result list's keyboard sink.
class VerticalMoveResponder {
public:
    // True when the control took the move.
    virtual bool respondToVerticalMove(VerticalMove move) = 0;

protected:
    ~VerticalMoveResponder() = default;
};

// Sends a vertical move to the control with the keyboard focus: a
// responder answers it itself; line edits move the caret to the start or
// end, text views a line up or down and item views their current row
// (clamped). False when the focused control takes no vertical move (or
// nothing has the focus), so the key goes on to its next handler.
bool sendVerticalMoveToFocus(VerticalMove move);
bool moveControlVertically(QWidget *control, VerticalMove move);

} // namespace sarvinel
