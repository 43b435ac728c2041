#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace sarvinel {

namespace {

constexpr Qt::KeyboardModifiers shortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// X11 key codes (evdev + 8) of the keys the workbench decodes.
constexpr std::array<std::pair<quint32, int>, 21> scanCodes{{
    {46, ShortcutKeyCode::l},
    {27, ShortcutKeyCode::r},
    {33, ShortcutKeyCode::p},
    {55, ShortcutKeyCode::v},
    {38, ShortcutKeyCode::a},
    {44, ShortcutKeyCode::j},
    {45, ShortcutKeyCode::k},
    {10, ShortcutKeyCode::digit1},
    {11, ShortcutKeyCode::digit2},
    {12, ShortcutKeyCode::digit3},
    {13, ShortcutKeyCode::digit4},
    {14, ShortcutKeyCode::digit5},
    {16, ShortcutKeyCode::digit7},
    {17, ShortcutKeyCode::digit8},
    {36, ShortcutKeyCode::returnKey},
    {104, ShortcutKeyCode::keypadEnter},
    {9, ShortcutKeyCode::escape},
    {23, ShortcutKeyCode::tab},
    {111, ShortcutKeyCode::upArrow},
    {116, ShortcutKeyCode::downArrow},
    {0, ShortcutKeyCode::none},
}};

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

struct ShortcutEntry {
    char character; // 0: matched by key code only
    int keyCode;
    int alternativeKeyCode;
    int command;
};

bool matches(const ShortcutEntry &entry, const ShortcutInput &input)
{
    if (input.keyCode != ShortcutKeyCode::none
        && (input.keyCode == entry.keyCode || input.keyCode == entry.alternativeKeyCode))
        return true;
    return entry.character != 0 && input.characters && *input.characters == QString(QChar(entry.character));
}

template <std::size_t N>
int firstMatch(const std::array<ShortcutEntry, N> &entries, const ShortcutInput &input)
{
    for (const ShortcutEntry &entry : entries) {
        if (matches(entry, input))
            return entry.command;
    }
    return WorkbenchCommand::noShortcut;
}

constexpr int unused = ShortcutKeyCode::none;

constexpr std::array<ShortcutEntry, 10> ctrlEntries{{
    {'l', ShortcutKeyCode::l, unused, WorkbenchCommand::focusSearch},
    {'r', ShortcutKeyCode::r, unused, WorkbenchCommand::focusTitle},
    {'1', ShortcutKeyCode::digit1, unused, 0},
    {'2', ShortcutKeyCode::digit2, unused, 1},
    {'3', ShortcutKeyCode::digit3, unused, 2},
    {'4', ShortcutKeyCode::digit4, unused, 3},
    {'5', ShortcutKeyCode::digit5, unused, 4},
    {'8', ShortcutKeyCode::digit8, unused, WorkbenchCommand::toggleContextRail},
    {'7', ShortcutKeyCode::digit7, unused, WorkbenchCommand::openVaultMap},
    {0, ShortcutKeyCode::keypadEnter, ShortcutKeyCode::returnKey, WorkbenchCommand::createContinue},
}};

constexpr std::array<ShortcutEntry, 5> ctrlShiftEntries{{
    {'r', ShortcutKeyCode::r, unused, WorkbenchCommand::reloadVault},
    {'p', ShortcutKeyCode::p, unused, WorkbenchCommand::togglePin},
    {'v', ShortcutKeyCode::v, unused, WorkbenchCommand::createInboxFromClipboard},
    {'a', ShortcutKeyCode::a, unused, WorkbenchCommand::addSelectedCardToWritingAssembly},
    {0, ShortcutKeyCode::keypadEnter, ShortcutKeyCode::returnKey, WorkbenchCommand::createSibling},
}};

constexpr std::array<ShortcutEntry, 1> plainEntries{{
    {0, ShortcutKeyCode::escape, unused, WorkbenchCommand::clearSearch},
}};

constexpr std::array<ShortcutEntry, 1> metaEntries{{
    {'l', ShortcutKeyCode::l, unused, WorkbenchCommand::centerActiveCard},
}};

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
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        input.characters = QString(QChar('a' + (key - Qt::Key_A)));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        input.characters = QString(QChar('0' + (key - Qt::Key_0)));
    input.keyCode = shortcutKeyCodeOf(event.nativeScanCode(), key);
    return input;
}

bool isLKey(const ShortcutInput &input)
{
    return input.keyCode == ShortcutKeyCode::l || input.characters == QStringLiteral("l");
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

int workbenchCommandForShortcut(const ShortcutInput &input)
{
    if (input.modifiers == Qt::NoModifier)
        return firstMatch(plainEntries, input);
    if (input.modifiers == Qt::MetaModifier)
        return firstMatch(metaEntries, input);
    if (input.modifiers == Qt::ControlModifier)
        return firstMatch(ctrlEntries, input);
    if (input.modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return firstMatch(ctrlShiftEntries, input);
    return WorkbenchCommand::noShortcut;
}

bool isPlainVerticalArrowKey(Qt::KeyboardModifiers modifiers, int keyCode)
{
    return (keyCode == ShortcutKeyCode::upArrow || keyCode == ShortcutKeyCode::downArrow)
           && (modifiers & shortcutModifiers) == Qt::NoModifier;
}

} // namespace sarvinel
