#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <initializer_list>

namespace sarvinel {

// The controls of the workbench window that keep some keys of the table for
// themselves, and everything else.
enum class FocusedControl { searchField, resultList, bodyEditor, contextRail, other };
inline constexpr int focusedControlCount = 5;

// What becomes of a workbench key while a control has the focus.
enum class KeyUse : quint8 {
    // The key monitor runs the command; the control never sees the key.
    command,
    // The key goes to the control as if it were no shortcut.
    control,
    // The control may take the key first (a KeyFirstResponder); the command
    // runs when it does not.
    controlFirst,
};

// Who takes a workbench key, control by control: the command everywhere
// unless the scope says otherwise.
class KeyScope {
public:
    constexpr KeyScope() { m_uses.fill(KeyUse::command); }
    // The same scope, with `use` at `control`.
    constexpr KeyScope with(FocusedControl control, KeyUse use) const
    {
        KeyScope scope = *this;
        scope.m_uses[static_cast<size_t>(control)] = use;
        return scope;
    }
    // The command at these controls only; every other keeps the key.
    static constexpr KeyScope only(std::initializer_list<FocusedControl> controls)
    {
        KeyScope scope;
        scope.m_uses.fill(KeyUse::control);
        for (FocusedControl control : controls)
            scope.m_uses[static_cast<size_t>(control)] = KeyUse::command;
        return scope;
    }
    constexpr KeyUse at(FocusedControl control) const { return m_uses[static_cast<size_t>(control)]; }

private:
    std::array<KeyUse, focusedControlCount> m_uses{};
};

} // namespace sarvinel
