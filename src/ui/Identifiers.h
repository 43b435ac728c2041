#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace sarvinel {

// Every control a person or a test must find carries a stable identifier
// ("mainBox.globalFilterField", "mainBox.vault.refreshing") as its object
// name; tests find it with `findByIdentifier`, never by its class or its
// place in the layout. A control a person hears (a screen reader) also gets
// a name to be read out.
inline void setIdentifier(QWidget *widget, const QString &identifier, const QString &accessibleName = QString())
{
    widget->setObjectName(identifier);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
}

// The control below `root` with this identifier, or nullptr.
template <typename Widget = QWidget>
Widget *findByIdentifier(const QObject *root, const QString &identifier)
{
    return root->findChild<Widget *>(identifier);
}

} // namespace sarvinel
