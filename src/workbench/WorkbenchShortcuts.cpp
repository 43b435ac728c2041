#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>

#include <utility>

namespace sarvinel {

namespace {

constexpr Qt::KeyboardModifiers shortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// X11 key codes (evdev + 8) by position on a US layout: the rows of
// letters, the digits and the special keys the controls decode.
constexpr std::pair<quint32, int> scanCodes[]{
    {24, Qt::Key_Q}, {25, Qt::Key_W}, {26, Qt::Key_E}, {27, Qt::Key_R}, {28, Qt::Key_T},
    {29, Qt::Key_Y}, {30, Qt::Key_U}, {31, Qt::Key_I}, {32, Qt::Key_O}, {33, Qt::Key_P},
    {38, Qt::Key_A}, {39, Qt::Key_S}, {40, Qt::Key_D}, {41, Qt::Key_F}, {42, Qt::Key_G},
    {43, Qt::Key_H}, {44, Qt::Key_J}, {45, Qt::Key_K}, {46, Qt::Key_L},
    {52, Qt::Key_Z}, {53, Qt::Key_X}, {54, Qt::Key_C}, {55, Qt::Key_V}, {56, Qt::Key_B},
    {57, Qt::Key_N}, {58, Qt::Key_M},
    {10, Qt::Key_1}, {11, Qt::Key_2}, {12, Qt::Key_3}, {13, Qt::Key_4}, {14, Qt::Key_5},
    {15, Qt::Key_6}, {16, Qt::Key_7}, {17, Qt::Key_8}, {18, Qt::Key_9}, {19, Qt::Key_0},
    {36, ShortcutKeyCode::returnKey},
    {104, ShortcutKeyCode::keypadEnter},
    {9, ShortcutKeyCode::escape},
    {23, ShortcutKeyCode::tab},
    {111, ShortcutKeyCode::upArrow},
    {116, ShortcutKeyCode::downArrow},
};

// Events without a scan code (offscreen, synthesized) name the special
// keys through their Qt key; their letters and digits match by character.
int keyCodeOfQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return: return ShortcutKeyCode::returnKey;
    case Qt::Key_Enter: return ShortcutKeyCode::keypadEnter;
    case Qt::Key_Escape: return ShortcutKeyCode::escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ShortcutKeyCode::tab;
    case Qt::Key_Up: return ShortcutKeyCode::upArrow;
    case Qt::Key_Down: return ShortcutKeyCode::downArrow;
    default: return ShortcutKeyCode::none;
    }
}

std::optional<QChar> characterOfKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QChar('0' + (key - Qt::Key_0));
    return std::nullopt;
}

} // namespace

int shortcutKeyCodeOf(quint32 nativeScanCode, int qtKey)
{
    if (nativeScanCode != 0) {
        for (const auto &[scanCode, keyCode] : scanCodes) {
            if (scanCode == nativeScanCode)
                return keyCode;
        }
        return ShortcutKeyCode::none;
    }
    return keyCodeOfQtKey(qtKey);
}

ShortcutInput shortcutInputOf(const QKeyEvent &event)
{
    ShortcutInput input;
    input.modifiers = event.modifiers() & shortcutModifiers;
    const int key = event.key();
    if (const std::optional<QChar> character = characterOfKey(key))
        input.characters = QString(*character);
    input.keyCode = shortcutKeyCodeOf(event.nativeScanCode(), key);
    return input;
}

bool isLKey(const ShortcutInput &input)
{
    return input.keyCode == Qt::Key_L || input.characters == QStringLiteral("l");
}

VerticalMove verticalMoveShortcut(const ShortcutInput &input)
{
    if (input.modifiers != Qt::ControlModifier)
        return VerticalMove::none;
    const bool hasCharacters = input.characters.has_value();
    if (input.keyCode == ShortcutKeyCode::j || (hasCharacters && *input.characters == QLatin1String("j")))
        return VerticalMove::down;
    if (input.keyCode == ShortcutKeyCode::k || (hasCharacters && *input.characters == QLatin1String("k")))
        return VerticalMove::up;
    return VerticalMove::none;
}

ShortcutPattern shortcutPatternOf(QKeyCombination combination)
{
    ShortcutPattern pattern;
    pattern.modifiers = combination.keyboardModifiers() & shortcutModifiers;
    const int key = combination.key();
    pattern.character = characterOfKey(key);
    pattern.keyCode = key;
    if (key == Qt::Key_Return)
        pattern.alternativeKeyCode = ShortcutKeyCode::keypadEnter;
    else if (key == Qt::Key_Enter)
        pattern.alternativeKeyCode = ShortcutKeyCode::returnKey;
    return pattern;
}

bool matchesShortcut(const ShortcutPattern &pattern, const ShortcutInput &input)
{
    if (input.modifiers != pattern.modifiers)
        return false;
    if (input.keyCode != ShortcutKeyCode::none
        && (input.keyCode == pattern.keyCode || input.keyCode == pattern.alternativeKeyCode))
        return true;
    return pattern.character && input.characters && *input.characters == QString(*pattern.character);
}

bool isPlainVerticalArrowKey(Qt::KeyboardModifiers modifiers, int keyCode)
{
    return (keyCode == ShortcutKeyCode::upArrow || keyCode == ShortcutKeyCode::downArrow)
           && (modifiers & shortcutModifiers) == Qt::NoModifier;
}

} // namespace sarvinel
