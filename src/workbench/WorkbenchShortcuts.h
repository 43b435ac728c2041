#pragma once

#include <QKeyCombination>

class QKeyEvent;

namespace sarvinel {

// A key event as shortcuts match it: the modifiers that take part in
// shortcuts (Shift, Ctrl, Alt, Meta; never the keypad flag) and a key that
// does not depend on the keyboard layout's script.
//
// Qt names a letter key by what the active layout types, so on a Cyrillic
// layout the L key arrives as "Д" (only with Ctrl held does Qt put in the
// Latin letter itself). When the event's key is no Latin letter or digit,
// the Latin key is taken from the event's native virtual key (the keysym)
// when that is Latin, else from the key's position: its native scan code
// read as an X11 key code on a US layout. Layouts that type Latin letters
// (Dvorak, AZERTY) keep their own letters. Shift+Tab counts as Shift with
// Tab, and the keypad's Enter as Return.
QKeyCombination shortcutKeyOf(const QKeyEvent &event);

// The same rules for a combination of the table: Enter as Return and
// Backtab as Tab, so that both sides compare alike.
QKeyCombination normalizedShortcutKey(QKeyCombination combination);

enum class VerticalMove { none, up, down };

} // namespace sarvinel
