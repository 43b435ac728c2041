/*
 * Adjusts the application palette once at install and again whenever the event filter on qApp sees
 * the application palette change. Both paths end in apply(), which sets the palette only if a
 * placeholder colour had to change.
 */
#include "ui/ReadablePlaceholders.h"

#include "ui/ViewPalette.h"

#include <QApplication>
#include <QPalette>

namespace sarvinel {

void ReadablePlaceholders::install()
{
    static bool installed = false;
    // Without an application object nothing is recorded, so a later call can still install the
    // filter.
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ReadablePlaceholders(qApp));
    apply();
}

bool ReadablePlaceholders::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    return false;
}

void ReadablePlaceholders::apply()
{
    QPalette palette = QApplication::palette();
    bool changed = false;
    // The Disabled group keeps its own placeholder colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor current = palette.color(group, QPalette::PlaceholderText);
        const QColor readable = ViewPalette::readableOn(current,
            {palette.color(group, QPalette::Base), palette.color(group, QPalette::Window)});
        if (readable != current) {
            palette.setColor(group, QPalette::PlaceholderText, readable);
            changed = true;
        }
    }
    // Setting the palette sends a palette change again: it then finds
    // nothing to change.
    if (changed)
        QApplication::setPalette(palette);
}

} // namespace sarvinel
