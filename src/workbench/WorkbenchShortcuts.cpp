#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>

#include <utility>

namespace sarvinel {

namespace {

constexpr Qt::KeyboardModifiers shortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// X11 key codes (evdev + 8) of the letters and digits by their position on
// a US layout.
constexpr std::pair<quint32, int> usPositions[]{
    {24, Qt::Key_Q}, {25, Qt::Key_W}, {26, Qt::Key_E}, {27, Qt::Key_R}, {28, Qt::Key_T},
    {29, Qt::Key_Y}, {30, Qt::Key_U}, {31, Qt::Key_I}, {32, Qt::Key_O}, {33, Qt::Key_P},
    {38, Qt::Key_A}, {39, Qt::Key_S}, {40, Qt::Key_D}, {41, Qt::Key_F}, {42, Qt::Key_G},
    {43, Qt::Key_H}, {44, Qt::Key_J}, {45, Qt::Key_K}, {46, Qt::Key_L},
    {52, Qt::Key_Z}, {53, Qt::Key_X}, {54, Qt::Key_C}, {55, Qt::Key_V}, {56, Qt::Key_B},
    {57, Qt::Key_N}, {58, Qt::Key_M},
    {10, Qt::Key_1}, {11, Qt::Key_2}, {12, Qt::Key_3}, {13, Qt::Key_4}, {14, Qt::Key_5},
    {15, Qt::Key_6}, {16, Qt::Key_7}, {17, Qt::Key_8}, {18, Qt::Key_9}, {19, Qt::Key_0},
};

bool isLatinLetterOrDigit(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

// A Latin keysym (they equal their Latin-1 characters) as the Qt key of a
// letter or digit; 0 for anything else.
int latinKeyOfKeysym(quint32 keysym)
{
    if (keysym >= 'a' && keysym <= 'z')
        return Qt::Key_A + int(keysym - 'a');
    if (keysym >= 'A' && keysym <= 'Z')
        return Qt::Key_A + int(keysym - 'A');
    if (keysym >= '0' && keysym <= '9')
        return Qt::Key_0 + int(keysym - '0');
    return 0;
}

int latinKeyAtPosition(quint32 scanCode)
{
    for (const auto &[code, key] : usPositions) {
        if (code == scanCode)
            return key;
    }
    return 0;
}

// Keys that stand for one another in shortcuts.
int normalizedKey(int key)
{
    switch (key) {
    case Qt::Key_Enter: return Qt::Key_Return;
    case Qt::Key_Backtab: return Qt::Key_Tab;
    default: return key;
    }
}

// Whether the key types a character of some script (not a special key
// such as Escape or an arrow, whose codes lie above Unicode's range).
bool typesACharacter(int key)
{
    return key > 0 && key < Qt::Key_Escape;
}

} // namespace

QKeyCombination shortcutKeyOf(const QKeyEvent &event)
{
    Qt::KeyboardModifiers modifiers = event.modifiers() & shortcutModifiers;
    int key = event.key();
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    if (typesACharacter(key) && !isLatinLetterOrDigit(key)) {
        if (const int latin = latinKeyOfKeysym(event.nativeVirtualKey()))
            key = latin;
        else if (const int positioned = latinKeyAtPosition(event.nativeScanCode()))
            key = positioned;
    }
    return QKeyCombination(modifiers, Qt::Key(normalizedKey(key)));
}

QKeyCombination normalizedShortcutKey(QKeyCombination combination)
{
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & shortcutModifiers;
    if (combination.key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    return QKeyCombination(modifiers, Qt::Key(normalizedKey(combination.key())));
}

} // namespace sarvinel
