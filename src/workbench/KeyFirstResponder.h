#pragma once

class QKeyEvent;

namespace sarvinel {

// A control that may take a workbench key before its command runs (the
// body editor's Ctrl+Return opens the reference at the caret, else the
// card "Under This" is made). The key monitor asks it first.
class KeyFirstResponder {
public:
    // True when the control took the key.
    virtual bool respondToKeyFirst(const QKeyEvent &event) = 0;

protected:
    ~KeyFirstResponder() = default;
};

} // namespace sarvinel
