#pragma once

// What a label or message box shows, read as assistive tools read it: a
// text that Qt takes for HTML is rendered before it names the label, so a
// title such as "<b>x</b>" reads "x" here exactly when the screen shows a
// bold x.

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QToolTip>

namespace sarvinel::testing {

inline QString shownText(QLabel *label)
{
    if (!label)
        return QStringLiteral("(no label)");
    return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
}

inline QString shownText(QMessageBox *box)
{
    return shownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
}

inline QString shownInformativeText(QMessageBox *box)
{
    return shownText(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")));
}

// The tool tip that a pointer resting at `position` in `widget` brings up,
// as shown; empty when none comes up.
inline QString shownToolTip(QWidget *widget, QPoint position)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, position, widget->mapToGlobal(position));
    QApplication::sendEvent(widget, &help);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
            return shownText(static_cast<QLabel *>(window));
    }
    return QString();
}

} // namespace sarvinel::testing
