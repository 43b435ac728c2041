#pragma once

#include <QKeySequence>
#include <QList>

class QWidget;

namespace sarvinel {

// The keys a window uses for actions of its own, whatever it shows at the
// moment: the application's menus, put into the window before its content
// exists, leave these keys to it (in the Vault Map, Ctrl+Return opens the
// focused card rather than making a card "Under This").
void setWindowOwnKeys(QWidget *window, const QList<QKeySequence> &keys);
QList<QKeySequence> windowOwnKeys(const QWidget *window);

} // namespace sarvinel
