#pragma once

#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace sarvinel {

// Layout-independent codes of the keys the workbench decodes. They name a
// key by its position, so shortcuts keep working on layouts whose keys
// produce other letters or scripts.
namespace ShortcutKeyCode {
inline constexpr int a = 0;
inline constexpr int v = 9;
inline constexpr int r = 15;
inline constexpr int digit1 = 18;
inline constexpr int digit2 = 19;
inline constexpr int digit3 = 20;
inline constexpr int digit4 = 21;
inline constexpr int digit5 = 23;
inline constexpr int digit7 = 26;
inline constexpr int digit8 = 28;
inline constexpr int p = 35;
inline constexpr int returnKey = 36;
inline constexpr int l = 37;
inline constexpr int j = 38;
inline constexpr int k = 40;
inline constexpr int tab = 48;
inline constexpr int escape = 53;
inline constexpr int keypadEnter = 76;
inline constexpr int downArrow = 125;
inline constexpr int upArrow = 126;
inline constexpr int none = -1;
} // namespace ShortcutKeyCode

// The numbered workbench commands, the ones with a keyboard shortcut.
// 0 to 4 select the rail tab at that position.
namespace WorkbenchCommand {
inline constexpr int focusSearch = 5;
inline constexpr int focusTitle = 6;
inline constexpr int centerActiveCard = 7;
inline constexpr int clearSearch = 8;
inline constexpr int createContinue = 9;
inline constexpr int createSibling = 10;
inline constexpr int togglePin = 11;
inline constexpr int reloadVault = 12;
inline constexpr int createInboxFromClipboard = 13;
inline constexpr int addSelectedCardToWritingAssembly = 14;
inline constexpr int openVaultMap = 15;
inline constexpr int toggleContextRail = 16;
// The decoder's answer for a key that is no shortcut; never run.
inline constexpr int noShortcut = 17;
} // namespace WorkbenchCommand

// What the decoders look at: the modifiers that take part in shortcuts
// (Shift, Ctrl, Alt, Meta; the keypad flag never does), the key's
// character ignoring modifiers and lowercased (a letter or digit, absent
// for other keys), and its layout-independent code.
struct ShortcutInput {
    Qt::KeyboardModifiers modifiers;
    std::optional<QString> characters;
    int keyCode = ShortcutKeyCode::none;
};

ShortcutInput shortcutInputOf(const QKeyEvent &event);
// Whether the key is the L key, by its letter or by its position.
bool isLKey(const ShortcutInput &input);
// The code from the X11 scan code when there is one (offscreen and
// synthesized events carry none), else from the Qt key.
int shortcutKeyCodeOf(quint32 nativeScanCode, int qtKey);

enum class VerticalMove { none, up, down };

// Ctrl+J moves down, Ctrl+K up.
VerticalMove verticalMoveShortcut(const ShortcutInput &input);
// The command number of the key, WorkbenchCommand::noShortcut for none.
int workbenchCommandForShortcut(const ShortcutInput &input);
// Up or Down with no modifier at all (the keypad flag is ignored).
bool isPlainVerticalArrowKey(Qt::KeyboardModifiers modifiers, int keyCode);

} // namespace sarvinel
