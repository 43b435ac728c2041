/*
 * Keeps a window's own key list in a dynamic property of the widget, so a window never given one
 * reads back an empty list.
 */
#include "ui/WindowOwnKeys.h"

#include <QVariant>
#include <QWidget>

namespace sarvinel {

namespace {

constexpr auto ownKeysProperty = "sarvinelWindowOwnKeys";

} // namespace

void setWindowOwnKeys(QWidget *window, const QList<QKeySequence> &keys)
{
    window->setProperty(ownKeysProperty, QVariant::fromValue(keys));
}

QList<QKeySequence> windowOwnKeys(const QWidget *window)
{
    return window->property(ownKeysProperty).value<QList<QKeySequence>>();
}

} // namespace sarvinel
