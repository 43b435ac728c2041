#pragma once

#include <QKeyCombination>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace sarvinel {

// Layout-independent codes of keys: the Qt key that the key at that
// position gives on a US layout. They name a key by its position, so
// shortcuts keep working on layouts whose keys produce other letters or
// scripts. Every letter and digit has one (Qt::Key_A ... Qt::Key_Z,
// Qt::Key_0 ... Qt::Key_9); these are the other keys the controls decode.
namespace ShortcutKeyCode {
inline constexpr int j = Qt::Key_J;
inline constexpr int k = Qt::Key_K;
inline constexpr int returnKey = Qt::Key_Return;
inline constexpr int keypadEnter = Qt::Key_Enter;
inline constexpr int tab = Qt::Key_Tab;
inline constexpr int escape = Qt::Key_Escape;
inline constexpr int downArrow = Qt::Key_Down;
inline constexpr int upArrow = Qt::Key_Up;
inline constexpr int none = -1;
} // namespace ShortcutKeyCode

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
// A key combination of a command, as the decoders match it: exactly these
// modifiers, and the key by its position or, for a letter or digit, by the
// character it gives. Return and the keypad's Enter count as one key.
struct ShortcutPattern {
    Qt::KeyboardModifiers modifiers;
    std::optional<QChar> character;
    int keyCode = ShortcutKeyCode::none;
    int alternativeKeyCode = ShortcutKeyCode::none;
};

ShortcutPattern shortcutPatternOf(QKeyCombination combination);
// Whether the key is the pattern's: same modifiers, and the same key by
// position or by character.
bool matchesShortcut(const ShortcutPattern &pattern, const ShortcutInput &input);
// Up or Down with no modifier at all (the keypad flag is ignored).
bool isPlainVerticalArrowKey(Qt::KeyboardModifiers modifiers, int keyCode);

} // namespace sarvinel
